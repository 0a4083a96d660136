#include "recepteur/dtmf/dtmf.h"

#include "faits/formes_dtmf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <numbers>

namespace recepteur::inline dtmf {

namespace {

using Complexe = std::complex<double>;
using Tons = std::array<Complexe, 8>;

constexpr double duree_pas_s = 0.0065;
constexpr double marge_porte = 2.0;       // a hop goes on when its energy is 3 dB above the floor
constexpr double croissance_db_s = 10.0;  // how fast the floor may rise
constexpr double rapport_groupe = 6.31;   // strongest tone of a group over the next one (power), 8 dB
// Twist accepted (power), its limits included: row over column 8 dB, column over row 4 dB (ITU-T Q.24, not
// checked), each with 0.5 dB for the spread of the tones' estimated powers.
constexpr double torsion_ligne = 7.08;    // 8.5 dB
constexpr double torsion_colonne = 2.82;  // 4.5 dB
constexpr double marge_torsion = 1.58;    // a window may exceed the twist by 2 dB: the run is judged exactly
constexpr double part_min = 0.5;          // the two tones' share of the window's power
constexpr double ton_min = 2e-6;          // mean square of the two tones, about -54 dBFS
constexpr double ecart_max = 0.021;       // frequency error of a tone (8 % off lands 2.2 % from other tones)
constexpr int fenetres_min = 4;           // windows of a digit: tones of 32 ms and more pass, 28 ms and less never
constexpr int pause_min = 5;         // windows between two digits: pauses of 28 ms and more pass, 26 ms and less never
constexpr double cadence_max = 1.5;  // a digit's start after the one before, over the median of those
constexpr double cadence_stricte = 1.25;      // the same, both ways, for digits with no start digit: a sender's
                                              // steady period, not a person's dialling
constexpr double creux = 0.1;                 // a hop under this share of the digit's median is an interruption
constexpr double silence_fin_s = 0.5;         // a group ends after this long without a digit,
constexpr double silence_apres_fin_s = 0.25;  // or this long after the end digit of a string opened by a start digit
constexpr std::size_t symboles_max = 64;      // a longer run of digits is cut into groups: memory stays bounded
constexpr std::size_t energies_max = 512;     // hops of one digit kept for the interruption check

bool est_debut(char c) { return c == 'A' || c == 'B' || c == 'D'; }
bool est_fin(char c) { return c == 'C' || c == '#'; }

double sinc(double x) { return std::abs(x) < 1e-9 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// Hops whose sums are taken side by side, one per lane: each lane adds its hop's samples in their order, so
// that every sum is the one a hop alone gives.
constexpr std::size_t hops_cote_a_cote = 8;

}  // namespace

void tourner_phases(std::array<std::complex<double>, 8>& phase, const std::array<std::complex<double>, 8>& avance) {
    const __m128d deux = _mm_set1_pd(2.0), quatre = _mm_set1_pd(4.0), signe = _mm_set1_pd(-0.0);
    for (std::size_t q = 0; q < 8; q += 2) {
        const __m128d a = _mm_set_pd(phase[q + 1].real(), phase[q].real());
        const __m128d b = _mm_set_pd(phase[q + 1].imag(), phase[q].imag());
        const __m128d c = _mm_set_pd(avance[q + 1].real(), avance[q].real());
        const __m128d d = _mm_set_pd(avance[q + 1].imag(), avance[q].imag());
        // The product, as std::complex forms it.
        const __m128d re = _mm_sub_pd(_mm_mul_pd(a, c), _mm_mul_pd(b, d));
        const __m128d im = _mm_add_pd(_mm_mul_pd(a, d), _mm_mul_pd(b, c));
        // Its modulus: the rounded root corrected by its residual, computed exactly (Borges, "An improved
        // algorithm for hypot(a, b)", 2019), as glibc's hypot does.
        const __m128d fx = _mm_andnot_pd(signe, re), fy = _mm_andnot_pd(signe, im);
        const __m128d ax = _mm_max_pd(fx, fy), ay = _mm_min_pd(fx, fy);
        const __m128d h = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(ax, ax), _mm_mul_pd(ay, ay)));
        const __m128d d1 = _mm_sub_pd(h, ay);  // when h <= 2 ay
        const __m128d t1a = _mm_mul_pd(ax, _mm_sub_pd(_mm_mul_pd(deux, d1), ax));
        const __m128d t2a = _mm_mul_pd(_mm_sub_pd(d1, _mm_mul_pd(deux, _mm_sub_pd(ax, ay))), d1);
        const __m128d d2 = _mm_sub_pd(h, ax);  // otherwise
        const __m128d t1b = _mm_mul_pd(_mm_mul_pd(deux, d2), _mm_sub_pd(ax, _mm_mul_pd(deux, ay)));
        const __m128d t2b = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(quatre, d2), ay), ay), _mm_mul_pd(d2, d2));
        const __m128d cas = _mm_cmple_pd(h, _mm_mul_pd(deux, ay));
        const __m128d t1 = _mm_or_pd(_mm_and_pd(cas, t1a), _mm_andnot_pd(cas, t1b));
        const __m128d t2 = _mm_or_pd(_mm_and_pd(cas, t2a), _mm_andnot_pd(cas, t2b));
        const __m128d m = _mm_sub_pd(h, _mm_div_pd(_mm_add_pd(t1, t2), _mm_mul_pd(deux, h)));
        double r[2], i[2];
        _mm_storeu_pd(r, _mm_div_pd(re, m));
        _mm_storeu_pd(i, _mm_div_pd(im, m));
        phase[q] = {r[0], i[0]};
        phase[q + 1] = {r[1], i[1]};
    }
}

