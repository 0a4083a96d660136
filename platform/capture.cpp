#include "capture.h"
#include "sdl_son.h"

#include <algorithm>
#include <chrono>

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
    voulu.callback = &CaptureSon::recevoir;
    voulu.userdata = this;
    SDL_AudioSpec obtenu{};
    const int changements = (freq > 0 ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    peripherique_ = s.SDL_OpenAudioDevice(nom.empty() ? nullptr : nom.c_str(), 1, &voulu, &obtenu, changements);
    if (peripherique_ == 0) {
        raison = s.SDL_GetError();
        fermer();
        return false;
    }
    {
        std::lock_guard<std::mutex> l(verrou_);
        attente_.clear();
        perdues_ = 0;
        freq_ = obtenu.freq;
        canaux_ = obtenu.channels;
        valeurs_max_ = std::max<std::size_t>(static_cast<std::size_t>(attente_max_s_ * freq_), 1) *
                       static_cast<std::size_t>(std::max(canaux_, 1));
    }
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

// SDL's audio thread: the samples join the queue; past its bound the oldest whole frames go.
void CaptureSon::recevoir(void* moi, unsigned char* flux, int octets) {
    auto& c = *static_cast<CaptureSon*>(moi);
    const auto* v = reinterpret_cast<const float*>(flux);
    const std::size_t n = static_cast<std::size_t>(octets) / sizeof(float);
    {
        std::lock_guard<std::mutex> l(c.verrou_);
        c.attente_.insert(c.attente_.end(), v, v + n);
        if (c.attente_.size() > c.valeurs_max_) {
            const std::size_t canaux = static_cast<std::size_t>(std::max(c.canaux_, 1));
            const std::size_t trop = (c.attente_.size() - c.valeurs_max_ + canaux - 1) / canaux * canaux;
            c.attente_.erase(c.attente_.begin(), c.attente_.begin() + static_cast<std::ptrdiff_t>(trop));
            c.perdues_ += static_cast<std::int64_t>(trop / canaux);
        }
    }
    c.arrivee_.notify_all();
}

std::int64_t CaptureSon::trames_perdues() const {
    std::lock_guard<std::mutex> l(verrou_);
    return perdues_;
}

std::size_t CaptureSon::lire(std::vector<float>& dest, int delai_ms) {
    if (peripherique_ == 0 || canaux_ <= 0) return 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(delai_ms, 0));
    const std::size_t canaux = static_cast<std::size_t>(canaux_);
    std::unique_lock<std::mutex> l(verrou_);
    // The device's end is looked at now and then: SDL tells it by no call.
    while (attente_.size() < canaux && std::chrono::steady_clock::now() < limite) {
        arrivee_.wait_for(l, std::chrono::milliseconds(5));
        if (attente_.size() < canaux) {
            l.unlock();
            const bool fin = perdue();
            l.lock();
            if (fin) break;
        }
    }
    const std::size_t valeurs = attente_.size() / canaux * canaux;
    if (valeurs == 0) return 0;
    dest.assign(attente_.begin(), attente_.begin() + static_cast<std::ptrdiff_t>(valeurs));
    attente_.erase(attente_.begin(), attente_.begin() + static_cast<std::ptrdiff_t>(valeurs));
    return valeurs / canaux;
}

}  // namespace plateforme
