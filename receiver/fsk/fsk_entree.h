// Samples into the FSK demodulator: NaN and infinities made silence, then kept in a ring of about half a second
// at the working rate, a block at a time: the gate looks at each whole block, and the running sums replay the
// ring when the gate opens. Above 8000 Hz the recording is first low-passed to the telephone band (a linear-phase
// Kaiser FIR, -6 dB at 4000 Hz, centred on its sample so that times do not move) and decimated by the whole factor
// that keeps the working rate at 8000 Hz or more: noise above the band then costs nothing, and the demodulator
// works at every rate as at 8000 Hz. The low-pass runs only on the working samples asked for: the inputs wait in
// a ring of their own as long as the working ring, and a working sample is the same whenever it is made.
#pragma once

#include "recepteur/fsk/fsk_tampon.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace recepteur::inline fsk {

struct EntreeFsk {
    // Low-pass and decimation (none at 8000 Hz and below).
    int decim = 1;
    std::vector<float> h;         // taps, after zeros that pad them to a multiple of eight
    std::size_t nb_h = 0;         // odd number of true taps
    // The inputs at absolute positions: L - 1 copies of the first one before the recording (a DC offset is no step
    // for the low-pass), then the recording; position p in entrees[p & masque_entrees], the first L also after the
    // end so that every window of L is contiguous.
    TamponNul<float> entrees;
    std::size_t masque_entrees = 0;
    std::int64_t ecrites = 0;                      // positions written
    std::int64_t faits_debut = 0, faits_fin = 0;  // working samples in the ring made by the low-pass
    std::int64_t decalage = 0;                     // working samples of silence put in (not from inputs)
    double bande_bruit = 0;                        // noise bandwidth of the working samples for white input noise, Hz
    // Ring at the working rate.
    TamponNul<float> brut;
    std::size_t masque = 0;
    std::int64_t n = 0;  // absolute working samples before the block being filled
    std::size_t bloc = 8;
    std::size_t nb_tampon = 0;  // samples of the block being filled
};

// The decimation for an input rate: 1 up to 16000 Hz, then the whole factor that keeps 8000 Hz or more.
int facteur_decimation(double freq_ech);
// A ring that holds `taille` samples (a power of two); the low-pass for freq_ech above 8000 Hz.
void preparer_entree(EntreeFsk& e, double freq_ech, int decim, std::size_t bloc, std::size_t taille);

// Takes input samples until the block being filled is full; returns how many were taken. With a low-pass, in
// whole takes that may reach past that block: the next calls then find the next blocks full with none taken.
std::size_t remplir(EntreeFsk& e, const float* x, std::size_t n);
inline bool bloc_plein(const EntreeFsk& e) { return e.nb_tampon == e.bloc; }
// Whether the working samples are made only when asked for (a low-pass); then `assurer` makes them.
inline bool differe(const EntreeFsk& e) { return !e.h.empty(); }
// Working samples [debut, fin) made, those the ring still holds; nothing without a low-pass.
void assurer(EntreeFsk& e, std::int64_t debut, std::int64_t fin);
// Position of the newest input of working sample w (the last of its window).
inline std::int64_t entree_recente(const EntreeFsk& e, std::int64_t w) {
    return std::int64_t(e.h.size()) - 1 + std::int64_t(e.nb_h / 2) + (w - e.decalage) * e.decim;
}
// For working samples w0 .. w0 + nb - 1, the mean of the decim inputs around each one's centre, into d: a cheap
// stand-in, for the gate's watch.
void boites(const EntreeFsk& e, std::int64_t w0, std::size_t nb, float* d);
// Counts the full block in; returns its first sample (to be made first by `assurer` with a low-pass).
inline const float* fermer_bloc(EntreeFsk& e) {
    e.n += std::int64_t(e.bloc);
    e.nb_tampon = 0;
    return e.brut.data() + (std::size_t(e.n - std::int64_t(e.bloc)) & e.masque);
}
// Input samples of silence that bring the low-pass's last working samples out (its half length); 0 without it.
std::size_t retard_filtre(const EntreeFsk& e);
// The samples of a block left unfinished, then `nb` samples of silence, counted in.
void completer_de_silence(EntreeFsk& e, std::int64_t nb);

}  // namespace recepteur::inline fsk