namespace {

// n samples, those that are no number (infinities and NaN: the exponent all ones) made silence.
void nettoyer(float* d, const float* x, std::size_t n) {
    typedef std::uint32_t V4u __attribute__((vector_size(16)));
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        V4u b;
        std::memcpy(&b, x + k, sizeof b);
        const V4u non_nombre = (b & 0x7F800000u) == 0x7F800000u;
        b &= ~non_nombre;
        std::memcpy(d + k, &b, sizeof b);
    }
    for (; k < n; ++k) {
        std::uint32_t b;
        std::memcpy(&b, x + k, sizeof b);
        if ((b & 0x7F800000u) == 0x7F800000u) b = 0;
        std::memcpy(d + k, &b, sizeof b);
    }
}

// The sum and the sum of squares of each of `hops_cote_a_cote` hops of `pas` samples in a row, a sample that
// is no number already made silence.
[[gnu::target_clones("avx2", "default")]] void sommes_hops(const float* x, std::size_t pas, double* sommes,
                                                           double* carres) {
    using V4 = double __attribute__((vector_size(32)));
    V4 s0 = {}, s1 = {}, c0 = {}, c1 = {};
    for (std::size_t k = 0; k < pas; ++k) {
        double v[hops_cote_a_cote];
        for (std::size_t h = 0; h < hops_cote_a_cote; ++h) v[h] = x[h * pas + k];
        const V4 a = {v[0], v[1], v[2], v[3]}, b = {v[4], v[5], v[6], v[7]};
        s0 += a;
        s1 += b;
        c0 += a * a;
        c1 += b * b;
    }
    for (std::size_t h = 0; h < 4; ++h) {
        sommes[h] = s0[h];
        sommes[h + 4] = s1[h];
        carres[h] = c0[h];
        carres[h + 4] = c1[h];
    }
}

std::size_t longueur_colonne(std::size_t nb) { return (nb + 4) / 4 * 4; }

// The triangle over the hop x and the R - 1 samples before it (`queue`): sample m from the inputs m R .. m R +
// 2R - 2 of the two in a row, its weights from the newest back, each summed in the order one alone takes. Sixteen
// or four samples side by side, from the inputs laid out by their place in the R (`colonnes`: R rows of `ligne`,
// nb + 1 and more); `depart`: where each weight's inputs start there.
[[gnu::target_clones("avx2", "default")]] void trianguler(const float* queue, const float* x, std::size_t r,
                                                          const double* poids, std::size_t nb_poids, float* sortie,
                                                          std::size_t nb, double* colonnes, std::size_t ligne,
                                                          const std::size_t* depart) {
    using V4 = double __attribute__((vector_size(32)));
    const std::size_t longueur = nb * r + r - 1;
    // Input m R + i in colonnes[i][m]; four rows at a time, so that each store is one the loads below read whole.
    // Two places i, i + 1 at once where there are two: each of the four rows gives both in one load.
    using V4f = float __attribute__((vector_size(16)));
    using V8f = float __attribute__((vector_size(32)));
    for (std::size_t i = 0; i < r; ++i) {
        const bool paire = i + 1 < r;
        double* c = colonnes + i * ligne;
        double* d = c + ligne;
        c[0] = i + 1 < r ? queue[i] : x[i + 1 - r];
        if (paire) d[0] = i + 2 < r ? queue[i + 1] : x[i + 2 - r];
        auto entree = [&](std::size_t m) { return double(x[m * r + i + 1 - r]); };  // m >= 1
        std::size_t m = 1;
        if (paire)
            for (; m + 4 <= nb + 1 && (m + 3) * r + i + 1 < longueur; m += 4) {
                float q[8];
                for (std::size_t l = 0; l < 4; ++l)
                    std::memcpy(q + 2 * l, x + (m + l) * r + i + 1 - r, 2 * sizeof(float));
                V8f v;
                std::memcpy(&v, q, sizeof v);
                const V4f a = __builtin_shufflevector(v, v, 0, 2, 4, 6), b = __builtin_shufflevector(v, v, 1, 3, 5, 7);
                const V4 da = __builtin_convertvector(a, V4), db = __builtin_convertvector(b, V4);
                std::memcpy(c + m, &da, sizeof da);
                std::memcpy(d + m, &db, sizeof db);
            }
        const std::size_t debut = m;
        for (; m + 4 <= nb + 1 && (m + 3) * r + i < longueur; m += 4) {
            const V4 v = {entree(m), entree(m + 1), entree(m + 2), entree(m + 3)};
            std::memcpy(c + m, &v, sizeof v);
        }
        for (; m <= nb && m * r + i < longueur; ++m) c[m] = entree(m);
        if (!paire) continue;
        ++i;
        for (m = debut; m <= nb && m * r + i < longueur; ++m) d[m] = entree(m);
    }
    std::size_t m = 0;
    // Sixteen samples, so that each addition need not wait for the last; then four.
    for (; m + 16 <= nb; m += 16) {
        V4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
        for (std::size_t k = 0; k < nb_poids; ++k) {
            const double* c = colonnes + depart[k] + m;
            V4 v0, v1, v2, v3;
            std::memcpy(&v0, c, sizeof v0);
            std::memcpy(&v1, c + 4, sizeof v1);
            std::memcpy(&v2, c + 8, sizeof v2);
            std::memcpy(&v3, c + 12, sizeof v3);
            s0 += poids[k] * v0;
            s1 += poids[k] * v1;
            s2 += poids[k] * v2;
            s3 += poids[k] * v3;
        }
        for (std::size_t l = 0; l < 4; ++l) {
            sortie[m + l] = static_cast<float>(s0[l]);
            sortie[m + 4 + l] = static_cast<float>(s1[l]);
            sortie[m + 8 + l] = static_cast<float>(s2[l]);
            sortie[m + 12 + l] = static_cast<float>(s3[l]);
        }
    }
    for (; m + 4 <= nb; m += 4) {
        V4 s = {0, 0, 0, 0};
        for (std::size_t k = 0; k < nb_poids; ++k) {
            V4 v;
            std::memcpy(&v, colonnes + depart[k] + m, sizeof v);
            s += poids[k] * v;
        }
        for (std::size_t l = 0; l < 4; ++l) sortie[m + l] = static_cast<float>(s[l]);
    }
    for (; m < nb; ++m) {
        double s = 0;
        for (std::size_t k = 0; k < nb_poids; ++k) s += poids[k] * colonnes[depart[k] + m];
        sortie[m] = static_cast<float>(s);
    }
}

