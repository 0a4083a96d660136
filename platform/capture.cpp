#include "capture.h"
#include "sdl_son.h"

namespace plateforme {

std::vector<std::string> entrees_son() { return noms_peripheriques(true); }

CaptureSon::CaptureSon() = default;

CaptureSon::~CaptureSon() { fermer(); }

bool CaptureSon::ouvrir(const std::string& nom, int freq, std::string& raison) {
    fermer();
    sdl_ = demarrer_son_sdl(&raison);
    if (sdl_ == nullptr) return false;
    const FonctionsSdl& s = *sdl_;
    SDL_AudioSpec propre{};
    bool connue = false;
    if (nom.empty()) {
        char* defaut = nullptr;
        connue = s.SDL_GetDefaultAudioInfo(&defaut, &propre, 1) == 0;
        s.SDL_free(defaut);
    } else {
        const int n = s.SDL_GetNumAudioDevices(1);
        for (int k = 0; k < n && !connue; ++k)
            if (const char* d = s.SDL_GetAudioDeviceName(k, 1); d && nom == d)
                connue = s.SDL_GetAudioDeviceSpec(k, 1, &propre) == 0;
    }
    SDL_AudioSpec voulu{};
    // A device SDL does not describe (a monitor of PulseAudio's) is asked for the common native rate.
    voulu.freq = freq > 0 ? freq : connue ? propre.freq : 48000;
    voulu.channels = connue ? propre.channels : 0;
    voulu.format = AUDIO_F32SYS;
    voulu.samples = 256;  // about 5 to 30 ms a buffer
    SDL_AudioSpec obtenu{};
    const int changements = (freq > 0 ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    peripherique_ = s.SDL_OpenAudioDevice(nom.empty() ? nullptr : nom.c_str(), 1, &voulu, &obtenu, changements);
    if (peripherique_ == 0) {
        raison = s.SDL_GetError();
        fermer();
        return false;
    }
    freq_ = obtenu.freq;
    canaux_ = obtenu.channels;
    s.SDL_PauseAudioDevice(peripherique_, 0);
    return true;
}

void CaptureSon::fermer() {
    if (peripherique_ != 0) sdl_->SDL_CloseAudioDevice(peripherique_);
    peripherique_ = 0;
    if (sdl_ != nullptr) fin_son_sdl();
    sdl_ = nullptr;
}

bool CaptureSon::perdue() const {
    return peripherique_ == 0 || sdl_->SDL_GetAudioDeviceStatus(peripherique_) == SDL_AUDIO_STOPPED;
}

std::size_t CaptureSon::lire(std::vector<float>& dest, int delai_ms) {
    if (peripherique_ == 0 || canaux_ <= 0) return 0;
    const FonctionsSdl& s = *sdl_;
    const Uint64 limite = s.SDL_GetTicks64() + Uint64(delai_ms > 0 ? delai_ms : 0);
    const Uint32 trame = Uint32(sizeof(float)) * Uint32(canaux_);
    Uint32 attente = s.SDL_GetQueuedAudioSize(peripherique_);
    while (attente < trame && !perdue() && s.SDL_GetTicks64() < limite) {
        s.SDL_Delay(5);
        attente = s.SDL_GetQueuedAudioSize(peripherique_);
    }
    const Uint32 octets = attente / trame * trame;
    if (octets == 0) return 0;
    dest.resize(octets / sizeof(float));
    const Uint32 lus = s.SDL_DequeueAudio(peripherique_, dest.data(), octets);
    return lus / trame;
}

}  // namespace plateforme
