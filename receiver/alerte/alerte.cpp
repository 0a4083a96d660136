#include "recepteur/alerte/alerte.h"

#include "faits/alerte.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace recepteur::inline alerte {

namespace {

// Three periods of the tones' difference: each tone's sum holds none of the other one.
constexpr double duree_bloc_s = 3 / (faits::faits_alerte.f_haut - faits::faits_alerte.f_bas);
constexpr double purete_min = 0.7;      // the two tones' share of a block's energy
constexpr double torsion_bloc_db = 14;  // loose, per block; the run's twist is judged after
constexpr double coherence_min = 0.9;
constexpr double marge_porte = 2.0;  // the tones' 70 % of a block needs it far above the noise floor
constexpr double croissance_db_s =
    10.0;  // how fast the floor may rise     // |sum z(k+1) conj z(k)| over sum |z(k+1)| |z(k)|: a steady tone

constexpr double f_tons[2] = {faits::faits_alerte.f_bas, faits::faits_alerte.f_haut};

// Eight floats side by side: the sums below in eight lanes, each lane's terms in the order a loop over the
// samples takes them.
using v8 = float __attribute__((vector_size(32)));

inline void charger(v8& v, const float* p) { std::memcpy(&v, p, sizeof v); }

double sinc(double x) { return std::abs(x) < 1e-9 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

}  // namespace

DetecteurAlerte::DetecteurAlerte(double fe, int c) : freq_ech(fe), canal(c) {
    longueur = std::max<std::size_t>(8, static_cast<std::size_t>(std::lround(fe * duree_bloc_s)));
    for (int i = 0; i < 2; ++i) {
        const double w = 2 * std::numbers::pi * f_tons[i] / fe;
        for (int j = 0; j < 2; ++j) table[i][j].resize(longueur);
        for (std::size_t k = 0; k < longueur; ++k) {
            table[i][0][k] = static_cast<float>(std::cos(w * static_cast<double>(k)));
            table[i][1][k] = static_cast<float>(std::sin(w * static_cast<double>(k)));
        }
        rotation[i] = std::polar(1.0, -w * static_cast<double>(longueur));
    }
    croissance_plancher = std::pow(10.0, croissance_db_s * (static_cast<double>(longueur) / fe) / 10.0);
    bloc.resize(longueur);
    precedent.resize(longueur);
}

void DetecteurAlerte::pousser(const float* x, std::size_t nx, std::vector<Alerte>& sortie) {
    while (nx > 0) {
        if (remplis == 0 && nx >= blocs_cote_a_cote * longueur) {
            // Whole blocks in place: their energies all at once.
            double e[blocs_cote_a_cote];
            sommes_carres_blocs(x, longueur, blocs_cote_a_cote, e);
            for (std::size_t i = 0; i < blocs_cote_a_cote; ++i) {
                bloc_avant = i == 0 ? precedent.data() : x - longueur;
                fin_bloc(x, sortie, e[i]);
                precedent_plein = true;
                x += longueur;
                nx -= longueur;
            }
            bloc_avant = precedent.data();
            std::memcpy(precedent.data(), x - longueur, longueur * sizeof(float));
            continue;
        }
        const std::size_t k = std::min(nx, longueur - remplis);
        std::memcpy(bloc.data() + remplis, x, k * sizeof(float));
        remplis += k;
        x += k;
        nx -= k;
        if (remplis == longueur) {
            bloc_avant = precedent.data();
            fin_bloc(bloc.data(), sortie);
            std::swap(bloc, precedent);
            precedent_plein = true;
            remplis = 0;
        }
    }
}

// Each tone's correlation over one block, with independent accumulators so that the loop needs no reassociation
// to run on vectors.
void DetecteurAlerte::correler_ton(const float* x, int i, std::complex<double>& z) const {
    v8 a[2] = {};
    const float *c = table[i][0].data(), *s = table[i][1].data();
    std::size_t k = 0;
    for (; k + 8 <= longueur; k += 8) {
        v8 y, t[2];
        charger(y, x + k);
        charger(t[0], c + k);
        charger(t[1], s + k);
        a[0] += y * t[0];
        a[1] += y * t[1];
    }
    float sommes[2][8];
    std::memcpy(sommes, a, sizeof sommes);
    double r[2] = {};
    for (int j = 0; j < 2; ++j)
        for (float t : sommes[j]) r[j] += t;
    for (; k < longueur; ++k) {
        const double y = x[k];
        r[0] += y * c[k];
        r[1] += y * s[k];
    }
    z = {r[0], -r[1]};
}

void DetecteurAlerte::correler(const float* x, std::complex<double> (&z)[2]) const {
    correler_ton(x, 0, z[0]);
    correler_ton(x, 1, z[1]);
}

void DetecteurAlerte::fin_bloc(const float* x, std::vector<Alerte>& sortie) {
    fin_bloc(x, sortie, somme_carres(x, longueur));
}

void DetecteurAlerte::fin_bloc(const float* x, std::vector<Alerte>& sortie, double carres) {
    const double b = static_cast<double>(longueur);
    // The energy alone first: a block that the tones cannot dominate goes no further, unless a run needs it.
    const double moyen = carres / b;
    const double p_min = 0.5 * std::pow(10.0, alerte_niveau_min_dbfs / 10);
    const bool porte = bloc_debut >= 0 || (moyen > marge_porte * plancher && moyen >= 2 * p_min);
    plancher = std::min(plancher * croissance_plancher, std::max(moyen, 1e-10));
    ++blocs;
    if (!porte) return;

    std::complex<double> z[2];
    correler_ton(x, 0, z[0]);
    const double p0 = 2 * std::norm(z[0]) / (b * b);
    if (bloc_debut < 0 && p0 < p_min) return;  // no run to start: the high tone cannot make one
    correler_ton(x, 1, z[1]);
    const double p1 = 2 * std::norm(z[1]) / (b * b);
    const double t = std::pow(10.0, torsion_bloc_db / 10);
    const bool en_tonalite = p0 >= p_min && p1 >= p_min && p0 + p1 >= purete_min * moyen && p0 < t * p1 && p1 < t * p0;

    if (en_tonalite) {
        if (bloc_debut < 0) {
            bloc_debut = blocs - 1;
            n = 0;
            if (precedent_plein)
                correler(bloc_avant, avant);
            else
                avant[0] = avant[1] = 0;
            for (int i = 0; i < 2; ++i) {
                premier[i] = z[i];
                tours[i] = 0;
                amplitudes[i] = 0;
            }
            coherence_norme = 0;
        } else {
            for (int i = 0; i < 2; ++i) {
                const std::complex<double> r = rotation[i] * z[i] * std::conj(dernier[i]);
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
}

void DetecteurAlerte::clore(const std::complex<double> (&apres)[2], std::vector<Alerte>& sortie) {
    const std::int64_t debut = bloc_debut;
    bloc_debut = -1;
    if (n < 3) return;
    const double b = static_cast<double>(longueur);
    const double bloc_s = b / freq_ech;
    // Mean amplitude of each tone's correlation over the inner blocks: the full-block reference for the edges.
    double interieur[2];
    for (int i = 0; i < 2; ++i) interieur[i] = (amplitudes[i] - std::abs(premier[i]) - std::abs(dernier[i])) / (n - 2);
    const double reference = interieur[0] + interieur[1];
    if (reference <= 0) return;
    auto part = [&](const std::complex<double>(&z)[2]) {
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
                        std::abs(ecart_pct[0]) <= alerte_ecart_max_pct &&
                        std::abs(ecart_pct[1]) <= alerte_ecart_max_pct &&
                        std::abs(niveau[1] - niveau[0]) <= alerte_torsion_max_db &&
                        std::min(niveau[0], niveau[1]) >= alerte_niveau_min_dbfs;
    if (garder) sortie.push_back(a);
}

void DetecteurAlerte::terminer(std::vector<Alerte>& sortie) {
    if (bloc_debut >= 0) {
        // The last, partial block counts as a block without tone.
        std::fill(bloc.begin() + static_cast<std::ptrdiff_t>(remplis), bloc.end(), 0.0f);
        std::complex<double> z[2];
        correler(bloc.data(), z);
        clore(z, sortie);
    }
    remplis = 0;
}

[[gnu::target_clones("avx2", "default")]] double somme_carres(const float* x, std::size_t n) {
    v8 a{};
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        v8 y;
        charger(y, x + k);
        a += y * y;
    }
    float sommes[8];
    std::memcpy(sommes, &a, sizeof sommes);
    double e = 0;
    for (float t : sommes) e += t;
    for (; k < n; ++k) e += double(x[k]) * x[k];
    return e;
}

[[gnu::target_clones("avx2", "default")]] void sommes_carres_blocs(const float* x, std::size_t n, std::size_t nb,
                                                                   double* e) {
    constexpr std::size_t cote = 4;  // blocks side by side, so that their sums do not wait for each other
    std::size_t b = 0;
    for (; b + cote <= nb; b += cote) {
        v8 a[cote] = {};
        std::size_t k = 0;
        for (; k + 8 <= n; k += 8)
            for (std::size_t l = 0; l < cote; ++l) {
                v8 y;
                charger(y, x + (b + l) * n + k);
                a[l] += y * y;
            }
        float sommes[cote][8];
        std::memcpy(sommes, a, sizeof sommes);
        double r[cote] = {};
        for (int j = 0; j < 8; ++j)
            for (std::size_t l = 0; l < cote; ++l) r[l] += sommes[l][j];
        for (; k < n; ++k)
            for (std::size_t l = 0; l < cote; ++l) {
                const float y = x[(b + l) * n + k];
                r[l] += double(y) * y;
            }
        for (std::size_t l = 0; l < cote; ++l) e[b + l] = r[l];
    }
    for (; b < nb; ++b) e[b] = somme_carres(x + b * n, n);
}

const Alerte* alerte_de_salve(const std::vector<Alerte>& alertes, int salve) {
    for (const auto& a : alertes)
        if (salve >= 0 && a.salve == salve) return &a;
    return nullptr;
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

}  // namespace recepteur::inline alerte