// The eight frequencies' DFT of n samples less their mean, referred to the first, in floats; and the sum of
// the samples' magnitudes (for the rounding's bound).
[[gnu::target_clones("avx2", "default")]] void spectre_flottant(const float* x, std::size_t n, float moyenne,
                                                                const float* tc, const float* ts, float* re, float* im,
                                                                float* somme_abs) {
    typedef float v8 __attribute__((vector_size(32)));
    v8 c0 = {}, c1 = {}, s0 = {}, s1 = {};
    float a0 = 0, a1 = 0;
    std::size_t m = 0;
    for (; m + 2 <= n; m += 2) {
        const float v0 = x[m] - moyenne, v1 = x[m + 1] - moyenne;
        v8 t;
        std::memcpy(&t, tc + 8 * m, sizeof t);
        c0 += v0 * t;
        std::memcpy(&t, ts + 8 * m, sizeof t);
        s0 += v0 * t;
        std::memcpy(&t, tc + 8 * m + 8, sizeof t);
        c1 += v1 * t;
        std::memcpy(&t, ts + 8 * m + 8, sizeof t);
        s1 += v1 * t;
        a0 += std::fabs(v0);
        a1 += std::fabs(v1);
    }
    for (; m < n; ++m) {
        const float v0 = x[m] - moyenne;
        v8 t;
        std::memcpy(&t, tc + 8 * m, sizeof t);
        c0 += v0 * t;
        std::memcpy(&t, ts + 8 * m, sizeof t);
        s0 += v0 * t;
        a0 += std::fabs(v0);
    }
    const v8 c = c0 + c1, sn = s0 + s1;
    for (int k = 0; k < 8; ++k) {
        re[k] = c[k];
        im[k] = -sn[k];
    }
    *somme_abs = a0 + a1;
}

}  // namespace

DetecteurDtmf::DetecteurDtmf(double fe, int c) : freq_ech(fe), canal(c) {
    facteur = std::max(1, static_cast<int>(fe / 8000));
    const double fr = fe / facteur;
    pas_reduit = static_cast<std::size_t>(std::max(8L, std::lround(fr * duree_pas_s)));
    pas = pas_reduit * static_cast<std::size_t>(facteur);
    // Two boxcars of R samples in a row: a triangle of 2R - 1 weights, summing to 1.
    for (int k = 0; k < 2 * facteur - 1; ++k)
        poids.push_back(double(std::min(k + 1, 2 * facteur - 1 - k)) / (double(facteur) * facteur));
    for (int k = 0; k < 8; ++k) {
        const double f = formes_dtmf::frequences[k];
        const double w = 2 * std::numbers::pi * f / fr;
        coef[k] = 2 * std::cos(w);
        retard[k] = std::polar(1.0, -w);
        avance[k] = std::polar(1.0, -w * double(pas_reduit));
        phase[k] = 1;
        const double boite =
            std::sin(std::numbers::pi * f * facteur / fe) / (facteur * std::sin(std::numbers::pi * f / fe));
        gain[k] = boite * boite;
        fin_bloc[k] = std::polar(1.0 / gain[k], -w * double(pas_reduit - 1));
        inverse_gain2[k] = 1 / (gain[k] * gain[k]) * (1 + 0x1p-50);
    }
    croissance_plancher = std::pow(10.0, croissance_db_s * (double(pas) / fe) / 10.0);
    for (std::size_t m = 0; m < pas_reduit; ++m)
        for (int k = 0; k < 8; ++k) {
            const double a = 2 * std::numbers::pi * formes_dtmf::frequences[k] / fr * double(m);
            table_cos.push_back(static_cast<float>(std::cos(a)));
            table_sin.push_back(static_cast<float>(std::sin(a)));
        }
    bloc.resize(pas);
    bloc_precedent.resize(pas);
    // Rows for the hops that go at once, brought down in one run.
    const std::size_t ligne = longueur_colonne(hops_cote_a_cote * pas_reduit), r = static_cast<std::size_t>(facteur);
    colonnes.resize(r * ligne);
    // Each weight's inputs: its place in the R, in the row after for the older half.
    for (std::size_t k = 0; k < poids.size(); ++k) {
        const std::size_t t = 2 * r - 2 - k;
        departs.push_back(t < r ? t * ligne : (t - r) * ligne + 1);
    }
    reduit.resize(pas_reduit);
    reduit_precedent.resize(pas_reduit);
}

