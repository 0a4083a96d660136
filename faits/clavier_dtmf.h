// The DTMF keypad: four row tones, four column tones, and the key at each crossing. A key sounds its row and
// its column tone together.
#pragma once

#include <array>
#include <string_view>

namespace faits {

// Hz, the four rows then the four columns.
inline constexpr std::array<double, 8> tons_dtmf = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
// Row by row: the key of row r and column c is touches_dtmf[4 r + c].
inline constexpr std::string_view touches_dtmf = "123A456B789C*0#D";

}  // namespace faits
