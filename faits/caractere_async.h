// The asynchronous character of caller-ID FSK: one start bit (0), eight data bits, least significant first,
// one stop bit (1). Marks (1) fill the line between characters.
#pragma once

#include <cstdint>

namespace faits {

inline constexpr int bit_depart = 0;
inline constexpr int bit_arret = 1;
inline constexpr int bits_donnees = 8;
inline constexpr int bits_par_caractere = 1 + bits_donnees + 1;

// Data bit i (0 first on the line) of a byte.
constexpr int bit_donnee(std::uint8_t octet, int i) { return (octet >> i) & 1; }

}  // namespace faits