// `hops` hops in a row from x brought down into `sortie` (R > 1): sample m is the triangle ending at their sample
// (m + 1) R - 1, which stands for the time m R (the triangle's centre); `avant` is the hop before them. Each
// sample is the one its hop alone gives: the same inputs, weights and order.
void DetecteurDtmf::reduire(const float* avant, const float* x, float* sortie, std::size_t hops) {
    const std::size_t r = static_cast<std::size_t>(facteur);
    trianguler(avant + pas - (r - 1), x, r, poids.data(), poids.size(), sortie, hops * pas_reduit, colonnes.data(),
               colonnes.size() / r, departs.data());
}

DetecteurDtmf::Spectre DetecteurDtmf::spectre(const float* x, double moyenne) const {
    Spectre s;
    float somme_abs = 0;
    const auto m = static_cast<float>(moyenne);
    spectre_flottant(x, pas_reduit, m, table_cos.data(), table_sin.data(), s.re.data(), s.im.data(), &somme_abs);
    // Each product and sum off by a unit of the float's last place at most, on n terms; the mean and the table
    // rounded once; four times that.
    constexpr double u = 0x1p-24;
    const double n = double(pas_reduit);
    s.erreur = 4 * u * ((n + 8) * double(somme_abs) + n * std::abs(double(m)) + n * std::abs(moyenne - double(m)) / u);
    return s;
}

bool DetecteurDtmf::peut_sonner(const Spectre& a, const Spectre& b, double energie) const {
    // First a looser bound with neither root nor division, which most windows of noise stay under.
    double q[8], somme = 0;
    for (int k = 0; k < 8; ++k) {
        const double ar = a.re[k], ai = a.im[k], br = b.re[k], bi = b.im[k];
        const double cr = avance[k].real(), ci = avance[k].imag();
        const double wr = ar + (cr * br - ci * bi), wi = ai + (cr * bi + ci * br);
        // Below: w as std::complex forms it, within a few units of the last place of the terms.
        const double e = a.erreur + b.erreur + 0x1p-50 * (std::abs(ar) + std::abs(ai) + std::abs(br) + std::abs(bi));
        // (|w| + e)^2 <= max(|w|^2, (e / d)^2) (1 + d)^2 for any d > 0: here d = 2^-10.
        q[k] = std::max(wr * wr + wi * wi, e * e * 0x1p20) * ((1 + 0x1p-10) * (1 + 0x1p-10)) * inverse_gain2[k];
        somme += q[k];
    }
    // Spectra past the floats' range (huge samples) go to the finer bound, whose complex products mend them.
    if (!std::isfinite(somme)) return peut_sonner_fin(a, b, energie);
    {
        const double n = 2.0 * double(pas_reduit);
        // Past the roundings of the bound below: its 1 + 1e-9 twice, each square, product and quotient.
        const double ton =
            2 * (std::max({q[0], q[1], q[2], q[3]}) + std::max({q[4], q[5], q[6], q[7]})) / (n * n) * (1 + 1e-8);
        if (!(ton >= ton_min && ton >= part_min * energie)) return false;
    }
    return peut_sonner_fin(a, b, energie);
}

bool DetecteurDtmf::peut_sonner_fin(const Spectre& a, const Spectre& b, double energie) const {
    // Each tone's power over the window at most: the two hops' values added, the second turned by a hop.
    double p[8];
    for (int k = 0; k < 8; ++k) {
        const Complexe w = Complexe(a.re[k], a.im[k]) + avance[k] * Complexe(b.re[k], b.im[k]);
        const double borne = (std::sqrt(std::norm(w)) + a.erreur + b.erreur) * (1 + 1e-9);
        p[k] = borne * borne / (gain[k] * gain[k]);
    }
    const double n = 2.0 * double(pas_reduit);
    const double ton = 2 * (*std::max_element(p, p + 4) + *std::max_element(p + 4, p + 8)) / (n * n) * (1 + 1e-9);
    // classer's thresholds on the two tones.
    return ton >= ton_min && ton >= part_min * energie;
}

