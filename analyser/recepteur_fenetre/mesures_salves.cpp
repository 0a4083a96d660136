#include "analyser/recepteur_fenetre/mesures_salves.h"

#include "analyser/recepteur_fenetre/extrait.h"

#include <algorithm>
#include <cmath>

namespace fenetre_recepteur {

namespace {

constexpr double marge_s = 0.1;

// A CSV field, quoted when it must be.
std::string champ(const std::string& v) {
    if (v.find_first_of(",\"\n") == std::string::npos) return v;
    std::string q = "\"";
    for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

std::optional<recepteur::Mesures> mesurer_salve(const std::string& chemin, int freq_ech, const recepteur::Salve& s,
                                                const recepteur::Alerte* alerte) {
    if (chemin.empty() || freq_ech <= 0) return std::nullopt;
    // From the alert's start, where one announced it: the acknowledgement digit lies between.
    const double debut = std::max(0.0, std::min(s.debut_s, alerte ? alerte->debut_s : s.debut_s) - marge_s);
    const auto premiere = static_cast<std::int64_t>(std::floor(debut * freq_ech));
    const auto trames = static_cast<std::int64_t>(std::ceil((s.debut_s + s.duree_s + marge_s - debut) * freq_ech));
    Extrait e;
    if (!lire_extrait(chemin, premiere, trames, e) || s.canal >= e.canaux) return std::nullopt;
    const auto voie = e.voie(s.canal);
    const auto signal = recepteur::mesurer_signal(s, voie, freq_ech, double(premiere) / freq_ech, alerte);
    return recepteur::juger(s, signal, alerte, {});
}

std::string csv_avec_mesures(const std::string& csv, const std::vector<std::optional<recepteur::Mesures>>& mesures) {
    std::string sortie;
    std::size_t debut = 0, ligne = 0;
    while (debut < csv.size()) {
        std::size_t fin = csv.find('\n', debut);
        if (fin == std::string::npos) fin = csv.size();
        sortie.append(csv, debut, fin - debut);
        const auto cellules = ligne == 0 ? recepteur::entetes_colonnes_mesures()
                              : ligne - 1 < mesures.size() ? recepteur::cellules_mesures(mesures[ligne - 1])
                                                           : recepteur::cellules_mesures(std::nullopt);
        for (const auto& c : cellules) sortie += ',' + champ(c);
        sortie += '\n';
        debut = fin + 1;
        ++ligne;
    }
    return sortie;
}

}  // namespace fenetre_recepteur
