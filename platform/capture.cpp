#include "capture.h"
#include "sdl_son.h"

#include <SDL.h>

namespace plateforme {

std::vector<std::string> entrees_son() { return noms_peripheriques(true); }

CaptureSon::CaptureSon() = default;

CaptureSon::~CaptureSon() { fermer(); }

bool CaptureSon::ouvrir(const std::string& nom, int freq, std::string& raison) {
    fermer();
    if (!demarrer_son_sdl()) {
        raison = SDL_GetError();
        return false;
    }
    sdl_ = true;
    SDL_AudioSpec propre{};
    bool connue = false;
    if (nom.empty()) {
        char* defaut = nullptr;
        connue = SDL_GetDefaultAudioInfo(&defaut, &propre, 1) == 0;
        SDL_free(defaut);
    } else {
        const int n = SDL_GetNumAudioDevices(1);
        for (int k = 0; k < n && !connue; ++k)
            if (const char* d = SDL_GetAudioDeviceName(k, 1); d && nom == d)
                connue = SDL_GetAudioDeviceSpec(k, 1, &propre) == 0;
    }
    SDL_AudioSpec voulu{};
    // A device SDL does not describe (a monitor of PulseAudio's) is asked for the common native rate.
    voulu.freq = freq > 0 ? freq : connue ? propre.freq : 48000;
    voulu.channels = connue ? propre.channels : 0;
    voulu.format = AUDIO_F32SYS;
    voulu.samples = 256;  // about 5 to 30 ms a buffer
    SDL_AudioSpec obtenu{};
    const int changements = (freq > 0 ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    peripherique_ = SDL_OpenAudioDevice(nom.empty() ? nullptr : nom.c_str(), 1, &voulu, &obtenu, changements);
    if (peripherique_ == 0) {
        raison = SDL_GetError();
        fermer();
        return false;
    }
    freq_ = obtenu.freq;
    canaux_ = obtenu.channels;
    SDL_PauseAudioDevice(peripherique_, 0);
    return true;
}

void CaptureSon::fermer() {
    if (peripherique_ != 0) SDL_CloseAudioDevice(peripherique_);
    peripherique_ = 0;
    if (sdl_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_ = false;
}

bool CaptureSon::perdue() const {
    return peripherique_ == 0 || SDL_GetAudioDeviceStatus(peripherique_) == SDL_AUDIO_STOPPED;
}

std::size_t CaptureSon::lire(std::vector<float>& dest, int delai_ms) {
    if (peripherique_ == 0 || canaux_ <= 0) return 0;
    const Uint64 limite = SDL_GetTicks64() + Uint64(delai_ms > 0 ? delai_ms : 0);
    const Uint32 trame = Uint32(sizeof(float)) * Uint32(canaux_);
    Uint32 attente = SDL_GetQueuedAudioSize(peripherique_);
    while (attente < trame && !perdue() && SDL_GetTicks64() < limite) {
        SDL_Delay(5);
        attente = SDL_GetQueuedAudioSize(peripherique_);
    }
    const Uint32 octets = attente / trame * trame;
    if (octets == 0) return 0;
    dest.resize(octets / sizeof(float));
    const Uint32 lus = SDL_DequeueAudio(peripherique_, dest.data(), octets);
    return lus / trame;
}

}  // namespace plateforme