void DetecteurDtmf::phase_pour(std::int64_t j) {
    if (phase_bloc == j) return;
    if (phase_bloc == j - 1) tourner_phases(phase, avance);
    phase_bloc = j;
}

// Where a hop ends alone: the measures, the gate and the floor, and a quiet hop's whole work.
// The gate of a hop whose energy less its mean's is er, the floor p carried by the caller (in a register through
// a row of hops). The hop goes on to analyser_ where it opens the gate or where the hops around it need it.
[[gnu::always_inline]] inline bool DetecteurDtmf::porte_energie(double er, double& p) {
    ++blocs;
    const bool porte = er > marge_porte * p && er > 0.5 * ton_min;
    p = std::min(p * croissance_plancher, std::max(er, 1e-10));
    return porte;
}

[[gnu::always_inline]] inline void DetecteurDtmf::fin_bloc_(const float* x, const float* rd, const float* rp,
                                                            std::vector<Salve>& sortie, double somme, double carres) {
    // The energy below 4000 Hz or more, where the tones are: the gate and the tones' share use it. Not brought
    // down (R = 1), the hop's own; otherwise that is taken only where a run or a group wants it.
    const double moyenne = somme / double(pas_reduit);
    const double er = std::max(0.0, carres / double(pas_reduit) - moyenne * moyenne);
    const bool porte = porte_energie(er, plancher);
    if (porte || porte_precedente || course.classe || fenetre_debut >= 0)
        analyser_(x, rd, rp, sortie, moyenne, er, porte);
    else
        calme_(moyenne, er);
}

void DetecteurDtmf::calme_(double moyenne, double er) {
    spectre_precedent_fait = calcule_precedent = z_differe = false;
    energie_precedente = facteur == 1 ? er : -1;
    energie_reduite_precedente = er;
    moyenne_precedente = moyenne;
    if (!z_nul) {
        z_precedent = Tons{};
        z_nul = true;
    }
    classe_precedente = 0;
}

void DetecteurDtmf::pousser(const float* x, std::size_t n, std::vector<Salve>& sortie) {
    while (n > 0) {
        if (remplis == 0 && n >= pas) {
            // Whole hops in place: their sums (of the hops brought down, R > 1) all at once, each lane in the
            // order of a hop alone; the lanes past the hops there read what stands and are not used.
            const std::size_t nh = std::min(hops_cote_a_cote, n / pas);
            double sommes[hops_cote_a_cote], carres[hops_cote_a_cote];
            const float* hops = x;
            auto avant = [&](std::size_t h) { return h == 0 ? bloc_precedent.data() : hops + (h - 1) * pas; };
            auto sommer = [&] {
                if (facteur == 1) {
                    sommes_hops(hops, pas, sommes, carres);
                } else {
                    reduits.resize(hops_cote_a_cote * pas_reduit);
                    reduire(bloc_precedent.data(), hops, reduits.data(), nh);
                    sommes_hops(reduits.data(), pas_reduit, sommes, carres);
                }
            };
            // Read where they are when every sum is a number: a sample that is none (an infinity or NaN) makes
            // its hop's sums none, through the triangle's weights (all above 0) too. Otherwise, or when the
            // lanes would read past the samples given, the hops are cleaned first.
            bool en_place = nh == hops_cote_a_cote;
            if (en_place) {
                sommer();
                for (std::size_t h = 0; h < nh; ++h)
                    en_place = en_place && std::isfinite(sommes[h]) && std::isfinite(carres[h]);
            }
            if (!en_place) {
                propres.resize(hops_cote_a_cote * pas);
                nettoyer(propres.data(), x, nh * pas);
                hops = propres.data();
                sommer();
            }
            // fin_bloc_ on each, its measures taken first, the floor kept at hand (the rest of the work reads
            // none of it) and a quiet hop's state written only where the next hop's work reads it.
            double moyennes[hops_cote_a_cote], energies[hops_cote_a_cote];
            for (std::size_t h = 0; h < nh; ++h) {
                moyennes[h] = sommes[h] / double(pas_reduit);
                energies[h] = std::max(0.0, carres[h] / double(pas_reduit) - moyennes[h] * moyennes[h]);
            }
            double p = plancher;
            std::size_t calme = nh;  // a quiet hop whose state is still to be written, nh when none
            for (std::size_t h = 0; h < nh; ++h) {
                const double er = energies[h];
                const bool porte = porte_energie(er, p);
                if (porte || porte_precedente || course.classe || fenetre_debut >= 0) {
                    if (calme < nh) calme_(moyennes[calme], energies[calme]);
                    calme = nh;
                    precedent = avant(h);
                    const float* ce_hop = hops + h * pas;
                    if (facteur == 1)
                        analyser_(ce_hop, ce_hop, precedent, sortie, moyennes[h], er, porte);
                    else
                        analyser_(ce_hop, reduits.data() + h * pas_reduit,
                                  h == 0 ? reduit_precedent.data() : reduits.data() + (h - 1) * pas_reduit, sortie,
                                  moyennes[h], er, porte);
                } else {
                    calme = h;
                }
                x += pas;
                n -= pas;
            }
            if (calme < nh) calme_(moyennes[calme], energies[calme]);
            plancher = p;
            std::copy_n(hops + (nh - 1) * pas, pas, bloc_precedent.begin());
            if (facteur > 1) std::copy_n(reduits.data() + (nh - 1) * pas_reduit, pas_reduit, reduit_precedent.begin());
            continue;
        }
        std::size_t k = std::min(n, pas - remplis);
        // A sample that is no number counts as silence.
        std::transform(x, x + k, bloc.begin() + static_cast<std::ptrdiff_t>(remplis),
                       [](float v) { return std::isfinite(v) ? v : 0.0f; });
        remplis += k;
        x += k;
        n -= k;
        if (remplis == pas) {
            precedent = bloc_precedent.data();
            const float* r = bloc.data();
            if (facteur > 1) {
                reduire(precedent, bloc.data(), reduit.data(), 1);
                r = reduit.data();
            }
            double somme = 0, carres = 0;
            for (std::size_t m = 0; m < pas_reduit; ++m) {
                somme += r[m];
                carres += double(r[m]) * r[m];
            }
            fin_bloc_(bloc.data(), r, facteur == 1 ? precedent : reduit_precedent.data(), sortie, somme, carres);
            std::swap(bloc, bloc_precedent);
            if (facteur > 1) std::swap(reduit, reduit_precedent);
            remplis = 0;
        }
    }
}

