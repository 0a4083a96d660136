// TDD, the text telephone of the deaf (Weitbrecht modem, V.18 annex A): characters of the 5-bit Baudot code
// (ITA2 with the US TTY figures), sent by FSK at 45.45 bit/s (or 50 bit/s) on 1400 Hz for 1 (mark) and
// 1800 Hz for 0. Two codes switch between the letters and the figures.
#pragma once

#include <cstdint>

namespace faits {

inline constexpr double tdd_f_un = 1400, tdd_f_zero = 1800;
inline constexpr double tdd_debits[] = {45.45, 50};
inline constexpr std::uint8_t baudot_figures = 0x1B, baudot_lettres = 0x1F;
// What each code is in the letters and figures cases; 0: no character (the shifts, blank, the unassigned).
inline constexpr char baudot_cas_lettres[33] = "\0E\nA SIU\rDRJNFCKTZLWHYPQOBG\0MXV\0";
inline constexpr char baudot_cas_figures[33] =
    "\0"
    "3\n- '87\r$4\0,\0:(5+)2#6019?\0\0./=\0";

}  // namespace faits
