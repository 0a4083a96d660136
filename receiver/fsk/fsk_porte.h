// The FSK demodulator's gate: a cheap watch over every block of about four bits, open when either mark tone
// (V.23's 1300 Hz or Bell 202's 1200 Hz) holds a large share of the energy of the last two
// blocks. Only then are the running sums and the tracks run, so that silence and speech cost little.
#pragma once

#include "recepteur/fsk/fsk_tons.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace recepteur::inline fsk {

struct PorteFsk {
    static constexpr int k_blocs = 2;
    std::size_t bloc = 8;
    Table porte[2];  // both mark tones, extended by a block
    std::size_t ph_porte[2] = {0, 0};
    std::array<double, 6> bloc_prec{};  // last block: re/im of both marks, sum x², sum x
    std::int64_t nb_blocs = 0;
    std::int64_t dernier_ouvert = -1;  // absolute sample of the last open gate
};

// Blocks of about four bits at fs (a power of two).
std::size_t taille_bloc(double fs);
void preparer_porte(PorteFsk& p, std::size_t bloc, long fs_int);
// One block `b` ending at absolute sample `fin`; dernier_ouvert becomes `fin` when the gate opens.
void regarder_bloc(PorteFsk& p, const float* b, std::int64_t fin);

}  // namespace recepteur::inline fsk
