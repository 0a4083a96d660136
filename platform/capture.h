// Sound input over SDL2's capture (it reaches PipeWire, PulseAudio and ALSA): the names of the inputs, and
// one input opened at its own rate and channel count, read as interleaved floats. A device that goes away
// reads as lost; the caller closes it and opens it again when it comes back. What waits to be read is
// bounded (a few seconds): when the reader falls behind, the oldest samples are dropped and counted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace plateforme {

struct FonctionsSdl;

// The capture devices SDL lists (the default input may be usable even when none is listed).
std::vector<std::string> entrees_son();

class CaptureSon {
public:
    CaptureSon();
    ~CaptureSon();
    CaptureSon(const CaptureSon&) = delete;
    CaptureSon& operator=(const CaptureSon&) = delete;

    // `nom` empty: the default input. `freq` 0: the device's own rate. On failure, false and SDL's reason (or why SDL
    // could not be loaded).
    bool ouvrir(const std::string& nom, int freq, std::string& raison);
    void fermer();
    int freq_ech() const { return freq_; }
    int canaux() const { return canaux_; }

    // Waits up to `delai_ms` for samples and puts them in `dest` (frames × channels floats); the frames read.
    // 0 with perdue(): the device stopped.
    std::size_t lire(std::vector<float>& dest, int delai_ms);
    bool perdue() const;
    // Frames dropped since the opening because they were not read in time.
    std::int64_t trames_perdues() const;
    // The most that waits, in seconds of sound (5 unless told; takes effect at the next opening).
    void limiter(double secondes) { attente_max_s_ = secondes; }

private:
    static void recevoir(void* moi, unsigned char* flux, int octets);
    unsigned peripherique_ = 0;
    int freq_ = 0;
    int canaux_ = 0;
    const FonctionsSdl* sdl_ = nullptr;  // while SDL's audio is started
    double attente_max_s_ = 5;
    std::size_t valeurs_max_ = 0;  // floats
    mutable std::mutex verrou_;
    std::condition_variable arrivee_;
    std::deque<float> attente_;
    std::int64_t perdues_ = 0;
};

}  // namespace plateforme
