// Samples into the FSK demodulator: NaN and infinities made silence, rates above 48000 Hz averaged down by a
// whole factor, then kept in a ring of about half a second at the working rate. The ring is filled a block at a
// time: the gate looks at each whole block, and the running sums replay the ring when the gate opens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace recepteur::fsk {

struct EntreeFsk {
    int decim = 1;
    float acc_dec = 0;  // sum of the input samples of the working sample being made
    int n_dec = 0;
    std::vector<float> brut;  // ring at the working rate
    std::size_t masque = 0;
    std::int64_t n = 0;          // absolute working samples before the block being filled
    std::size_t bloc = 8;
    std::size_t nb_tampon = 0;   // samples of the block being filled
};

// The decimation for an input rate (1 up to 48000 Hz) and the working rate it gives.
int facteur_decimation(double freq_ech);
// A ring that holds `taille` samples (a power of two).
void preparer_entree(EntreeFsk& e, int decim, std::size_t bloc, std::size_t taille);

// Takes input samples until the block being filled is full; returns how many were taken.
std::size_t remplir(EntreeFsk& e, const float* x, std::size_t n);
bool bloc_plein(const EntreeFsk& e);
// Counts the full block in; returns its first sample.
const float* fermer_bloc(EntreeFsk& e);
// The samples of a block left unfinished, then `nb` samples of silence, counted in.
void completer_de_silence(EntreeFsk& e, std::int64_t nb);

}  // namespace recepteur::fsk
