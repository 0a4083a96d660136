// Phase-continuous two-tone FSK at 1200 bit/s, 20 samples a bit at 24000 Hz:
// 1300 Hz for a 1, 2100 Hz for a 0. The signal is 300 alternating bits, 180
// mark bits, then each message byte framed as start bit, eight data bits
// (least significant first) and stop bit. The arithmetic is long double, one
// rounding per operation in the written order, so the samples are bit-exact.
// The phase accumulators are never reduced and carry over between generations.
// Samples whose value the rounding cannot change come from a table of the 240
// phases a sample can take; the others are computed (see synthetiseur.cpp).
#pragma once

#include "faits/tons_fsk.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tavolin {

inline constexpr int nombre_echantillons = 18000;
inline constexpr int debut_signal = 58;
inline constexpr int echantillons_par_bit = 20;
inline constexpr int frequence_echantillonnage = 24000;

struct Synthetiseur {
    std::array<std::int32_t, nombre_echantillons> echantillons{};
    std::int32_t position_ech = debut_signal;
    long double phase_un = 0;
    long double phase_zero = 0;
    std::int32_t dernier_bit = 0;
    std::int32_t freq_un = faits::v23.marque;
    std::int32_t freq_zero = faits::v23.espace;
    // Every sample by the formula, no table: the reference the table is checked against.
    bool formule_seule = false;
};

void ecrire_un(Synthetiseur& s);
void ecrire_zero(Synthetiseur& s);
void ecrire_octet(Synthetiseur& s, std::uint8_t octet);
void generer_signal(Synthetiseur& s, const std::vector<std::uint8_t>& message_cli);

}  // namespace tavolin