// The DFT of one hop (its mean taken off) at the eight frequencies, referred to the file's first sample.
Tons DetecteurDtmf::goertzel(const float* x, double moyenne, const Tons& reference) const {
    using V4 = double __attribute__((vector_size(32)));
    const V4 c_bas = {coef[0], coef[1], coef[2], coef[3]}, c_haut = {coef[4], coef[5], coef[6], coef[7]};
    V4 a1 = {}, a2 = {}, b1 = {}, b2 = {};
    for (std::size_t k = 0; k < pas_reduit; ++k) {
        const double y = double(x[k]) - moyenne;
        const V4 a0 = y + c_bas * a1 - a2, b0 = y + c_haut * b1 - b2;
        a2 = a1;
        a1 = a0;
        b2 = b1;
        b1 = b0;
    }
    const double s1[8] = {a1[0], a1[1], a1[2], a1[3], b1[0], b1[1], b1[2], b1[3]};
    const double s2[8] = {a2[0], a2[1], a2[2], a2[3], b2[0], b2[1], b2[2], b2[3]};
    Tons z;
    for (int k = 0; k < 8; ++k) z[k] = reference[k] * fin_bloc[k] * (s1[k] - retard[k] * s2[k]);
    return z;
}

// One window (two hops, their DFTs added): a digit, '?' for a DTMF-like pair out of twist, or 0.
char DetecteurDtmf::classer(const Tons& z, double energie, int& ligne, int& colonne) const {
    double p[8];
    for (int k = 0; k < 8; ++k) p[k] = std::norm(z[k]);
    ligne = static_cast<int>(std::max_element(p, p + 4) - p);
    colonne = static_cast<int>(std::max_element(p + 4, p + 8) - p);
    for (int k = 0; k < 4; ++k)
        if (k != ligne && p[ligne] < rapport_groupe * p[k]) return 0;
    for (int k = 4; k < 8; ++k)
        if (k != colonne && p[colonne] < rapport_groupe * p[k]) return 0;
    // A tone of amplitude a over n samples gives |z| = a n / 2, a mean square of a^2 / 2 = 2 |z|^2 / n^2.
    const double n = 2.0 * double(pas_reduit);
    const double ton = 2 * (p[ligne] + p[colonne]) / (n * n);
    if (ton < ton_min || ton < part_min * energie) return 0;
    if (p[ligne] > marge_torsion * torsion_ligne * p[colonne] ||
        p[colonne] > marge_torsion * torsion_colonne * p[ligne])
        return '?';
    return formes_dtmf::touches[ligne * 4 + colonne - 4];
}

double DetecteurDtmf::energie_hop(const float* x) const {
    double somme = 0, carres = 0;
    for (std::size_t k = 0; k < pas; ++k) {
        somme += x[k];
        carres += double(x[k]) * x[k];
    }
    const double moyenne = somme / double(pas);
    return std::max(0.0, carres / double(pas) - moyenne * moyenne);
}

