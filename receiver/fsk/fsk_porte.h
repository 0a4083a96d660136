// The FSK demodulator's gate: a cheap watch over every block of about four bits, open when either mark tone
// (V.23's 1300 Hz or Bell 202's 1200 Hz) holds a large share of the energy of the last two
// blocks. Only then are the running sums and the tracks run, so that silence and speech cost little.
//
// Above 8000 Hz, where the working samples come out of a low-pass, a watch over the inputs themselves comes
// first: the same shares over the inputs of the last blocks, against a threshold lowered by the share of white
// noise the low-pass keeps (and a margin), so that it is open wherever the gate may be. Only where it is open are
// the working samples made and the gate looked at; the blocks it skips still count (their table phases too).
#pragma once

#include "recepteur/fsk/fsk_tons.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace recepteur::inline fsk {

struct PorteFsk {
    static constexpr int k_blocs = 2;
    std::size_t bloc = 8;
    Table porte[2];  // both mark tones, extended by a block
    std::size_t ph_porte[2] = {0, 0};
    std::array<double, 6> bloc_prec{};  // last block: re/im of both marks, sum x², sum x
    std::int64_t nb_blocs = 0;
    std::int64_t dernier_ouvert = -1;  // absolute sample of the last open gate
    bool bloc_prec_fait = true;        // bloc_prec holds the last block (not skipped)
};

// The watch over the inputs: both marks at the input rate, over the inputs of the last `k_blocs` blocks.
struct VeilleFsk {
    bool active = false;
    std::size_t entrees_bloc = 0;  // inputs a block
    std::size_t k_blocs = 0;       // blocks it looks over: two and the low-pass's length
    double seuil = 0;              // share of the energy
    Table tons[2];
    std::size_t ph[2] = {0, 0};
    std::vector<std::array<double, 6>> blocs;  // the last blocks' sums, in a ring
    std::int64_t nb_blocs = 0;
};

// Blocks of about four bits at fs (a power of two).
std::size_t taille_bloc(double fs);
void preparer_porte(PorteFsk& p, std::size_t bloc, long fs_int);
// One block `b` ending at absolute sample `fin`; dernier_ouvert becomes `fin` when the gate opens. With the
// block before skipped, `avant` is that block (made again).
void regarder_bloc(PorteFsk& p, const float* b, std::int64_t fin, const float* avant = nullptr);
// A block the watch found shut: counted, not looked at.
void passer_bloc(PorteFsk& p);

// The watch for inputs at fs_entree brought down by decim through a low-pass of `longueur` taps that keeps
// `bande_bruit` Hz of white noise.
void preparer_veille(VeilleFsk& v, std::size_t bloc, int decim, long fs_entree, std::size_t longueur,
                     double bande_bruit);
// The inputs of one more block (in two pieces where they wrap in their ring); whether the gate may be open.
bool veiller(VeilleFsk& v, const float* x1, std::size_t n1, const float* x2, std::size_t n2);

}  // namespace recepteur::inline fsk
