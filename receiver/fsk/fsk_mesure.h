// What a burst's characters say of the signal: its amplitude, power and the share of its energy they explain,
// its signal-to-noise ratio (the median of the characters' own, which a few characters read off time do not pull
// down), the scale that turns a character's correlation loss into a log-likelihood for the repairs of the
// framing, and its RMS level from the running sums.
#pragma once

#include "recepteur/fsk/fsk_caractere.h"
#include "recepteur/fsk/fsk_sommes.h"

#include <vector>

namespace recepteur::inline fsk {

struct MesureSalve {
    double amplitude = 0, puissance = 0;  // mean over the characters
    double rho = 0;                       // mean share of the energy explained
    double rsb_db = 0;                    // signal over noise in the recording's band, white noise assumed
    double rsb_4k_db = 0;                 // the same noise density over 0 .. 4000 Hz
    double echelle = 0;                   // log-likelihood of a noncoherent sequence decision per unit of |z|
};

// At least one character; bande_bruit: the noise bandwidth of the working samples, bande_fichier: the recording's
// half rate (Hz).
MesureSalve mesurer_salve(const std::vector<Caractere>& cars, double bande_bruit, double bande_fichier);
// Signal over noise power in the mark run [debut, fin) of a track whose mark tone is measured (m.f_m): over each
// eight bits, the least-squares fit of a sine at that tone (and the DC) to the samples, its power against the
// residual's. No timing enters a steady tone, so this holds up to high ratios, which the characters' fit (blurred
// by their timing and by each tone's image) cannot tell apart beyond about 20 dB. NaN when the run is too short.
double rapport_marque(const SommesFsk& s, const ModeleBits& m, double debut, double fin);
// The reported ratio in dB over the recording's band, from a ratio over the working samples.
double rsb_fichier_db(const SommesFsk& s, double rapport);

// RMS level in dBFS over [debut, fin) when the sums still hold it, else from the characters' power.
double niveau_dbfs(const SommesFsk& s, double debut, double fin, double puissance);

}  // namespace recepteur::inline fsk