void DetecteurDtmf::analyser_(const float* x, const float* rd, const float* rp, std::vector<Salve>& sortie,
                              double moyenne, double er, bool porte) {
    const std::int64_t j = blocs - 1;
    double e = facteur == 1 ? er : -1;
    auto energie = [&] {
        if (e < 0) e = energie_hop(x);
        return e;
    };
    z_nul = false;

    // The window of this hop and the one before, when either is loud enough; the one before analysed late if
    // it was not. Outside a run, a window whose short spectrum shows no digit goes no further.
    char classe = 0;
    Tons z{};
    const bool calcule = porte || porte_precedente;
    bool differe = false;
    if (calcule) {
        Spectre s;
        if (!course.classe && j > 0) {
            if (!spectre_precedent_fait) spectre_precedent = spectre(rp, moyenne_precedente);
            s = spectre(rd, moyenne);
            differe = !peut_sonner(spectre_precedent, s, 0.5 * (er + energie_reduite_precedente));
        }
        spectre_precedent = s;
        spectre_precedent_fait = !course.classe && j > 0;
        if (!differe) {
            if (z_differe) {
                phase_pour(j - 1);
                z_precedent = goertzel(rp, moyenne_precedente, phase);
            }
            phase_pour(j);
            z = goertzel(rd, moyenne, phase);
            if (!calcule_precedent && j > 0) {
                Tons avant;
                for (int k = 0; k < 8; ++k) avant[k] = phase[k] * std::conj(avance[k]);
                z_precedent = goertzel(rp, moyenne_precedente, avant);
            }
            if (j > 0) {
                Tons fenetre;
                for (int k = 0; k < 8; ++k) fenetre[k] = z[k] + z_precedent[k];
                int ligne = 0, colonne = 0;
                classe = classer(fenetre, 0.5 * (er + energie_reduite_precedente), ligne, colonne);
                suivre(j, classe, ligne, colonne, z, energie());
            }
        }
    } else {
        spectre_precedent_fait = false;
        if (course.classe) suivre(j, 0, 0, 0, z, energie());
    }
    if (fenetre_debut >= 0 && !classe && !classe_precedente && !course.classe && bruits.size() < 512) {
        if (energie_precedente < 0) energie_precedente = energie_hop(precedent);
        bruits.push_back(static_cast<float>(energie_precedente));  // a quiet hop between digits
    }

    porte_precedente = porte;
    calcule_precedent = calcule;
    z_differe = differe;
    energie_precedente = e;
    energie_reduite_precedente = er;
    moyenne_precedente = moyenne;
    z_precedent = z;
    classe_precedente = classe;

    const double silence = double(j - derniere_activite) * double(pas) / freq_ech;
    // A group opened by a start digit may end sooner after its end digit; digits ended by # (the form without a
    // start digit, and dialling's codes) wait the whole silence.
    const bool apres_fin = !symboles.empty() && est_debut(symboles.front()) && est_fin(symboles.back()) &&
                           derniere_activite == fin_dernier_chiffre;
    if (!course.classe && fenetre_debut >= 0 &&
        (silence > silence_fin_s || (apres_fin && silence > silence_apres_fin_s) || symboles.size() >= symboles_max))
        clore(sortie);
}

// Window w (hops w-1 and w) is of this class: the run goes on, ends or begins.
void DetecteurDtmf::suivre(std::int64_t w, char classe, int ligne, int colonne, const Tons& z, double energie) {
    CourseDtmf& c = course;
    if (c.classe && classe == c.classe) {
        c.absences = 0;
        ++c.fenetres;
        c.derniere = w;
    } else if (c.classe) {
        ++c.absences;
        if (classe || c.absences >= 2) clore_course();
    }
    if (!c.classe && classe) {
        c = CourseDtmf{};
        c.classe = classe;
        c.ligne = ligne;
        c.colonne = colonne;
        c.premiere = c.derniere = w;
        c.fenetres = 1;
        c.energies_ton.push_back(std::norm(z_precedent[ligne]) + std::norm(z_precedent[colonne]));
    }
    if (!c.classe) return;
    if (c.energies_ton.size() < energies_max) c.energies_ton.push_back(std::norm(z[c.ligne]) + std::norm(z[c.colonne]));
    if (c.absences == 0) {
        c.rotation_ligne += z[c.ligne] * std::conj(z_precedent[c.ligne]);
        c.rotation_colonne += z[c.colonne] * std::conj(z_precedent[c.colonne]);
        c.puissance_ligne += std::norm(z[c.ligne] + z_precedent[c.ligne]);
        c.puissance_colonne += std::norm(z[c.colonne] + z_precedent[c.colonne]);
        if (c.fenetres > 1) {
            c.somme_energie += energie;
            ++c.n_energie;
        }
    }
}

