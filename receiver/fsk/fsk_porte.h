// The FSK demodulator's gate: a cheap watch over every block of about four bits, open when either mark tone
// (V.23's 1300 Hz or Bell 202's 1200 Hz) holds a large share of the energy of the last two
// blocks. Only then are the running sums and the tracks run, so that silence and speech cost little.
//
// Above 8000 Hz, where the working samples come out of a low-pass, a watch comes first: the same shares over the
// means of the inputs by the decimation (a boxcar: as much white noise as the low-pass keeps) over the same two
// blocks, against a threshold lowered by a margin, so that it is open wherever the gate may be.
// Only where it is open are the working samples made and the gate looked at; the blocks it skips still count
// (their table phases too).
//
// At 8000 Hz and below, while no replay runs, whole blocks first go through a cheaper look (passer_fermes): one pass
// copies each into the ring and takes its sums in float, and a bound on their error says whether regarder_bloc
// would find the gate shut; only the blocks it leaves in doubt are looked at by regarder_bloc.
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
    // passer_fermes' float sums of block number bloc_rapide (from 0): bloc_prec's, then sum x² and sum x again.
    float rapide[8] = {};
    std::int64_t bloc_rapide = -1;
};

// The watch over the inputs: the gate's shares over boxcar means of the inputs (one a working sample), over the
// gate's two blocks.
struct VeilleFsk {
    std::size_t k_blocs = 0;  // blocks it looks over
    double seuil = 0;         // share of the energy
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
// Up to nb whole blocks of inputs that need no low-pass (8000 Hz and below), while no replay runs: each copied into
// d (the input's ring) and passed as by passer_bloc where its float sums prove that regarder_bloc would find the
// gate shut. Stops at the first block they leave in doubt (copied, maybe uncleaned, not counted: remplir's and
// regarder_bloc's, with the block before it as `avant`); returns the blocks passed.
std::size_t passer_fermes(PorteFsk& p, const float* x, float* d, std::size_t nb);

// The watch for inputs at fs_entree brought down by decim through a low-pass that keeps `bande_bruit` Hz of
// white noise.
void preparer_veille(VeilleFsk& v, int decim, double fs_entree, double bande_bruit);
// The boxcar means of the block the gate is at (before it looks at it or passes it); whether it may open.
bool veiller(VeilleFsk& v, const PorteFsk& p, const float* boites);

}  // namespace recepteur::inline fsk
