// A second, precise pass over one FSK burst's samples, run only when measures are asked for. The burst is
// brought to baseband around the middle of its two tones; its edges are where the envelope crosses half its
// plateau; its bit timing is the straight line fitted to its bit transitions (the bit rate is that line's
// slope); its bits are read at their centres, which gives the seizure, the mark, the stop bits between
// characters and the trailing marks; the mark and space frequencies are fitted to the phase over the whole
// burst (a phase-continuous signal turns at the mark's rate during its mark bits and at the space's during its
// space bits); each tone's level is its mean power over the middles of its bits, less the noise measured
// beside the burst.
#pragma once

#include <optional>
#include <span>

namespace recepteur::inline mesures {

struct PlanMesure {
    double marque = 0, espace = 0, debit = 0;  // Hz, Hz, bit/s, nominal
    bool caracteres = true;  // start, 8 data bits, stop: the bits are counted; else (TDD) its 1.5 stop bits
                             // are read on a grid of half bits, not counted
};

struct MesuresFsk {
    double debut_s = 0, fin_s = 0;  // the envelope's half-plateau crossings, from the channel's start
    double freq_marque_hz = 0, freq_espace_hz = 0;
    double debit_bit_s = 0;
    double niveau_marque_dbfs = 0, niveau_espace_dbfs = 0;
    // Bit counts; -1 where the framing is not counted (TDD) or the burst holds no such part.
    int bits_prise = -1, bits_marque = -1;
    int arrets_min = -1, arrets_max = -1;  // mark bits between a character's last data bit and the next start
    int marque_finale = -1;                // mark bits after the last character's data bits, its stop included
    int caracteres = 0;
};

// `x`: one channel, x[0] at `debut_x_s`; [debut_s, fin_s]: the burst as its detector placed it.
std::optional<MesuresFsk> mesurer_fsk(std::span<const float> x, double freq_ech, double debut_x_s, double debut_s,
                                      double fin_s, const PlanMesure& plan);

}  // namespace recepteur::inline mesures
