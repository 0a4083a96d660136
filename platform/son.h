// Synchronous playback of a complete WAV image held in memory, over SDL2.
// The header is parsed by SDL; exactly the samples that the data chunk
// declares are played on the default output device, and the call returns
// once they have been heard. Nothing is reported: with no device, no server
// or a failing driver the call returns at once and shows nothing.
#pragma once

#include <cstdint>

namespace plateforme {

void jouer_wav(const std::uint8_t* image);

}  // namespace plateforme
