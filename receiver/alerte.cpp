#include "alerte.h"

#include "standards/alerte.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace recepteur {

namespace {

// Three periods of the tones' difference: each tone's sum holds none of the other one.
constexpr double duree_bloc_s = 3 / (normes::faits_alerte.f_haut - normes::faits_alerte.f_bas);
constexpr double purete_min = 0.7;        // the two tones' share of a block's energy
constexpr double torsion_bloc_db = 14;    // loose, per block; the run's twist is judged after
constexpr double coherence_min = 0.9;     // |sum z(k+1) conj z(k)| over sum |z(k+1)| |z(k)|: a steady tone

constexpr double f_tons[2] = {normes::faits_alerte.f_bas, normes::faits_alerte.f_haut};

double sinc(double x) { return std::abs(x) < 1e-9 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

}  // namespace

DetecteurAlerte::DetecteurAlerte(double fe, int c) : freq_ech(fe), canal(c) {
    longueur = std::max<std::size_t>(8, static_cast<std::size_t>(std::lround(fe * duree_bloc_s)));
    for (int i = 0; i < 2; ++i) pas[i] = std::polar(1.0, -2 * std::numbers::pi * f_tons[i] / fe);
}

void DetecteurAlerte::pousser(const float* x, std::size_t nx, std::vector<Alerte>& sortie) {
    for (std::size_t k = 0; k < nx; ++k) {
        const double v = x[k];
        energie += v * v;
        somme[0] += v * phaseur[0];
        somme[1] += v * phaseur[1];
        phaseur[0] *= pas[0];
        phaseur[1] *= pas[1];
        if (++remplis == longueur) fin_bloc(sortie);
    }
}

void DetecteurAlerte::fin_bloc(std::vector<Alerte>& sortie) {
    const double b = static_cast<double>(longueur);
    const double p0 = 2 * std::norm(somme[0]) / (b * b), p1 = 2 * std::norm(somme[1]) / (b * b);
    const double moyen = energie / b;
    const double p_min = 0.5 * std::pow(10.0, alerte_niveau_min_dbfs / 10);
    const double t = std::pow(10.0, torsion_bloc_db / 10);
    const bool en_tonalite = p0 >= p_min && p1 >= p_min && p0 + p1 >= purete_min * moyen && p0 < t * p1 && p1 < t * p0;

    const std::complex<double> z[2] = {somme[0], somme[1]};
    if (en_tonalite) {
        if (bloc_debut < 0) {
            bloc_debut = blocs;
            n = 0;
            for (int i = 0; i < 2; ++i) {
                premier[i] = z[i];
                tours[i] = 0;
                amplitudes[i] = 0;
            }
            coherence_norme = 0;
        } else {
            for (int i = 0; i < 2; ++i) {
                const std::complex<double> r = z[i] * std::conj(dernier[i]);
                tours[i] += r;
                coherence_norme += std::abs(r);
            }
        }
        for (int i = 0; i < 2; ++i) {
            amplitudes[i] += std::abs(z[i]);
            dernier[i] = z[i];
        }
        ++n;
    } else if (bloc_debut >= 0) {
        clore(z, sortie);
    }
    if (bloc_debut < 0)
        for (int i = 0; i < 2; ++i) avant[i] = z[i];

    // The phasors back on the unit circle, the block emptied.
    for (int i = 0; i < 2; ++i) {
        phaseur[i] /= std::abs(phaseur[i]);
        somme[i] = 0;
    }
    energie = 0;
    remplis = 0;
    ++blocs;
}

void DetecteurAlerte::clore(const std::complex<double> (&apres)[2], std::vector<Alerte>& sortie) {
    const std::int64_t debut = bloc_debut;
    bloc_debut = -1;
    if (n < 3) return;
    const double b = static_cast<double>(longueur);
    const double bloc_s = b / freq_ech;
    // Mean amplitude of each tone's correlation over the inner blocks: the full-block reference for the edges.
    double interieur[2];
    for (int i = 0; i < 2; ++i)
        interieur[i] = (amplitudes[i] - std::abs(premier[i]) - std::abs(dernier[i])) / (n - 2);
    const double reference = interieur[0] + interieur[1];
    if (reference <= 0) return;
    auto part = [&](const std::complex<double> (&z)[2]) {
        return std::clamp((std::abs(z[0]) + std::abs(z[1])) / reference, 0.0, 1.0);
    };
    const double p_avant = part(avant), p_premier = part(premier), p_dernier = part(dernier), p_apres = part(apres);
    const double duree_s = (n - 2 + p_avant + p_premier + p_dernier + p_apres) * bloc_s;

    double tour_norme = 0;
    for (int i = 0; i < 2; ++i) tour_norme += std::abs(tours[i]);
    const bool stable = coherence_norme > 0 && tour_norme >= coherence_min * coherence_norme;

    Alerte a;
    a.canal = canal;
    a.debut_s = (static_cast<double>(debut) + 1 - p_premier - p_avant) * bloc_s;
    a.duree_s = duree_s;
    double ecart_pct[2], niveau[2];
    for (int i = 0; i < 2; ++i) {
        const double df = std::arg(tours[i]) / (2 * std::numbers::pi * bloc_s);
        ecart_pct[i] = 100 * df / f_tons[i];
        // A tone off its nominal frequency loses amplitude in the block's sum: sinc of the turn per block.
        const double amplitude = 2 * interieur[i] / b / std::max(0.1, sinc(df * bloc_s));
        niveau[i] = 20 * std::log10(std::max(amplitude, 1e-10));
        (i == 0 ? a.freq_bas : a.freq_haut) = f_tons[i] + df;
    }
    a.niveau_bas_dbfs = niveau[0];
    a.niveau_haut_dbfs = niveau[1];
    const bool garder = stable && duree_s >= alerte_duree_min_s && duree_s <= alerte_duree_max_s &&
                        std::abs(ecart_pct[0]) <= alerte_ecart_max_pct && std::abs(ecart_pct[1]) <= alerte_ecart_max_pct &&
                        std::abs(niveau[1] - niveau[0]) <= alerte_torsion_max_db &&
                        std::min(niveau[0], niveau[1]) >= alerte_niveau_min_dbfs;
    if (garder) sortie.push_back(a);
}

void DetecteurAlerte::terminer(std::vector<Alerte>& sortie) {
    if (remplis > 0) {
        // The last, partial block counts as a block without tone.
        const std::complex<double> z[2] = {somme[0], somme[1]};
        if (bloc_debut >= 0) clore(z, sortie);
    } else if (bloc_debut >= 0) {
        const std::complex<double> z[2] = {};
        clore(z, sortie);
    }
    remplis = 0;
    energie = 0;
    somme[0] = somme[1] = 0;
}

void lier_alertes(std::vector<Alerte>& alertes, const std::vector<Salve>& salves) {
    for (auto& a : alertes) {
        a.salve = -1;
        const double fin = a.debut_s + a.duree_s;
        for (std::size_t i = 0; i < salves.size(); ++i) {
            const auto& s = salves[i];
            if (s.canal == a.canal && s.debut_s >= fin - 0.005 && s.debut_s <= fin + alerte_suite_max_s) {
                a.salve = static_cast<int>(i);
                break;
            }
        }
    }
}

}  // namespace recepteur
