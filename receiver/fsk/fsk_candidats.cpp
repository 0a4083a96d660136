#include "recepteur/fsk/fsk_candidats.h"

#include <algorithm>

namespace recepteur::inline fsk {

void remettre(std::vector<Candidat>& candidats, double occupee_depuis, bool tout, int canal,
              std::vector<Salve>& sortie) {
    std::sort(candidats.begin(), candidats.end(),
              [](const Candidat& a, const Candidat& b) { return a.salve.debut_s < b.salve.debut_s; });
    for (std::size_t i = 0; i < candidats.size(); ++i)
        for (std::size_t j = i + 1; j < candidats.size(); ++j) {
            const Salve& a = candidats[i].salve;
            const Salve& b = candidats[j].salve;
            if (b.debut_s < a.debut_s + a.duree_s && candidats[i].qualite >= 0 && candidats[j].qualite >= 0) {
                if (candidats[i].qualite >= candidats[j].qualite)
                    candidats[j].qualite = -1;
                else
                    candidats[i].qualite = -1;
            }
        }
    std::vector<Candidat> reste;
    for (auto& c : candidats) {
        if (c.qualite < 0) continue;
        if (!tout && occupee_depuis < c.fin) {
            reste.push_back(std::move(c));
            continue;
        }
        c.salve.canal = canal;
        sortie.push_back(std::move(c.salve));
    }
    candidats = std::move(reste);
}

}  // namespace recepteur::inline fsk
