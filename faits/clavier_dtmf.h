// The DTMF keypad: four row tones, four column tones, and the key at each crossing. A key sounds its row and
// its column tone together.
#pragma once

#include <array>

namespace faits {

inline constexpr std::array<int, 4> lignes_dtmf = {697, 770, 852, 941};        // Hz
inline constexpr std::array<int, 4> colonnes_dtmf = {1209, 1336, 1477, 1633};  // Hz
inline constexpr char touches_dtmf[4][4] = {
    {'1', '2', '3', 'A'}, {'4', '5', '6', 'B'}, {'7', '8', '9', 'C'}, {'*', '0', '#', 'D'}};

// The eight tones, rows first.
inline constexpr std::array<int, 8> tons_dtmf = {lignes_dtmf[0],   lignes_dtmf[1],   lignes_dtmf[2],
                                                 lignes_dtmf[3],   colonnes_dtmf[0], colonnes_dtmf[1],
                                                 colonnes_dtmf[2], colonnes_dtmf[3]};

}  // namespace faits
