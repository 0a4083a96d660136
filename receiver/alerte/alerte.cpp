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

// The eight lanes added in floats, by halves.
float somme_voies(const v8& a) {
    using v4 = float __attribute__((vector_size(16)));
    v4 b = __builtin_shufflevector(a, a, 0, 1, 2, 3) + __builtin_shufflevector(a, a, 4, 5, 6, 7);
    b += __builtin_shufflevector(b, b, 2, 3, 0, 1);
    b += __builtin_shufflevector(b, b, 1, 0, 3, 2);
    return b[0];
}

// The lowest level a tone must have in a block (the power of its correlation).
double puissance_min() { return 0.5 * std::pow(10.0, alerte_niveau_min_dbfs / 10); }

// The n samples against the tables c and s: each lane's sum of the products of its place in each eight, over
// the whole eights, in a[0] and a[1]; with `fin` (the tables for the last eight samples, 0 where the lanes took
// them) those samples' products added in and the lanes summed in floats, into r[0] and r[1].
[[gnu::target_clones("avx2", "default")]] void correler_voies(const float* x, std::size_t n, const float* c,
                                                              const float* s, v8 (&a)[2], const float* const* fin,
                                                              float* r) {
    a[0] = a[1] = v8{};
    for (std::size_t k = 0; k + 8 <= n; k += 8) {
        v8 y, t[2];
        charger(y, x + k);
        charger(t[0], c + k);
        charger(t[1], s + k);
        a[0] += y * t[0];
        a[1] += y * t[1];
    }
    if (!fin) return;
    v8 y, t[2];
    charger(y, x + n - 8);
    charger(t[0], fin[0]);
    charger(t[1], fin[1]);
    const v8 b[2] = {a[0] + y * t[0], a[1] + y * t[1]};
    r[0] = somme_voies(b[0]);
    r[1] = somme_voies(b[1]);
}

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
        const std::size_t fin = longueur / 8 * 8;
        for (int j = 0; j < 2; ++j)
            for (std::size_t q = 0; q < 8; ++q) {
                const std::size_t k = longueur - 8 + q;
                table_fin[i][j].push_back(k >= fin ? table[i][j][k] : 0.0f);
            }
    }
    croissance_plancher = std::pow(10.0, croissance_db_s * (static_cast<double>(longueur) / fe) / 10.0);
    bloc.resize(longueur);
    precedent.resize(longueur);
}

// The energy alone first: a block that the tones cannot dominate goes no further, unless a run needs it. The
// floor p is carried by the caller (in a register through a row of blocks).
[[gnu::always_inline]] inline bool DetecteurAlerte::porte_energie(double moyen, double& p) {
    const bool porte = bloc_debut >= 0 || (moyen > marge_porte * p && moyen >= 2 * puissance_min());
    p = std::min(p * croissance_plancher, std::max(moyen, 1e-10));
    ++blocs;
    return porte;
}

[[gnu::always_inline]] inline void DetecteurAlerte::fin_bloc(const float* x, std::vector<Alerte>& sortie,
                                                             double carres) {
    const double moyen = carres / static_cast<double>(longueur);
    if (porte_energie(moyen, plancher)) analyser(x, sortie, moyen, carres);
}

void DetecteurAlerte::fin_bloc(const float* x, std::vector<Alerte>& sortie) {
    fin_bloc(x, sortie, somme_carres(x, longueur));
}

