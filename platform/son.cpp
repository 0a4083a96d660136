#include "son.h"
#include "sdl_son.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plateforme {

namespace {

// The image's length as its RIFF header gives it (chunk size + 8); 0 when it has none or SDL cannot take it.
std::uint32_t longueur_riff(const std::uint8_t* image) {
    if (std::memcmp(image, "RIFF", 4) != 0) return 0;
    std::uint32_t taille = std::uint32_t(image[4]) | std::uint32_t(image[5]) << 8 | std::uint32_t(image[6]) << 16 |
                           std::uint32_t(image[7]) << 24;
    return taille > 0x7FFFFFFFu - 8 ? 0 : taille + 8;
}

// The image's samples as SDL decodes them, to be freed with SDL_FreeWAV; false when SDL cannot read it.
bool charger_wav(const FonctionsSdl& s, const std::uint8_t* image, std::uint32_t longueur, SDL_AudioSpec& spec,
                 Uint8*& echantillons, Uint32& octets) {
    SDL_RWops* flux = s.SDL_RWFromConstMem(image, static_cast<int>(longueur));
    return flux != nullptr && s.SDL_LoadWAV_RW(flux, 1, &spec, &echantillons, &octets) != nullptr;
}

std::uint32_t octets_par_trame(const SDL_AudioSpec& spec) {
    return std::uint32_t(SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
}

// Plays the decoded samples, until their end or `arret`; SDL is initialised for the audio subsystem.
void jouer(const FonctionsSdl& s, const std::uint8_t* image, std::uint32_t longueur, const std::atomic<bool>* arret) {
    auto arrete = [arret] { return arret != nullptr && arret->load(); };
    SDL_AudioSpec spec{};
    Uint8* echantillons = nullptr;
    Uint32 octets = 0;
    if (!charger_wav(s, image, longueur, spec, echantillons, octets)) return;

    // SDL picks a 4096-sample buffer, which would end the call ~170 ms late.
    spec.samples = 256;
    SDL_AudioSpec obtenu{};
    SDL_AudioDeviceID peripherique = s.SDL_OpenAudioDevice(nullptr, 0, &spec, &obtenu, 0);
    if (peripherique != 0) {
        if (s.SDL_QueueAudio(peripherique, echantillons, octets) == 0) {
            const std::uint32_t bloc = octets_par_trame(spec);
            const Uint32 duree_ms =
                bloc > 0 && spec.freq > 0 ? Uint32(std::uint64_t(octets) * 1000 / (bloc * Uint32(spec.freq))) : 0;
            const Uint32 periode_ms = Uint32(obtenu.samples) * 1000 / Uint32(obtenu.freq > 0 ? obtenu.freq : 1) + 1;
            // A stalled driver must not hold the window for ever.
            const Uint64 limite = s.SDL_GetTicks64() + 2 * Uint64(duree_ms) + 1000;
            s.SDL_PauseAudioDevice(peripherique, 0);
            while (s.SDL_GetQueuedAudioSize(peripherique) > 0 && s.SDL_GetTicks64() < limite && !arrete())
                s.SDL_Delay(1);
            if (arrete())
                s.SDL_ClearQueuedAudio(peripherique);
            else
                s.SDL_Delay(periode_ms);  // the last buffer taken from the queue is still being heard
        }
        s.SDL_CloseAudioDevice(peripherique);
    }
    s.SDL_FreeWAV(echantillons);
}

}  // namespace

namespace {

void jouer_image(const std::uint8_t* image, const std::atomic<bool>* arret) {
    if (image == nullptr) return;
    const std::uint32_t longueur = longueur_riff(image);
    if (longueur == 0) return;
    const FonctionsSdl* s = demarrer_son_sdl();
    if (s == nullptr) return;
    jouer(*s, image, longueur, arret);
    fin_son_sdl();
}

}  // namespace

bool son_disponible(std::string& raison) { return sdl(&raison) != nullptr; }

void jouer_wav(const std::uint8_t* image) { jouer_image(image, nullptr); }

void jouer_wav(const std::uint8_t* image, const std::atomic<bool>& arret) { jouer_image(image, &arret); }

std::vector<std::string> sorties_son() { return noms_peripheriques(false); }

struct EmissionSon::Etat {
    std::string peripherique;
    const FonctionsSdl* sdl = nullptr;  // SDL loaded and its audio started
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec spec{};           // of the open device
    std::uint64_t silence_due = 0;  // bytes of the period still to queue
};

EmissionSon::EmissionSon(std::string peripherique) : e_(std::make_unique<Etat>()) {
    e_->peripherique = std::move(peripherique);
    e_->sdl = demarrer_son_sdl();
}

EmissionSon::~EmissionSon() {
    arreter();
    if (e_->sdl != nullptr) fin_son_sdl();
}

bool EmissionSon::envoyer(const std::uint8_t* image, double periode_s) {
    if (e_->sdl == nullptr || image == nullptr) return false;
    const FonctionsSdl& s = *e_->sdl;
    const std::uint32_t longueur = longueur_riff(image);
    if (longueur == 0) return false;
    SDL_AudioSpec spec{};
    Uint8* echantillons = nullptr;
    Uint32 octets = 0;
    if (!charger_wav(s, image, longueur, spec, echantillons, octets)) return false;

    if (e_->id != 0 &&
        (spec.freq != e_->spec.freq || spec.format != e_->spec.format || spec.channels != e_->spec.channels))
        arreter();
    if (e_->id == 0) {
        spec.samples = 256;
        const char* nom = e_->peripherique.empty() ? nullptr : e_->peripherique.c_str();
        e_->id = s.SDL_OpenAudioDevice(nom, 0, &spec, &e_->spec, 0);
        if (e_->id != 0) s.SDL_PauseAudioDevice(e_->id, 0);
    }
    const bool envoye = e_->id != 0 && s.SDL_QueueAudio(e_->id, echantillons, octets) == 0;
    const std::uint64_t bloc = octets_par_trame(spec);
    const auto periode = static_cast<std::uint64_t>(periode_s * spec.freq + 0.5) * bloc;
    e_->silence_due = envoye && periode > octets ? periode - octets : 0;
    s.SDL_FreeWAV(echantillons);
    entretenir();
    return envoye;
}

void EmissionSon::entretenir() {
    if (e_->id == 0) return;
    const FonctionsSdl& s = *e_->sdl;
    const std::uint64_t bloc = octets_par_trame(e_->spec);
    const std::uint64_t morceau = bloc * static_cast<std::uint64_t>(e_->spec.freq / 4);  // a quarter second
    while (e_->silence_due > 0 && en_attente_s() < 0.5) {
        const std::vector<Uint8> silence(std::min(e_->silence_due, morceau), e_->spec.silence);
        if (s.SDL_QueueAudio(e_->id, silence.data(), static_cast<Uint32>(silence.size())) != 0) {
            e_->silence_due = 0;
            return;
        }
        e_->silence_due -= silence.size();
    }
}

bool EmissionSon::periode_complete() const { return e_->silence_due == 0; }

double EmissionSon::en_attente_s() const {
    if (e_->id == 0) return 0;
    const FonctionsSdl& s = *e_->sdl;
    const double octets_par_s = double(octets_par_trame(e_->spec)) * (e_->spec.freq > 0 ? e_->spec.freq : 1);
    return s.SDL_GetQueuedAudioSize(e_->id) / octets_par_s;
}

void EmissionSon::arreter() {
    if (e_->id == 0) return;
    const FonctionsSdl& s = *e_->sdl;
    s.SDL_ClearQueuedAudio(e_->id);
    s.SDL_CloseAudioDevice(e_->id);
    e_->id = 0;
    e_->silence_due = 0;
}

}  // namespace plateforme
