// A character as a whole: the ten bits of a slot (start bit, eight data bits, stop bit) are matched against every
// phase-continuous tone sequence through the running sums, which follows the signal's phase instead of judging
// each bit alone. A track's model of the bits (bit length, tones as measured, fractional boundaries or bits on
// whole samples) says how each bit turns the phase. The search keeps the best few bytes, which the framing may use
// to repair a character with the check byte; rival hypotheses (ten mark bits, a mark bit before a character)
// are scored the same way.
#pragma once

#include "recepteur/fsk/fsk_sommes.h"
#include "recepteur/trame/trame.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace recepteur::inline fsk {

// Alternatives kept for each character.
constexpr std::size_t nb_variantes = 8;

// How the bits of a track turn the phase, for its bit length and tones as they stand.
struct ModeleBits {
    int k = 0;                // index in tons
    double T = 0;             // samples per bit
    double f_m = 0, f_s = 0;  // tones as measured
    // One bit's phase turn of each tone (taken out), the phase of an offset tone's correlation over one bit
    // (taken out), one bit's step of each table tone's phasor.
    cplx Wm, Ws, cm, cs, pas_m, pas_s;
    // Bits on whole samples (a transmitter that switches tone only at a sample, as DDS ones do): each bit lasts
    // a whole number of samples around T, its boundary rounded. The same turns for bits of n0 .. n0 + 3 samples,
    // made by actualiser only when entier is set.
    bool entier = false;
    int n0 = 0;
    std::array<cplx, 4> Wm_n, Ws_n, cm_n, cs_n;
};

// The nominal model of standard k at rate fs.
ModeleBits modele_nominal(int k, double fs, long fs_int);
// The turns again after T or the tones changed.
void actualiser(ModeleBits& m, double fs, long fs_int);

enum class Hypothese { caractere, marque_puis_caractere, marques };

struct Evaluation {
    double module = 0;
    std::uint8_t valeur = 0;
    std::array<std::pair<double, std::uint8_t>, nb_variantes + 1> meilleurs{};
    std::size_t nb = 0;
    std::size_t voulus = nb_variantes + 1;  // how many of the best are wanted: 1 when only the best matters
    double energie = 0;                     // DC-free energy of the window
    double n = 0;                           // window length in samples
};

// A character taken into a burst.
struct Caractere {
    CaractereRecu recu;
    double debut = 0;   // local position of the start bit
    double module = 0;  // |correlation| of the best sequence
    double energie = 0;
    double n = 0;
    double rho = 0;
};

// What every hypothesis of the slot starting at local position a is scored from: each bit's correlation with
// either tone, turned to its own start, each bit's turn of either tone, the window's DC-free energy and length.
// Read once for the hypotheses weighed at the same place with the same model.
struct Creneau {
    std::array<cplx, 10> zm, zs, wm, ws;
    double energie = 0, n = 0;
};
Creneau lire_creneau(const SommesFsk& s, const ModeleBits& m, double a);

// The slot starting at local position a under hypothesis h. seuls: only these data bytes (a cheap score for
// timing), else all 256. voulus: how many of the best bytes are wanted (1 when only the best module matters).
Evaluation evaluer(const SommesFsk& s, const ModeleBits& m, double a, Hypothese h, const std::uint8_t* seuls = nullptr,
                   std::size_t nb_seuls = 0, std::size_t voulus = nb_variantes + 1);
Evaluation evaluer(const Creneau& c, Hypothese h, const std::uint8_t* seuls = nullptr, std::size_t nb_seuls = 0,
                   std::size_t voulus = nb_variantes + 1);
// Share of the window's energy that the best sequence explains; at most all of it (more is rounding, in a window
// of near silence).
inline double part_expliquee(const Evaluation& e) {
    return e.energie > 0 ? std::min(1.0, 2 * e.module * e.module / (e.n * e.energie)) : 0;
}
// The slot starting at a as k mark bits (1 <= k <= 9), then a character's start bit and the data bits the slot
// still holds: the best k's. Stop bits beyond the first (any number of marks between characters) read so, one
// bit at a time.
Evaluation marques_puis_caractere(const SommesFsk& s, const ModeleBits& m, double a);
Evaluation marques_puis_caractere(const Creneau& c);
// Bits on whole samples: the start near a, in quarter samples, that fits best among these bytes.
double calage_entier(const SommesFsk& s, const ModeleBits& m, double a, const std::uint8_t* seuls,
                     std::size_t nb_seuls);
// Offset of a parabola's top from the middle of three equally spaced values, in steps (within half a step).
double sommet(double m0, double m1, double m2);

}  // namespace recepteur::inline fsk
