// Sound input over SDL2's capture (it reaches PipeWire, PulseAudio and ALSA): the names of the inputs, and
// one input opened at its own rate and channel count, read as interleaved floats. A device that goes away
// reads as lost; the caller closes it and opens it again when it comes back.
#pragma once

#include <cstddef>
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

private:
    unsigned peripherique_ = 0;
    int freq_ = 0;
    int canaux_ = 0;
    const FonctionsSdl* sdl_ = nullptr;  // while SDL's audio is started
};

}  // namespace plateforme
