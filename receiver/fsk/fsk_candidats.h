// Bursts found by the two tracks (V.23 and Bell 202 search the same samples at once) wait here as candidates
// until no track can still contest them; of two that overlap, the better one (check byte holding, then the
// share of the energy its characters explain) is handed on.
#pragma once

#include "recepteur/salve/salve.h"

#include <vector>

namespace recepteur::inline fsk {

struct Candidat {
    Salve salve;
    double qualite = 0;
    double fin = 0;  // local end
};

// Hands on to `sortie` the candidates that end before `occupee_depuis` (the earliest local start a track still
// works on), or all of them with `tout`; of two that overlap, the better one.
void remettre(std::vector<Candidat>& candidats, double occupee_depuis, bool tout, int canal,
              std::vector<Salve>& sortie);

}  // namespace recepteur::inline fsk
