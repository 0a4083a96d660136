#include "son.h"
#include "sdl_son.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace plateforme {

namespace {

// SDL opens libasound itself; without a card it prints "ALSA lib ..." lines.
void alsa_muet(const char*, int, const char*, int, const char*, ...) {}

// The image's length as its RIFF header gives it (chunk size + 8); 0 when it has none or SDL cannot take it.
std::uint32_t longueur_riff(const std::uint8_t* image) {
    if (std::memcmp(image, "RIFF", 4) != 0) return 0;
    std::uint32_t taille = std::uint32_t(image[4]) | std::uint32_t(image[5]) << 8 | std::uint32_t(image[6]) << 16 |
                           std::uint32_t(image[7]) << 24;
    return taille > 0x7FFFFFFFu - 8 ? 0 : taille + 8;
}

// The image's samples as SDL decodes them, to be freed with SDL_FreeWAV; false when SDL cannot read it.
bool charger_wav(const std::uint8_t* image, std::uint32_t longueur, SDL_AudioSpec& spec, Uint8*& echantillons,
                 Uint32& octets) {
    SDL_RWops* flux = SDL_RWFromConstMem(image, static_cast<int>(longueur));
    return flux != nullptr && SDL_LoadWAV_RW(flux, 1, &spec, &echantillons, &octets) != nullptr;
}

std::uint32_t octets_par_trame(const SDL_AudioSpec& spec) {
    return std::uint32_t(SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
}

// Plays the decoded samples, until their end or `arret`; SDL is initialised for the audio subsystem.
void jouer(const std::uint8_t* image, std::uint32_t longueur, const std::atomic<bool>* arret) {
    auto arrete = [arret] { return arret != nullptr && arret->load(); };
    SDL_AudioSpec spec{};
    Uint8* echantillons = nullptr;
    Uint32 octets = 0;
    if (!charger_wav(image, longueur, spec, echantillons, octets)) return;

    // SDL picks a 4096-sample buffer, which would end the call ~170 ms late.
    spec.samples = 256;
    SDL_AudioSpec obtenu{};
    SDL_AudioDeviceID peripherique = SDL_OpenAudioDevice(nullptr, 0, &spec, &obtenu, 0);
    if (peripherique != 0) {
        if (SDL_QueueAudio(peripherique, echantillons, octets) == 0) {
            const std::uint32_t bloc = octets_par_trame(spec);
            const Uint32 duree_ms =
                bloc > 0 && spec.freq > 0 ? Uint32(std::uint64_t(octets) * 1000 / (bloc * Uint32(spec.freq))) : 0;
            const Uint32 periode_ms = Uint32(obtenu.samples) * 1000 / Uint32(obtenu.freq > 0 ? obtenu.freq : 1) + 1;
            // A stalled driver must not hold the window for ever.
            const Uint64 limite = SDL_GetTicks64() + 2 * Uint64(duree_ms) + 1000;
            SDL_PauseAudioDevice(peripherique, 0);
            while (SDL_GetQueuedAudioSize(peripherique) > 0 && SDL_GetTicks64() < limite && !arrete()) SDL_Delay(1);
            if (arrete())
                SDL_ClearQueuedAudio(peripherique);
            else
                SDL_Delay(periode_ms);  // the last buffer taken from the queue is still being heard
        }
        SDL_CloseAudioDevice(peripherique);
    }
    SDL_FreeWAV(echantillons);
}

}  // namespace

bool demarrer_son_sdl() {
    snd_lib_error_set_handler(alsa_muet);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program stops on its own signals
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

std::vector<std::string> noms_peripheriques(bool capture) {
    std::vector<std::string> noms;
    if (!demarrer_son_sdl()) return noms;
    const int n = SDL_GetNumAudioDevices(capture ? 1 : 0);
    for (int i = 0; i < n; ++i)
        if (const char* nom = SDL_GetAudioDeviceName(i, capture ? 1 : 0)) noms.emplace_back(nom);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return noms;
}

namespace {

void jouer_image(const std::uint8_t* image, const std::atomic<bool>* arret) {
    if (image == nullptr) return;
    const std::uint32_t longueur = longueur_riff(image);
    if (longueur == 0) return;
    if (!demarrer_son_sdl()) return;
    jouer(image, longueur, arret);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

void jouer_wav(const std::uint8_t* image) { jouer_image(image, nullptr); }

void jouer_wav(const std::uint8_t* image, const std::atomic<bool>& arret) { jouer_image(image, &arret); }

std::vector<std::string> sorties_son() { return noms_peripheriques(false); }

struct EmissionSon::Etat {
    std::string peripherique;
    bool initialise = false;
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec spec{};           // of the open device
    std::uint64_t silence_due = 0;  // bytes of the period still to queue
};

EmissionSon::EmissionSon(std::string peripherique) : e_(std::make_unique<Etat>()) {
    e_->peripherique = std::move(peripherique);
    e_->initialise = demarrer_son_sdl();
}

EmissionSon::~EmissionSon() {
    arreter();
    if (e_->initialise) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool EmissionSon::envoyer(const std::uint8_t* image, double periode_s) {
    if (!e_->initialise || image == nullptr) return false;
    const std::uint32_t longueur = longueur_riff(image);
    if (longueur == 0) return false;
    SDL_AudioSpec spec{};
    Uint8* echantillons = nullptr;
    Uint32 octets = 0;
    if (!charger_wav(image, longueur, spec, echantillons, octets)) return false;

    if (e_->id != 0 &&
        (spec.freq != e_->spec.freq || spec.format != e_->spec.format || spec.channels != e_->spec.channels))
        arreter();
    if (e_->id == 0) {
        spec.samples = 256;
        const char* nom = e_->peripherique.empty() ? nullptr : e_->peripherique.c_str();
        e_->id = SDL_OpenAudioDevice(nom, 0, &spec, &e_->spec, 0);
        if (e_->id != 0) SDL_PauseAudioDevice(e_->id, 0);
    }
    const bool envoye = e_->id != 0 && SDL_QueueAudio(e_->id, echantillons, octets) == 0;
    const std::uint64_t bloc = octets_par_trame(spec);
    const auto periode = static_cast<std::uint64_t>(periode_s * spec.freq + 0.5) * bloc;
    e_->silence_due = envoye && periode > octets ? periode - octets : 0;
    SDL_FreeWAV(echantillons);
    entretenir();
    return envoye;
}

void EmissionSon::entretenir() {
    if (e_->id == 0) return;
    const std::uint64_t bloc = octets_par_trame(e_->spec);
    const std::uint64_t morceau = bloc * static_cast<std::uint64_t>(e_->spec.freq / 4);  // a quarter second
    while (e_->silence_due > 0 && en_attente_s() < 0.5) {
        const std::vector<Uint8> silence(std::min(e_->silence_due, morceau), e_->spec.silence);
        if (SDL_QueueAudio(e_->id, silence.data(), static_cast<Uint32>(silence.size())) != 0) {
            e_->silence_due = 0;
            return;
        }
        e_->silence_due -= silence.size();
    }
}

bool EmissionSon::periode_complete() const { return e_->silence_due == 0; }

double EmissionSon::en_attente_s() const {
    if (e_->id == 0) return 0;
    const double octets_par_s = double(octets_par_trame(e_->spec)) * (e_->spec.freq > 0 ? e_->spec.freq : 1);
    return SDL_GetQueuedAudioSize(e_->id) / octets_par_s;
}

void EmissionSon::arreter() {
    if (e_->id == 0) return;
    SDL_ClearQueuedAudio(e_->id);
    SDL_CloseAudioDevice(e_->id);
    e_->id = 0;
    e_->silence_due = 0;
}

}  // namespace plateforme