// The run is over: a clean digit joins the group; anything else DTMF-like marks it.
void DetecteurDtmf::clore_course() {
    CourseDtmf& c = course;
    const char classe = c.classe;
    c.classe = 0;
    if (c.fenetres < 2) return;  // a lone window: too short to be anything
    if (fenetre_debut < 0) fenetre_debut = c.premiere;
    derniere_activite = c.derniere;
    bool net = classe != '?' && c.fenetres >= fenetres_min;
    if (net) {
        // Each tone's frequency from the phase it turned per hop; the twist with the window's loss at that
        // offset taken back.
        const double duree_fenetre = 2.0 * double(pas) / freq_ech;
        double ecart[2];
        const std::complex<double> rotation[2] = {c.rotation_ligne, c.rotation_colonne};
        const int ton[2] = {c.ligne, c.colonne};
        double puissance[2] = {c.puissance_ligne, c.puissance_colonne};
        for (int i = 0; i < 2; ++i) {
            ecart[i] = std::arg(rotation[i]) * freq_ech / (2 * std::numbers::pi * double(pas));  // one hop apart
            const double perte = sinc(ecart[i] * duree_fenetre);
            puissance[i] /= std::max(perte * perte, 1e-3);
            if (std::abs(ecart[i]) > ecart_max * formes_dtmf::frequences[ton[i]]) net = false;
        }
        if (puissance[0] > torsion_ligne * puissance[1] || puissance[1] > torsion_colonne * puissance[0]) net = false;
        // An interruption inside the tone (a pause too short to part two digits).
        const std::size_t n = std::min(c.energies_ton.size(), std::size_t(c.derniere - c.premiere + 2));
        if (n > 2) {
            std::vector<double> interieur(c.energies_ton.begin() + 1,
                                          c.energies_ton.begin() + static_cast<std::ptrdiff_t>(n - 1));
            std::vector<double> tri = interieur;
            std::nth_element(tri.begin(), tri.begin() + static_cast<std::ptrdiff_t>(tri.size() / 2), tri.end());
            const double mediane = tri[tri.size() / 2];
            for (double v : interieur)
                if (v < creux * mediane) net = false;
        }
        if (dernier_chiffre && c.premiere - fin_dernier_chiffre - 1 < pause_min) net = false;
    }
    if (!net) {
        ++anomalies;
        return;
    }
    symboles += classe;
    if (debuts.size() < symboles_max) debuts.push_back(c.premiere);
    ++chiffres_lus;
    dernier_chiffre = classe;
    fin_dernier_chiffre = c.derniere;
    somme_ton += c.somme_energie;
    n_ton += c.n_energie;
}

bool DetecteurDtmf::cadence_reguliere(double bas, double haut) const {
    if (debuts.size() < 3) return true;
    std::vector<std::int64_t> ecarts;
    for (std::size_t k = 1; k < debuts.size(); ++k) ecarts.push_back(debuts[k] - debuts[k - 1]);
    std::vector<std::int64_t> tri = ecarts;
    const auto milieu = tri.begin() + static_cast<std::ptrdiff_t>((tri.size() - 1) / 2);  // the lower median
    std::nth_element(tri.begin(), milieu, tri.end());
    const double mediane = double(*milieu);
    return std::all_of(ecarts.begin(), ecarts.end(),
                       [&](std::int64_t e) { return double(e) >= bas * mediane && double(e) <= haut * mediane; });
}

void DetecteurDtmf::clore(std::vector<Salve>& sortie) {
    // The start digit is the first A, B or D; the end digit the first C or # after it.
    std::size_t d = 0;
    while (d < symboles.size() && !est_debut(symboles[d])) ++d;
    Salve s;
    s.norme = Modulation::dtmf;
    s.canal = canal;
    std::string reste = d < symboles.size() ? symboles.substr(d + 1) : symboles;
    s.chiffre_debut = d < symboles.size() ? symboles[d] : 0;
    auto f = std::find_if(reste.begin(), reste.end(), est_fin);
    if (f != reste.end()) s.chiffre_fin = *f;
    s.chiffres.assign(reste.begin(), f);
    // Correct: exactly one known form, every digit read cleanly, at the sender's cadence.
    s.controle_ok = anomalies == 0 && formes_dtmf::forme_de(symboles) != nullptr && cadence_reguliere(0, cadence_max);
    const double duree_pas = double(pas) / freq_ech;
    s.debut_s = double(fenetre_debut - 1) * duree_pas;
    s.duree_s = double(fin_dernier_chiffre + 1 - (fenetre_debut - 1)) * duree_pas;
    const double ton = n_ton ? somme_ton / n_ton : 0;
    // The median of the quiet hops: some of them hold the edge of a tone.
    double bruit = 0;
    if (!bruits.empty()) {
        std::nth_element(bruits.begin(), bruits.begin() + static_cast<std::ptrdiff_t>(bruits.size() / 2), bruits.end());
        bruit = bruits[bruits.size() / 2];
    }
    s.niveau_dbfs = 10 * std::log10(std::max(2 * ton, 1e-12));
    const double rapport = std::max(ton - bruit, 1e-12) / std::max(bruit, ton * 1e-10 + 1e-30);
    s.rsb_db = std::clamp(10 * std::log10(rapport), -20.0, 99.0);
    // Dialling is no caller ID: a burst has a start digit and something after it, or is digits ended by #
    // (the form without a start digit) at a sender's steady cadence.
    const bool sans_debut =
        !s.chiffre_debut && s.chiffre_fin == '#' && !s.chiffres.empty() &&
        std::all_of(s.chiffres.begin(), s.chiffres.end(), [](char x) { return x >= '0' && x <= '9'; }) &&
        cadence_reguliere(1 / cadence_stricte, cadence_stricte);
    if ((s.chiffre_debut && symboles.size() >= d + 2) || sans_debut) sortie.push_back(std::move(s));

    symboles.clear();
    debuts.clear();
    anomalies = 0;
    fenetre_debut = derniere_activite = fin_dernier_chiffre = -1;
    dernier_chiffre = 0;
    somme_ton = 0;
    n_ton = 0;
    bruits.clear();
}

void DetecteurDtmf::terminer(std::vector<Salve>& sortie) {
    if (course.classe) clore_course();
    if (fenetre_debut >= 0) clore(sortie);
    classe_precedente = 0;
}

}  // namespace recepteur::inline dtmf