void DetecteurAlerte::pousser(const float* x, std::size_t nx, std::vector<Alerte>& sortie) {
    while (nx > 0) {
        if (remplis == 0 && nx >= blocs_cote_a_cote * longueur) {
            // Whole blocks in place: their energies all at once, then fin_bloc's gate on each with the floor
            // kept at hand (the rest of the work reads none of it).
            double e[blocs_cote_a_cote], moyens[blocs_cote_a_cote];
            sommes_carres_blocs(x, longueur, blocs_cote_a_cote, e);
            for (std::size_t i = 0; i < blocs_cote_a_cote; ++i) moyens[i] = e[i] / static_cast<double>(longueur);
            double p = plancher;
            for (std::size_t i = 0; i < blocs_cote_a_cote; ++i) {
                if (porte_energie(moyens[i], p)) {
                    bloc_avant = i == 0 ? precedent.data() : x - longueur;
                    analyser(x, sortie, moyens[i], e[i]);
                }
                precedent_plein = true;
                x += longueur;
                nx -= longueur;
            }
            plancher = p;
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
    v8 a[2];
    const float *c = table[i][0].data(), *s = table[i][1].data();
    correler_voies(x, longueur, c, s, a, nullptr, nullptr);
    float sommes[2][8];
    std::memcpy(sommes, a, sizeof sommes);
    double r[2] = {};
    for (int j = 0; j < 2; ++j)
        for (float t : sommes[j]) r[j] += t;
    for (std::size_t k = longueur / 8 * 8; k < longueur; ++k) {
        const double y = x[k];
        r[0] += y * c[k];
        r[1] += y * s[k];
    }
    z = {r[0], -r[1]};
}

bool DetecteurAlerte::ton_sous(const float* x, int i, double carres, double p) const {
    // The samples past the lanes' last whole eight into the lanes (0 times the others: all are numbers, their
    // squares' sum being one), then the lanes added in floats.
    v8 a[2];
    float r[2];
    const float* fin[2] = {table_fin[i][0].data(), table_fin[i][1].data()};
    correler_voies(x, longueur, table[i][0].data(), table[i][1].data(), a, fin, r);
    // correler_ton adds the same lanes and those products in double (15 roundings), these in floats (five); the
    // terms' magnitudes add up to sum |x| <= sqrt(b carres) at most (|table| <= 1), the lanes' own roundings and
    // carres' within a few millionths: each part of z within (5 2^-24 + 15 2^-53) sqrt(b carres) of these, under
    // a third of the margin taken.
    const double b = static_cast<double>(longueur);
    const double erreur = 0x1p-20 * std::sqrt(b * carres);
    const double re = std::abs(double(r[0])) + erreur, im = std::abs(double(r[1])) + erreur;
    return 2 * (re * re + im * im) / (b * b) * (1 + 1e-9) < p;
}

void DetecteurAlerte::correler(const float* x, std::complex<double> (&z)[2]) const {
    correler_ton(x, 0, z[0]);
    correler_ton(x, 1, z[1]);
}

void DetecteurAlerte::analyser(const float* x, std::vector<Alerte>& sortie, double moyen, double carres) {
    const double b = static_cast<double>(longueur);
    const double p_min = puissance_min();
    // No run to start when the low tone is surely too weak; its exact power decides the others.
    if (bloc_debut < 0 && std::isfinite(carres) && ton_sous(x, 0, carres, p_min)) return;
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
        // Lane j of the four blocks in one vector, for j in the order somme_carres adds them, then the last
        // samples: the four sums side by side in double.
        using v4d = double __attribute__((vector_size(32)));
        const v8 bas01 = __builtin_shufflevector(a[0], a[1], 0, 8, 1, 9, 4, 12, 5, 13);
        const v8 haut01 = __builtin_shufflevector(a[0], a[1], 2, 10, 3, 11, 6, 14, 7, 15);
        const v8 bas23 = __builtin_shufflevector(a[2], a[3], 0, 8, 1, 9, 4, 12, 5, 13);
        const v8 haut23 = __builtin_shufflevector(a[2], a[3], 2, 10, 3, 11, 6, 14, 7, 15);
        const v8 voies[4] = {__builtin_shufflevector(bas01, bas23, 0, 1, 8, 9, 2, 3, 10, 11),
                             __builtin_shufflevector(haut01, haut23, 0, 1, 8, 9, 2, 3, 10, 11),
                             __builtin_shufflevector(bas01, bas23, 4, 5, 12, 13, 6, 7, 14, 15),
                             __builtin_shufflevector(haut01, haut23, 4, 5, 12, 13, 6, 7, 14, 15)};
        v4d r = {0, 0, 0, 0};
        for (const v8& v : voies) {
            r += v4d{v[0], v[1], v[2], v[3]};
            r += v4d{v[4], v[5], v[6], v[7]};
        }
        for (; k < n; ++k) {
            const v4d y = {x[b * n + k], x[(b + 1) * n + k], x[(b + 2) * n + k], x[(b + 3) * n + k]};
            r += y * y;
        }
        std::memcpy(e + b, &r, sizeof r);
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
