// What a burst's characters say of the signal: its amplitude, power and the share of its energy they explain,
// its signal-to-noise ratio (the median of the characters' own, which a few characters read off time do not pull
// down), the scale that turns a character's correlation loss into a log-likelihood for the repairs of the
// framing, and its RMS level from the running sums.
#pragma once

#include "fsk_caractere.h"
#include "fsk_sommes.h"

#include <vector>

namespace recepteur::fsk {

struct MesureSalve {
    double amplitude = 0, puissance = 0;  // mean over the characters
    double rho = 0;                        // mean share of the energy explained
    double rsb_db = 0;                     // signal over noise in 0 .. fs/2
    double rsb_4k_db = 0;                  // the same noise density over 0 .. 4000 Hz
    double echelle = 0;                    // log-likelihood of a noncoherent sequence decision per unit of |z|
};

// At least one character.
MesureSalve mesurer_salve(const std::vector<Caractere>& cars, double fs);
// RMS level in dBFS over [debut, fin) when the sums still hold it, else from the characters' power.
double niveau_dbfs(const SommesFsk& s, double debut, double fin, double puissance);

}  // namespace recepteur::fsk
