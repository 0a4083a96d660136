// TDD, the text telephone of the deaf (Weitbrecht modem, V.18 annex A): characters of the 5-bit Baudot code
// (ITA2 with the US TTY figures), each a start bit, five data bits least significant first and one and a half
// stop bits, sent by FSK at 45.45 bit/s (or 50 bit/s) on 1400 Hz for 1 (mark) and 1800 Hz for 0. Two codes
// switch between the letters and the figures; the text starts with an explicit shift. The tones and code
// tables are the facts library's, shared with the receiver's TDD demodulator.
#pragma once

#include "message_normes.h"
#include "signal_normes.h"

#include "faits/preambules.h"
#include "faits/tdd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace normes {

// The tones, rates and code tables (faits/tdd.h).
using faits::baudot_cas_figures;
using faits::baudot_cas_lettres;
using faits::baudot_figures;
using faits::baudot_lettres;
using faits::tdd_debits;
using faits::tdd_f_un;
using faits::tdd_f_zero;
inline constexpr int tdd_marque_bits = faits::preambule_tdd.marque;  // mark before the first character, bits
inline constexpr double tdd_maintien_ms = 150;                       // mark held after the last character
inline constexpr std::size_t tdd_texte_max = 200;

// The codes of a text, shifts included; lower-case letters are sent as capitals. Nothing when a character has
// no code (the first such character's position in `refuse`).
std::optional<std::vector<std::uint8_t>> codes_baudot(const std::string& texte, std::size_t* refuse = nullptr);

// Checks the text and the rate, and that no caller-ID field is given; throws ErreurChamp.
void verifier_tdd(const ChampsMessage& c);

// The samples that ajouter_tdd appends, and the appending itself (mark, characters, held mark); returns the
// tone power.
std::size_t longueur_tdd(const ChampsMessage& c, const ParametresSignal& p);
double ajouter_tdd(const ChampsMessage& c, const ParametresSignal& p, std::vector<float>& s);

}  // namespace normes
