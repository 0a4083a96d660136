// What SDL's disk driver captured of a playback. Its device thread writes
// silent buffers while the device is still paused, that is between opening
// the device and starting it; on a loaded machine one or more such buffers
// can land before the samples. They are no part of what was played.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tests_son {

inline constexpr std::size_t tampon = 256;     // samples per device buffer
inline constexpr std::uint8_t silence = 0x80;  // of 8-bit samples; 16-bit silence is 0

// `octets` bytes a sample, each byte of silence equal to `muet`.
inline std::vector<std::uint8_t> sans_silence_initiale(std::vector<std::uint8_t> capture, std::size_t octets = 1,
                                                       std::uint8_t muet = silence) {
    const std::size_t bloc = tampon * octets;
    std::size_t debut = 0;
    while (debut + bloc <= capture.size() && std::all_of(capture.begin() + debut, capture.begin() + debut + bloc,
                                                         [muet](std::uint8_t o) { return o == muet; }))
        debut += bloc;
    capture.erase(capture.begin(), capture.begin() + debut);
    return capture;
}

}  // namespace tests_son
