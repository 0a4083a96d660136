// Phase-continuous two-tone FSK at any sample rate. Bit n starts at the ideal
// time n / debit after the first bit, computed from n itself, so that edges
// never drift however long the burst; a sample is the exact continuous-phase
// waveform at its own time, also when a bit edge falls between two samples.
// Within a bit each sample comes from the exact phase at the bit's first
// sample and tables of the tone over one bit.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace normes {

struct ModulateurFsk {
    double frequence_ech = 8000;  // samples per second
    double f_un = 1300;           // Hz, bit value 1 (mark)
    double f_zero = 2100;         // Hz, bit value 0 (space)
    double debit = 1200;          // bits per second
    double amplitude = 1;         // peak, 1 = full scale
};

// Bits of the async character: start 0, eight data bits LSB first, stop 1 (bits_arret of them: the mark bits an
// exchange may put between characters).
void ajouter_octet(std::vector<std::uint8_t>& bits, std::uint8_t octet, int bits_arret = 1);

// Number of samples that the bits span: from the first bit's start to the
// last bit's end, rounded up.
std::size_t echantillons_pour(const ModulateurFsk& m, std::size_t nombre_bits);

// Writes the bits at the end of sortie; the first bit starts exactly at the
// sample sortie.size(), with phase 0.
void moduler(const ModulateurFsk& m, std::span<const std::uint8_t> bits, std::vector<float>& sortie);

}  // namespace normes
