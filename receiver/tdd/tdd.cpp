#include "recepteur/tdd/tdd.h"

#include "recepteur/alerte/alerte.h"

#include "faits/tdd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace recepteur::inline tdd {

namespace {

constexpr double duree_fenetre_s = 0.02;
// The tones over the noise in their two bins: to go on with a burst, and to start one (noise alone seldom gets
// there, so no stray character from the noise before a burst joins it).
constexpr double rapport_bins = 1.5, rapport_bins_debut = 6.0;
constexpr double part_min = 0.3;         // the two tones' share of the window's energy (a half of each at an edge: 0.5)
constexpr double niveau_min_dbfs = -50;  // peak of the tone
constexpr double chute_max = 0.125;      // the tones' power may fall 9 dB below its running level
constexpr double suivi_niveau_s = 0.05;  // time constant of that level
constexpr double silence_fin_s = 0.3;    // a burst ends after this long without carrier
constexpr std::size_t codes_max = 512;   // a longer run is cut: memory stays bounded
constexpr double confiance_min_seul = 0.5;  // a lone character's mean margin, below which it is not told
constexpr std::int64_t recalcul = 1 << 16;
constexpr double duree_bloc_s = 0.008;
constexpr double marge_porte = 1.4;  // a block this far above the noise floor goes on
constexpr double marge_tons = 4.0;   // or whose tones are this far above their own floor
constexpr double croissance_db_s =
    10.0;  // how fast the floor may rise // the running sums rebuilt from the window this often

using v8 = float __attribute__((vector_size(32)));
using v4 = float __attribute__((vector_size(16)));
using v8i = std::int32_t __attribute__((vector_size(32)));
constexpr v8i sans_signe = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff,
                            0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};  // |y|: y's sign bits cleared

// The sum of a vector's lanes, by halves.
[[gnu::always_inline]] inline float somme_voies(const float (&b)[8]) {
    return ((b[0] + b[4]) + (b[1] + b[5])) + ((b[2] + b[6]) + (b[3] + b[7]));
}

// x[8 c + k] into lane c of t[k], for c, k < 8: by pairs of lanes, then of pairs, then of halves.
[[gnu::always_inline]] inline void transposer_8x8(const v8 (&r)[8], v8 (&t)[8]) {
    v8 u[8], w[8];
    for (int i = 0; i < 8; i += 2) {
        u[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        u[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4)
        for (int j = 0; j < 2; ++j) {
            w[i + 2 * j] = __builtin_shufflevector(u[i + j], u[i + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            w[i + 2 * j + 1] = __builtin_shufflevector(u[i + j], u[i + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int k = 0; k < 4; ++k) {
        t[k] = __builtin_shufflevector(w[k], w[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        t[k + 4] = __builtin_shufflevector(w[k], w[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Whether some piece i in p + 1 .. h - 1 may hold the carrier by the bound (a + e)^2 <= 2 a^2 + 2 e^2 of its
// window's (mesurer_morceaux_reguliers' arrays), on every piece at once.
[[gnu::target_clones("avx2", "default")]] bool peut_etre_porteuse(
    const double* __restrict re0, const double* __restrict im0, const double* __restrict re1,
    const double* __restrict im1, const double* __restrict a, const double* __restrict cumul_a,
    const double* __restrict cumul_q, std::size_t p, std::size_t h, double seuil_b2, double seuil_b2_parts) {
    int oui = 0;
    for (std::size_t i = p + 1; i < h; ++i) {
        const std::size_t avant = i - p - 1;
        const double s0r = re0[i] - re0[avant], s0i = im0[i] - im0[avant];
        const double s1r = re1[i] - re1[avant], s1i = im1[i] - im1[avant];
        const double e = a[i] + a[i - p] + 1e-4 * (cumul_a[i] - cumul_a[avant]) + 1e-12;
        const double parts = seuil_b2_parts * (cumul_q[i - 1] - cumul_q[i - p]);
        const double seuil = parts > seuil_b2 ? parts : seuil_b2;
        oui |= 2 * (s0r * s0r + s0i * s0i + s1r * s1r + s1i * s1i) + 4 * e * e >= seuil;
    }
    return oui != 0;
}

// mesurer_morceaux_reguliers for a block of eight pieces and windows of at least eight: the pieces' running sums
// (s: tones re, im of each, |y| of each piece, running |y|, running y * y, each from piece i0) made by steps within
// the eight, and the bound (a + e)^2 <= 2 a^2 + 2 e^2 of the eight windows ending in them at once: the windows
// that may hold the carrier by it, one bit each.
using v8d = double __attribute__((vector_size(64)));
[[gnu::target_clones("avx512f", "avx2", "default")]] unsigned huit_fenetres(
    const float* r, std::size_t pas, const double (&ph)[2][2], int facteur, double* const (&s)[7], std::size_t i0,
    std::size_t p, double seuil_b2, double seuil_b2_parts) {
    const v8d zero{};
    v8d x[6];
    for (std::size_t j = 0; j < 6; ++j) {
        v8 y;
        std::memcpy(&y, r + j * pas, sizeof y);
        x[j] = __builtin_convertvector(y, v8d);
    }
    v8d d[6];
    for (std::size_t t = 0; t < 2; ++t) {
        d[2 * t] = x[2 * t] * ph[t][0] - x[2 * t + 1] * ph[t][1];
        d[2 * t + 1] = x[2 * t] * ph[t][1] + x[2 * t + 1] * ph[t][0];
    }
    const v8d a = facteur == 1 ? x[4] : x[4] / double(facteur);
    std::memcpy(s[4] + i0, &a, sizeof a);
    d[4] = a;
    d[5] = facteur == 1 ? x[5] : zero;
    // The running sums: lane l gets the pieces up to l, then what came before.
    v8d c[6];
    double* const cumuls[6] = {s[0], s[1], s[2], s[3], s[5], s[6]};
    for (std::size_t j = 0; j < 6; ++j) {
        v8d u = d[j];
        u += __builtin_shufflevector(zero, u, 0, 8, 9, 10, 11, 12, 13, 14);
        u += __builtin_shufflevector(zero, u, 0, 1, 8, 9, 10, 11, 12, 13);
        u += __builtin_shufflevector(zero, u, 0, 1, 2, 3, 8, 9, 10, 11);
        c[j] = u + cumuls[j][i0 - 1];
        std::memcpy(cumuls[j] + i0, &c[j], sizeof c[j]);
    }
    // The windows ending in pieces i0 + l: their sums from piece i0 + l - p on.
    const std::size_t k = i0 - p - 1;
    v8d avant[6], a_debut, q_debut;
    for (std::size_t j = 0; j < 6; ++j) std::memcpy(&avant[j], cumuls[j] + k, sizeof avant[j]);
    std::memcpy(&a_debut, s[4] + i0 - p, sizeof a_debut);
    std::memcpy(&q_debut, s[6] + i0 - p, sizeof q_debut);
    const v8d s0r = c[0] - avant[0], s0i = c[1] - avant[1], s1r = c[2] - avant[2], s1i = c[3] - avant[3];
    const v8d e = a + a_debut + 1e-4 * (c[4] - avant[4]) + 1e-12;
    // cumul_q[i - 1]: the lane before; the first lane's from before the block.
    const v8d q_fin = __builtin_shufflevector(zero + s[6][i0 - 1], c[5], 0, 8, 9, 10, 11, 12, 13, 14);
    const v8d parts = seuil_b2_parts * (q_fin - q_debut);
    const v8d seuil = parts > seuil_b2 ? parts : zero + seuil_b2;
    const v8d un = zero + 1.0;
    const v8d oui = 2 * (s0r * s0r + s0i * s0i + s1r * s1r + s1i * s1i) + 4 * e * e >= seuil ? un : zero;
    // Mostly none: told by the lanes' largest first.
    v8d m = oui;
    m = m > __builtin_shufflevector(m, m, 4, 5, 6, 7, 0, 1, 2, 3) ? m : __builtin_shufflevector(m, m, 4, 5, 6, 7, 0, 1, 2, 3);
    m = m > __builtin_shufflevector(m, m, 2, 3, 0, 1, 6, 7, 4, 5) ? m : __builtin_shufflevector(m, m, 2, 3, 0, 1, 6, 7, 4, 5);
    if (m[0] == 0 && m[1] == 0) return 0;
    unsigned bits = 0;
    for (int l = 0; l < 8; ++l)
        if (oui[l] != 0) bits |= 1u << l;
    return bits;
}

// A float sum's error against the exact one, per sample of the sum of |x| (eight lanes, then their sum; twice the
// bound).
double erreur_float(std::size_t n) { return (static_cast<double>(n) / 8 + 8) * 2.4e-7; }

constexpr std::size_t anneau_morceaux = 64;  // a power of two

// The sums of x[i] times both tones' phasors w[4 i ..] (cos, sin of one, then of the other), each lane in the
// samples' order as one complex sum per tone would take them.
using v4d = double __attribute__((vector_size(32)));
struct Sommes4 {
    double v[4];
};
[[gnu::target_clones("avx2", "default")]] Sommes4 produits_phaseurs(const float* x, const double* w, std::size_t n) {
    v4d z{};
    for (std::size_t i = 0; i < n; ++i) {
        v4d p;
        std::memcpy(&p, w + 4 * i, sizeof p);
        z += double(x[i]) * p;
    }
    Sommes4 s;
    std::memcpy(s.v, &z, sizeof s.v);
    return s;
}

}  // namespace

[[gnu::target_clones("avx2", "default")]] SommesBloc sommes_bloc(const float* x, const float* const (&tb)[4],
                                                                 const float* const (&tm)[4], std::size_t n,
                                                                 std::size_t m, float* r, std::size_t pas,
                                                                 bool carres_morceaux) {
    v8 a[6] = {};
    for (std::size_t debut = 0; debut < n; debut += m, ++r) {
        const std::size_t fin = std::min(n, debut + m);
        v8 p[6] = {};
        std::size_t k = debut;
        for (; k + 8 <= fin; k += 8) {
            v8 y, c0, c1, c2, c3, d0, d1, d2, d3;
            std::memcpy(&y, x + k, sizeof y);
            std::memcpy(&c0, tb[0] + k, sizeof y);
            std::memcpy(&c1, tb[1] + k, sizeof y);
            std::memcpy(&c2, tb[2] + k, sizeof y);
            std::memcpy(&c3, tb[3] + k, sizeof y);
            std::memcpy(&d0, tm[0] + k, sizeof y);
            std::memcpy(&d1, tm[1] + k, sizeof y);
            std::memcpy(&d2, tm[2] + k, sizeof y);
            std::memcpy(&d3, tm[3] + k, sizeof y);
            const v8 abs = reinterpret_cast<v8>(reinterpret_cast<v8i>(y) & sans_signe), carre = y * y;
            a[0] += y * c0;
            a[1] += y * c1;
            a[2] += y * c2;
            a[3] += y * c3;
            p[0] += y * d0;
            p[1] += y * d1;
            p[2] += y * d2;
            p[3] += y * d3;
            a[4] += abs;
            p[4] += abs;
            a[5] += carre;
            if (carres_morceaux) p[5] += carre;
        }
        float b[6][8];
        std::memcpy(b, p, sizeof b);
        for (std::size_t j = 0; j < 6; ++j) r[j * pas] = somme_voies(b[j]);
        for (; k < fin; ++k) {
            const float y = x[k];
            for (std::size_t j = 0; j < 4; ++j) r[j * pas] += y * tm[j][k];
            r[4 * pas] += std::abs(y);
            if (carres_morceaux) r[5 * pas] += y * y;
        }
    }
    float b[6][8];
    std::memcpy(b, a, sizeof b);
    SommesBloc s;
    for (int j = 0; j < 4; ++j) s.produits[j] = somme_voies(b[j]);
    s.abs = somme_voies(b[4]);
    // somme_carres' order: the lanes one after the other, then the last samples, in double.
    s.carres = 0;
    for (float v : b[5]) s.carres += v;
    for (std::size_t k = n / 8 * 8; k < n; ++k) {
        const float y = x[k];
        for (int j = 0; j < 4; ++j) s.produits[j] += y * tb[j][k];
        s.abs += std::abs(y);
        s.carres += double(y) * y;
    }
    return s;
}

// sommes_bloc for pieces of 8 samples (m = 8) and blocks of whole groups of 64 whose tables are the pieces'
// (tb = table_morceaux), 64 samples at a time: the 8 pieces side by side in the lanes, over the samples
// transposed, with tables transposed the same way (tt[j][64 g + 8 r + c]: piece c's sample r). The block's
// products and |x| are the sums of the pieces' lanes; its squares are summed over the samples as they lie.
[[gnu::target_clones("avx2", "default")]] SommesBloc sommes_bloc_par_8(const float* x, const float* const (&tt)[4],
                                                                       std::size_t n, float* r, std::size_t pas) {
    v8 bloc[5] = {}, carres{};
    for (std::size_t g = 0; g + 64 <= n; g += 64, r += 8) {
        v8 lignes[8], xt[8];
        std::memcpy(lignes, x + g, sizeof lignes);
        for (const v8& y : lignes) carres += y * y;
        transposer_8x8(lignes, xt);
        v8 a[6] = {};
        for (std::size_t k = 0; k < 8; ++k) {
            v8 c0, c1, c2, c3;
            const v8 y = xt[k];
            std::memcpy(&c0, tt[0] + g + 8 * k, sizeof y);
            std::memcpy(&c1, tt[1] + g + 8 * k, sizeof y);
            std::memcpy(&c2, tt[2] + g + 8 * k, sizeof y);
            std::memcpy(&c3, tt[3] + g + 8 * k, sizeof y);
            a[0] += y * c0;
            a[1] += y * c1;
            a[2] += y * c2;
            a[3] += y * c3;
            a[4] += reinterpret_cast<v8>(reinterpret_cast<v8i>(y) & sans_signe);
            a[5] += y * y;
        }
        for (int j = 0; j < 5; ++j) bloc[j] += a[j];
        for (std::size_t j = 0; j < 6; ++j) std::memcpy(r + j * pas, &a[j], sizeof a[j]);
    }
    SommesBloc s;
    float b[6][8];
    std::memcpy(b, bloc, sizeof bloc);
    std::memcpy(b[5], &carres, sizeof carres);
    for (int j = 0; j < 4; ++j) s.produits[j] = somme_voies(b[j]);
    s.abs = somme_voies(b[4]);
    s.carres = 0;
    for (float v : b[5]) s.carres += v;
    return s;
}

namespace {

using v16 = float __attribute__((vector_size(64)));
using v16i = std::int32_t __attribute__((vector_size(64)));
constexpr v16i sans_signe16 = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff,
                               0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff,
                               0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};  // |y|: y's sign bits cleared

// transposer_8x8 on each half of the vectors (two blocks side by side).
[[gnu::always_inline]] inline void transposer_deux_8x8(const v16 (&r)[8], v16 (&t)[8]) {
    v16 u[8], w[8];
    for (int i = 0; i < 8; i += 2) {
        u[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        u[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    }
    for (int i = 0; i < 8; i += 4)
        for (int j = 0; j < 2; ++j) {
            w[i + 2 * j] =
                __builtin_shufflevector(u[i + j], u[i + j + 2], 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
            w[i + 2 * j + 1] =
                __builtin_shufflevector(u[i + j], u[i + j + 2], 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
        }
    for (int k = 0; k < 4; ++k) {
        t[k] = __builtin_shufflevector(w[k], w[k + 4], 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
        t[k + 4] = __builtin_shufflevector(w[k], w[k + 4], 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
    }
}

// somme_voies of four vectors at once, each by the same halves.
[[gnu::always_inline]] inline v4 sommes_voies_4(const v8& a, const v8& b, const v8& c, const v8& d) {
    const auto moities = [](const v8& v) -> v4 {
        return __builtin_shufflevector(v, v, 0, 1, 2, 3) + __builtin_shufflevector(v, v, 4, 5, 6, 7);
    };
    const auto paires = [](v4 p, v4 q) -> v4 {
        return __builtin_shufflevector(p, q, 0, 2, 4, 6) + __builtin_shufflevector(p, q, 1, 3, 5, 7);
    };
    return paires(paires(moities(a), moities(b)), paires(moities(c), moities(d)));
}

}  // namespace

// sommes_bloc_par_8 of two blocks of 64 one after the other, side by side in the lanes.
[[gnu::target_clones("avx512f", "avx2", "default")]] void sommes_deux_blocs_par_8(const float* x,
                                                                                const float* const (&tt)[4],
                                                                                float* r, std::size_t pas,
                                                                                SommesBloc* s) {
    v16 lignes[8], xt[8];
    for (std::size_t i = 0; i < 8; ++i) {
        v8 l0, l1;
        std::memcpy(&l0, x + 8 * i, sizeof l0);
        std::memcpy(&l1, x + 64 + 8 * i, sizeof l1);
        lignes[i] = __builtin_shufflevector(l0, l1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    v16 carres{};
    for (const v16& y : lignes) carres += y * y;
    transposer_deux_8x8(lignes, xt);
    v16 a[6] = {};
    for (std::size_t k = 0; k < 8; ++k) {
        const v16 y = xt[k];
        v16 c[4];
        for (std::size_t j = 0; j < 4; ++j) {
            v8 t;
            std::memcpy(&t, tt[j] + 8 * k, sizeof t);
            c[j] = __builtin_shufflevector(t, t, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
        }
        a[0] += y * c[0];
        a[1] += y * c[1];
        a[2] += y * c[2];
        a[3] += y * c[3];
        a[4] += reinterpret_cast<v16>(reinterpret_cast<v16i>(y) & sans_signe16);
        a[5] += y * y;
    }
    for (std::size_t j = 0; j < 6; ++j) std::memcpy(r + j * pas, &a[j], sizeof a[j]);
    // Each block's sums as sommes_bloc_par_8 makes them: from zero, then the lanes by halves.
    v8 h[2][6];
    for (std::size_t j = 0; j < 5; ++j) {
        const v16 b = v16{} + a[j];
        h[0][j] = __builtin_shufflevector(b, b, 0, 1, 2, 3, 4, 5, 6, 7);
        h[1][j] = __builtin_shufflevector(b, b, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    h[0][5] = __builtin_shufflevector(carres, carres, 0, 1, 2, 3, 4, 5, 6, 7);
    h[1][5] = __builtin_shufflevector(carres, carres, 8, 9, 10, 11, 12, 13, 14, 15);
    const v4 abs = sommes_voies_4(h[0][4], h[1][4], h[0][4], h[1][4]);
    for (std::size_t b = 0; b < 2; ++b) {
        const v4 p = sommes_voies_4(h[b][0], h[b][1], h[b][2], h[b][3]);
        for (std::size_t j = 0; j < 4; ++j) s[b].produits[j] = p[j];
        s[b].abs = abs[b];
        float q[8];
        std::memcpy(q, &h[b][5], sizeof q);
        s[b].carres = 0;
        for (float v : q) s[b].carres += v;
    }
}

// Sixteen lanes folded to eight, then summed by halves (any order: the callers' bounds allow for it).
[[gnu::always_inline]] inline void moitie_16(const v16& a, v8& b) {
    b = __builtin_shufflevector(a, a, 0, 1, 2, 3, 4, 5, 6, 7) +
        __builtin_shufflevector(a, a, 8, 9, 10, 11, 12, 13, 14, 15);
}
[[gnu::always_inline]] inline float somme_16(const v16& a) {
    float c[8];
    v8 b;
    moitie_16(a, b);
    std::memcpy(c, &b, sizeof c);
    return somme_voies(c);
}

// sommes_bloc for n and m multiples of 16: the products and |x| in sixteen lanes (within the same bounds: fewer
// roundings in a row than eight lanes make), the squares in eight lanes one after the other as somme_carres takes
// them, to the last bit.
[[gnu::target_clones("avx512f", "avx2", "default")]] SommesBloc sommes_bloc_16(const float* x,
                                                                             const float* const (&tb)[4],
                                                                             const float* const (&tm)[4],
                                                                             std::size_t n, std::size_t m, float* r,
                                                                             std::size_t pas, bool carres_morceaux) {
    v16 a[5] = {};
    v8 carres{};
    for (std::size_t debut = 0; debut < n; debut += m, ++r) {
        v16 p[6] = {};
        for (std::size_t k = debut; k < debut + m; k += 16) {
            v16 y, c[8];
            std::memcpy(&y, x + k, sizeof y);
            for (std::size_t j = 0; j < 4; ++j) {
                std::memcpy(&c[j], tb[j] + k, sizeof y);
                std::memcpy(&c[4 + j], tm[j] + k, sizeof y);
            }
            for (std::size_t j = 0; j < 4; ++j) {
                a[j] += y * c[j];
                p[j] += y * c[4 + j];
            }
            const v16 abs = reinterpret_cast<v16>(reinterpret_cast<v16i>(y) & sans_signe16), carre = y * y;
            a[4] += abs;
            p[4] += abs;
            carres += __builtin_shufflevector(carre, carre, 0, 1, 2, 3, 4, 5, 6, 7);
            carres += __builtin_shufflevector(carre, carre, 8, 9, 10, 11, 12, 13, 14, 15);
            if (carres_morceaux) p[5] += carre;
        }
        v8 h[6];
        for (std::size_t j = 0; j < 6; ++j) moitie_16(p[j], h[j]);
        const v4 tons = sommes_voies_4(h[0], h[1], h[2], h[3]), reste = sommes_voies_4(h[4], h[5], h[4], h[5]);
        for (std::size_t j = 0; j < 4; ++j) r[j * pas] = tons[j];
        r[4 * pas] = reste[0];
        r[5 * pas] = reste[1];
    }
    SommesBloc s;
    v8 h[4];
    for (std::size_t j = 0; j < 4; ++j) moitie_16(a[j], h[j]);
    const v4 tons = sommes_voies_4(h[0], h[1], h[2], h[3]);
    for (std::size_t j = 0; j < 4; ++j) s.produits[j] = tons[j];
    s.abs = somme_16(a[4]);
    float q[8];
    std::memcpy(q, &carres, sizeof q);
    s.carres = 0;
    for (float v : q) s.carres += v;
    return s;
}

std::string texte_baudot(const std::vector<std::uint8_t>& codes) {
    std::string t;
    bool figures = false;
    for (auto c : codes) {
        if (c == faits::baudot_figures)
            figures = true;
        else if (c == faits::baudot_lettres)
            figures = false;
        else if (c < 32) {
            const char ch = (figures ? faits::baudot_cas_figures : faits::baudot_cas_lettres)[c];
            if (ch) t += ch;
        }
    }
    return t;
}

void CadreurTdd::pousser(double d, double centre, bool porteuse) {
    switch (etat) {
    case Etat::marque:
        marques = porteuse && d > 0 ? marques + 1 : 0;
        if (marques >= bit / 2) etat = Etat::bord;
        break;
    case Etat::bord:
        if (!porteuse) {
            etat = Etat::marque;
            marques = 0;
        } else if (d <= 0 && d_avant > 0) {
            bord = centre - 1 + d_avant / (d_avant - d);
            rang = 0;
            code = 0;
            marge = 1;
            etat = Etat::bits;
        }
        break;
    case Etat::bits:
        if (centre + 0.5 < bord + (rang + 0.5) * bit) break;
        if (!porteuse) {
            // A start bit alone as the carrier stops is no character (spandsp's transmitter ends so).
            if (rang > 1) ++erreurs;
            etat = Etat::marque;
            marques = 0;
            break;
        }
        marge = std::min(marge, std::abs(d));
        if (rang == 0) {
            if (d >= 0) etat = Etat::bord;  // a glitch, no start bit
        } else if (rang <= 5) {
            if (d > 0) code = static_cast<std::uint8_t>(code | (1 << (rang - 1)));
        } else {
            if (d > 0) {
                codes.push_back(code);
                marges += marge;
                etat = Etat::bord;
            } else {
                ++erreurs;
                etat = Etat::marque;
                marques = 0;
            }
        }
        ++rang;
        break;
    }
    d_avant = d;
}

void CadreurTdd::vider() {
    etat = Etat::marque;
    marques = 0;
    codes.clear();
    erreurs = 0;
    marges = 0;
    d_avant = 0;
}

DemodulateurTdd::DemodulateurTdd(double fe, int c) : freq_ech(fe), canal(c) {
    facteur = std::max(1, static_cast<int>(fe / 8000.0));
    fd = fe / facteur;
    fenetre = static_cast<std::size_t>(std::lround(fd * duree_fenetre_s));
    const double f[2] = {faits::tdd_f_un, faits::tdd_f_zero};
    for (int i = 0; i < 2; ++i) {
        pas[i] = std::polar(1.0, -2 * std::numbers::pi * f[i] / fd);
        histo[i].assign(fenetre, 0.0);
        cadreurs[i].bit = fd / faits::tdd_debits[i];
    }
    histo_e.assign(fenetre, 0.0);
    longueur_bloc = static_cast<std::size_t>(facteur) * static_cast<std::size_t>(std::lround(fd * duree_bloc_s));
    bloc.resize(longueur_bloc);
    croissance_plancher = std::pow(10.0, croissance_db_s * (static_cast<double>(longueur_bloc) / fe) / 10.0);

    const std::size_t groupes = longueur_bloc / static_cast<std::size_t>(facteur);
    for (int i = 0; i < 2; ++i) {
        auto& re = table_morceaux[2 * i];
        auto& im = table_morceaux[2 * i + 1];
        re.resize(longueur_bloc);
        im.resize(longueur_bloc);
        std::complex<double> v = 1;
        for (std::size_t g = 0; g < groupes; ++g) {
            for (int r = 0; r < facteur; ++r) {
                const std::size_t k = g * static_cast<std::size_t>(facteur) + static_cast<std::size_t>(r);
                re[k] = static_cast<float>(v.real() / facteur);
                im[k] = static_cast<float>(v.imag() / facteur);
            }
            v *= pas[i];
        }
        pas_bloc_morceaux[i] = std::polar(1.0, -2 * std::numbers::pi * f[i] / fd * static_cast<double>(groupes));
        if (facteur > 1) {
            // The block's own tones at the raw rate: the phasors puissance_tons takes, as floats.
            puissance_tons(bloc.data(), longueur_bloc);
            table_bloc[2 * i].resize(longueur_bloc);
            table_bloc[2 * i + 1].resize(longueur_bloc);
            for (std::size_t k = 0; k < longueur_bloc; ++k) {
                table_bloc[2 * i][k] = static_cast<float>(phaseurs_bloc[i][k].real());
                table_bloc[2 * i + 1][k] = static_cast<float>(phaseurs_bloc[i][k].imag());
            }
        }
    }
    morceaux.resize(anneau_morceaux);
    if (facteur == 1 && morceau == 8 && longueur_bloc % 64 == 0)
        for (int j = 0; j < 4; ++j) {
            tables_transposees[j].resize(longueur_bloc);
            for (std::size_t g = 0; g < longueur_bloc; g += 64)
                for (std::size_t k = 0; k < 8; ++k)
                    for (std::size_t c = 0; c < 8; ++c)
                        tables_transposees[j][g + 8 * k + c] = table_morceaux[j][g + 8 * c + k];
        }
    if (groupes % morceau == 0 && fenetre % morceau == 0) {
        pieces_fenetre = fenetre / morceau;
        pieces_bloc = groupes / morceau;
        capacite_suite = pieces_fenetre + 1 + 32 * pieces_bloc;
        suite_reguliere.assign(7 * capacite_suite, 0.0);
    }
    pieces_par_bloc = (groupes + morceau - 1) / morceau;
    blocs_par_lot = std::max<std::size_t>(1, 4096 / longueur_bloc);
    pas_sommes = pieces_par_bloc * blocs_par_lot;
    sommes_morceaux.resize(6 * pas_sommes);
    sommes_lot.resize(blocs_par_lot);
    // A window's tones 2 (b0^2 + b1^2) / l^2 at least the carrier's level, and at least the share of its energy
    // (at least `interieur` / l) that its test of the tones against the noise needs.
    const double r4 = 4 * rapport_bins_debut, l = static_cast<double>(fenetre);
    seuil_b2 = 0.99 * 0.5 * std::pow(10.0, niveau_min_dbfs / 10) * l * l / 2;
    seuil_b2_parts = 0.99 * std::min(part_min, r4 / (l + r4)) * l / 2;
    blocs_gardes = (fenetre + groupes - 1) / groupes + 2;
    gardes.resize(blocs_gardes * longueur_bloc);
    blocs_places.assign(blocs_gardes, nullptr);
}

void DemodulateurTdd::pousser(const float* x, std::size_t nx, std::vector<Salve>& sortie) {
    while (nx > 0) {
        if (remplis == 0 && nx >= longueur_bloc) {  // whole blocks in place: no copy
            const std::size_t k = std::min(nx / longueur_bloc, blocs_par_lot);
            sommer_blocs(x, k);
            for (std::size_t b = 0; b < k; ++b, x += longueur_bloc) fin_bloc(x, longueur_bloc, b, sortie);
            nx -= k * longueur_bloc;
            continue;
        }
        const std::size_t k = std::min(nx, longueur_bloc - remplis);
        std::memcpy(bloc.data() + remplis, x, k * sizeof(float));
        remplis += k;
        x += k;
        nx -= k;
        if (remplis == longueur_bloc) {
            sommer_blocs(bloc.data(), 1);
            fin_bloc(bloc.data(), longueur_bloc, 0, sortie);
            remplis = 0;
        }
    }
    garder_blocs();
}

// The first stage of k whole blocks, one after the other: each block's sums and its pieces'.
void DemodulateurTdd::sommer_blocs(const float* x, std::size_t k) {
    // The block's own tones at the raw rate; after averaging by 1 the pieces' tables are those.
    const auto& t = facteur > 1 ? table_bloc : table_morceaux;
    const auto& m = table_morceaux;
    const auto& tt = tables_transposees;
    const float* const lignes[4] = {tt[0].data(), tt[1].data(), tt[2].data(), tt[3].data()};
    std::size_t b = 0;
    if (!tt[0].empty() && longueur_bloc == 64)
        for (; b + 2 <= k; b += 2)
            sommes_deux_blocs_par_8(x + b * 64, lignes, sommes_morceaux.data() + b * pieces_par_bloc, pas_sommes,
                                    sommes_lot.data() + b);
    for (; b < k; ++b) {
        const float* y = x + b * longueur_bloc;
        float* r = sommes_morceaux.data() + b * pieces_par_bloc;
        const std::size_t piece = morceau * static_cast<std::size_t>(facteur);
        const float* const tb[4] = {t[0].data(), t[1].data(), t[2].data(), t[3].data()};
        const float* const tm[4] = {m[0].data(), m[1].data(), m[2].data(), m[3].data()};
        if (!tt[0].empty())
            sommes_lot[b] = sommes_bloc_par_8(y, lignes, longueur_bloc, r, pas_sommes);
        else if (longueur_bloc % 16 == 0 && piece % 16 == 0)
            sommes_lot[b] = sommes_bloc_16(y, tb, tm, longueur_bloc, piece, r, pas_sommes, facteur == 1);
        else
            sommes_lot[b] = sommes_bloc(y, tb, tm, longueur_bloc, piece, r, pas_sommes, facteur == 1);
    }
}

// The kept blocks still in the caller's samples copied before they go.
void DemodulateurTdd::garder_blocs() {
    for (std::size_t i = 0; i < blocs_gardes; ++i)
        if (blocs_places[i]) {
            std::memcpy(gardes.data() + i * longueur_bloc, blocs_places[i], longueur_bloc * sizeof(float));
            blocs_places[i] = nullptr;
        }
}

// The power of the two tones in a block (a DFT bin at each over the block).
double DemodulateurTdd::puissance_tons(const float* x, std::size_t longueur) {
    if (phaseurs_bloc[0].size() != longueur) {
        int k = 0;
        for (double f : {faits::tdd_f_un, faits::tdd_f_zero}) {
            auto& w = phaseurs_bloc[k++];
            const std::complex<double> pas_bloc = std::polar(1.0, -2 * std::numbers::pi * f / freq_ech);
            w.resize(longueur);
            std::complex<double> v = 1;
            for (std::size_t i = 0; i < longueur; ++i) {
                w[i] = v;
                v *= pas_bloc;
            }
        }
        phaseurs_cote_a_cote.resize(4 * longueur);
        for (std::size_t i = 0; i < longueur; ++i)
            for (std::size_t t = 0; t < 2; ++t) {
                phaseurs_cote_a_cote[4 * i + 2 * t] = phaseurs_bloc[t][i].real();
                phaseurs_cote_a_cote[4 * i + 2 * t + 1] = phaseurs_bloc[t][i].imag();
            }
    }
    const Sommes4 z = produits_phaseurs(x, phaseurs_cote_a_cote.data(), longueur);
    double p = 0;
    for (int t = 0; t < 2; ++t)
        p += 2 * std::norm(std::complex<double>(z.v[2 * t], z.v[2 * t + 1])) / (double(longueur) * double(longueur));
    return p;
}

bool DemodulateurTdd::mesurer_morceaux(const float* r) {
    const std::size_t groupes = longueur_bloc / static_cast<std::size_t>(facteur);
    const auto l = static_cast<std::int64_t>(fenetre);
    constexpr std::size_t masque = anneau_morceaux - 1;
    const std::size_t nb = (groupes + morceau - 1) / morceau;
    if (!suite_reguliere.empty()) return mesurer_morceaux_reguliers(r);
    bool possible = false;
    for (std::size_t c = 0; c < nb; ++c) {
        const std::size_t q = pas_sommes;
        const std::complex<double> relatif[2] = {{r[c], r[q + c]}, {r[2 * q + c], r[3 * q + c]}};
        const std::int64_t j = n_morceaux++;
        Morceau& m = morceaux[static_cast<std::size_t>(j) & masque];
        m.debut = n + static_cast<std::int64_t>(c * morceau);
        m.fin = n + static_cast<std::int64_t>(std::min(groupes, (c + 1) * morceau)) - 1;
        for (int i = 0; i < 2; ++i) {
            m.c[i] = relatif[i] * phase_bloc[i];
            m.avant[i] = cumul[i];
            cumul[i] += m.c[i];
        }
        m.a = r[4 * q + c] / facteur;  // at least the sum of |y|: each y is a mean
        m.a_avant = cumul_a;
        cumul_a += m.a;
        m.q = facteur == 1 ? r[5 * q + c] : 0;
        m.q_avant = cumul_q;
        cumul_q += m.q;

        // The pieces that a window ending in this one may cover, and those that do not lie inside every such
        // window (the first ones, and this one unless it is one sample).
        const auto mor = [&](std::int64_t k) -> const Morceau& {
            return morceaux[static_cast<std::size_t>(k) & masque];
        };
        while (mor(premier_morceau).fin < m.debut - l + 1) ++premier_morceau;
        while (premier_interieur <= j && mor(premier_interieur).debut < m.fin - l + 1) ++premier_interieur;
        const Morceau& premier = mor(premier_morceau);
        const bool dedans = premier_interieur <= j;
        double bords = (dedans ? mor(premier_interieur).a_avant : cumul_a) - premier.a_avant;
        double interieur = 0;
        if (m.fin > m.debut) {
            if (dedans) bords += m.a;
            if (premier_interieur < j) interieur = m.q_avant - mor(premier_interieur).q_avant;
        } else if (dedans) {
            interieur = cumul_q - mor(premier_interieur).q_avant;
        }
        // The floats' errors, far within this.
        const double e = bords + 1e-4 * (cumul_a - premier.a_avant) + 1e-12;
        const double seuil = std::max(seuil_b2, seuil_b2_parts * interieur);
        const double n0 = std::norm(cumul[0] - premier.avant[0]), n1 = std::norm(cumul[1] - premier.avant[1]);
        if (2 * (n0 + n1) + 4 * e * e < seuil) continue;  // (a + e)^2 <= 2 a^2 + 2 e^2
        const double b0 = std::sqrt(n0) + e, b1 = std::sqrt(n1) + e;
        if (b0 * b0 + b1 * b1 >= seuil) possible = true;
    }
    return possible;
}

void DemodulateurTdd::tourner_phase_bloc() {
    for (auto& p : phase_bloc) {
        p *= pas_bloc_morceaux[&p - phase_bloc];
        p /= std::sqrt(std::norm(p));
    }
}

// The same where the blocks and the window are whole numbers of pieces: a window ending in piece j covers the
// pieces j - p .. j (p pieces to a window), of which j - p and j are its ends. The last p + 1 pieces' sums of
// everything up to them come before this block's in `suite_reguliere` from `debut_suite`, one array per
// sum.
bool DemodulateurTdd::mesurer_morceaux_reguliers(const float* r) {
    const std::size_t p = pieces_fenetre, nb = pieces_bloc, h = p + 1 + nb, capacite = capacite_suite;
    double* v = suite_reguliere.data() + debut_suite;
    double* cumul_re[2] = {v, v + capacite};
    double* cumul_im[2] = {v + 2 * capacite, v + 3 * capacite};
    double* a = v + 4 * capacite;  // each piece's sum of |y| (at most)
    double* cumul_a_ = v + 5 * capacite;
    double* cumul_q_ = v + 6 * capacite;
    // Each piece's window: its tones' sums, the magnitudes at its ends (with the floats' errors, far within this)
    // and the least energy it holds; whether it may hold the carrier.
    const auto possible_en = [&](std::size_t i) {
        const std::size_t avant = i - p - 1;
        const double s0r = cumul_re[0][i] - cumul_re[0][avant], s0i = cumul_im[0][i] - cumul_im[0][avant];
        const double s1r = cumul_re[1][i] - cumul_re[1][avant], s1i = cumul_im[1][i] - cumul_im[1][avant];
        const double e = a[i] + a[i - p] + 1e-4 * (cumul_a_[i] - cumul_a_[avant]) + 1e-12;
        const double parts = seuil_b2_parts * (cumul_q_[i - 1] - cumul_q_[i - p]);
        const double seuil = parts > seuil_b2 ? parts : seuil_b2;
        const double b0 = std::sqrt(s0r * s0r + s0i * s0i) + e, b1 = std::sqrt(s1r * s1r + s1i * s1i) + e;
        return b0 * b0 + b1 * b1 >= seuil;
    };
    bool possible = false;
    if (nb == 8 && p >= 8) {
        const double ph[2][2] = {{phase_bloc[0].real(), phase_bloc[0].imag()},
                                 {phase_bloc[1].real(), phase_bloc[1].imag()}};
        const unsigned bits =
            huit_fenetres(r, pas_sommes, ph, facteur, {cumul_re[0], cumul_im[0], cumul_re[1], cumul_im[1], a, cumul_a_,
                                                       cumul_q_},
                          p + 1, p, seuil_b2, seuil_b2_parts);
        for (std::size_t l = 0; l < 8; ++l)
            if (bits >> l & 1 && possible_en(p + 1 + l)) possible = true;
    } else {
        // The running sums in registers, the phases and the rate out of the loop: the arrays may alias them.
        const double p_re[2] = {phase_bloc[0].real(), phase_bloc[1].real()};
        const double p_im[2] = {phase_bloc[0].imag(), phase_bloc[1].imag()};
        const double f = facteur;
        const bool carres = facteur == 1;
        double s_re[2] = {cumul_re[0][p], cumul_re[1][p]}, s_im[2] = {cumul_im[0][p], cumul_im[1][p]};
        double s_a = cumul_a_[p], s_q = cumul_q_[p];
        const std::size_t q = pas_sommes;
        for (std::size_t i = p + 1, c = 0; i < h; ++i, ++c) {
            for (std::size_t t = 0; t < 2; ++t) {
                const double x_re = r[2 * t * q + c], x_im = r[(2 * t + 1) * q + c];
                cumul_re[t][i] = s_re[t] += x_re * p_re[t] - x_im * p_im[t];
                cumul_im[t][i] = s_im[t] += x_re * p_im[t] + x_im * p_re[t];
            }
            const double ai = carres ? double(r[4 * q + c]) : r[4 * q + c] / f;
            a[i] = ai;
            cumul_a_[i] = s_a += ai;
            cumul_q_[i] = s_q += carres ? r[5 * q + c] : 0;
        }
        if (peut_etre_porteuse(cumul_re[0], cumul_im[0], cumul_re[1], cumul_im[1], a, cumul_a_, cumul_q_, p, h,
                               seuil_b2, seuil_b2_parts))
            for (std::size_t i = p + 1; i < h; ++i)
                if (possible_en(i)) possible = true;
    }
    n_morceaux += static_cast<std::int64_t>(nb);
    // The next block's pieces follow; the arrays' ends moved back to their starts now and then.
    debut_suite += nb;
    if (debut_suite + h > capacite) {
        for (std::size_t k = 0; k < 7; ++k) {
            double* w = suite_reguliere.data() + k * capacite;
            std::memmove(w, w + debut_suite, (p + 1) * sizeof(double));
        }
        debut_suite = 0;
    }
    return possible;
}

bool DemodulateurTdd::porte_energie(const float* x, std::size_t longueur, double e, const std::complex<double>* z,
                                    double somme_abs) {
    // The tones' power within [bas, haut] from the float sums; the exact one only where that leaves a doubt.
    double bas = 0, haut = 0;
    if (z) {
        const double eps = 1.5 * erreur_float(longueur) * somme_abs + 1e-30;
        for (int i = 0; i < 2; ++i) {
            const double a = std::sqrt(std::norm(z[i]));
            bas += std::pow(std::max(0.0, a - eps), 2);
            haut += std::pow(a + eps, 2);
        }
        const double k = 2 / (double(longueur) * double(longueur));
        bas *= k * (1 - 1e-9);
        haut *= k * (1 + 1e-9);
    }
    double et = -1;
    const auto exacte = [&] {
        if (et < 0) et = puissance_tons(x, longueur);
        return et;
    };
    const auto au_dessus = [&](double s) {  // et > s
        if (z && bas > s) return true;
        if (z && haut <= s) return false;
        return exacte() > s;
    };
    const bool assez = e >= 0.5 * std::pow(10.0, niveau_min_dbfs / 10);
    // A tone well above the noise in its own bins opens the gate too, however weak against the noise of the band.
    const bool porte = debut >= 0 || (assez && (e > marge_porte * plancher || au_dessus(marge_tons * plancher_tons)));
    plancher = std::min(plancher * croissance_plancher, std::max(e, 1e-10));
    const double monte = plancher_tons * croissance_plancher;
    if (z && bas > monte)
        plancher_tons = monte;
    else if (z && haut < 1e-12)
        plancher_tons = std::min(monte, 1e-12);
    else
        plancher_tons = std::min(monte, std::max(exacte(), 1e-12));
    return porte;
}

void DemodulateurTdd::fin_bloc(const float* x, std::size_t longueur, std::size_t lot, std::vector<Salve>& sortie) {
    const std::size_t groupes = longueur / static_cast<std::size_t>(facteur);
    const bool entier = longueur == longueur_bloc;
    std::complex<double> z[2];
    double somme_abs = 0, e;
    if (entier) {
        const SommesBloc& s = sommes_lot[lot];
        e = s.carres / static_cast<double>(longueur);
        z[0] = {s.produits[0], s.produits[1]};
        z[1] = {s.produits[2], s.produits[3]};
        somme_abs = s.abs;
    } else {
        e = somme_carres(x, longueur) / static_cast<double>(longueur);
    }
    const bool porte = porte_energie(x, longueur, e, entier ? z : nullptr, somme_abs);
    // Windows reaching back past the gate's opening make no decision: a block kept out needs no pieces.
    const bool possible = !entier || (porte && mesurer_morceaux(sommes_morceaux.data() + lot * pieces_par_bloc));  // the last, partial block goes through
    if (entier) tourner_phase_bloc();
    if (!porte) {
        ouvert = false;
        n += static_cast<std::int64_t>(groupes);
        ++blocs;
        return;
    }
    if (!ouvert) {  // the window starts again empty
        valides = 0;
        a_jour = false;
        ouvert = true;
    }
    if (debut >= 0 || possible || !porte_fine) {
        if (!a_jour) remplir_fenetre();
        for (std::size_t g = 0; g < groupes; ++g) {
            float s = 0;
            for (int i = 0; i < facteur; ++i)
                s += x[g * static_cast<std::size_t>(facteur) + static_cast<std::size_t>(i)];
            echantillon(s / static_cast<float>(facteur), sortie);
        }
    } else {
        // No window ending in this block holds the carrier: its samples only pass through the window.
        n += static_cast<std::int64_t>(groupes);
        valides += static_cast<std::int64_t>(groupes);
        a_jour = false;
    }
    if (entier) {
        // Kept where it lies while it lies in the caller's samples.
        const std::size_t i = static_cast<std::size_t>(blocs) % blocs_gardes;
        if (x == bloc.data()) {
            std::memcpy(gardes.data() + i * longueur_bloc, x, longueur_bloc * sizeof(float));
            blocs_places[i] = nullptr;
        } else {
            blocs_places[i] = x;
        }
    }
    ++blocs;
}

// The window emptied, then given the samples it holds at n from the kept blocks (those through the energy gate
// since it last opened).
void DemodulateurTdd::remplir_fenetre() {
    for (int i = 0; i < 2; ++i) std::fill(histo[i].begin(), histo[i].end(), 0.0);
    std::fill(histo_e.begin(), histo_e.end(), 0.0);
    somme[0] = somme[1] = 0;
    energie = 0;
    const std::int64_t v = std::min(valides, static_cast<std::int64_t>(fenetre));
    const std::int64_t n_bloc = n;
    const auto groupes = static_cast<std::int64_t>(longueur_bloc) / facteur;
    valides -= v;
    n -= v;
    for (std::int64_t s = n_bloc - v; s < n_bloc; ++s) {
        const std::int64_t k = (n_bloc - 1 - s) / groupes + 1;  // blocks back
        const std::size_t i = static_cast<std::size_t>(blocs - k) % blocs_gardes;
        const float* x = (blocs_places[i] ? blocs_places[i] : gardes.data() + i * longueur_bloc) +
                         static_cast<std::size_t>(s - (n_bloc - k * groupes)) * static_cast<std::size_t>(facteur);
        float y = 0;
        for (int r = 0; r < facteur; ++r) y += x[r];
        glisser(y / static_cast<float>(facteur));
    }
    a_jour = true;
}

void DemodulateurTdd::glisser(double y) {
    // The window slides by one sample.
    for (int i = 0; i < 2; ++i) {
        const std::complex<double> z = y * phaseur[i];
        somme[i] += z - histo[i][position];
        histo[i][position] = z;
        phaseur[i] *= pas[i];
    }
    energie += y * y - histo_e[position];
    histo_e[position] = y * y;
    if (++position == fenetre) position = 0;
    ++n;
    ++valides;
    if (n % recalcul == 0) {
        somme[0] = somme[1] = 0;
        energie = 0;
        for (std::size_t j = 0; j < fenetre; ++j) {
            somme[0] += histo[0][j];
            somme[1] += histo[1][j];
            energie += histo_e[j];
        }
        for (auto& p : phaseur) p /= std::abs(p);
    }
}

void DemodulateurTdd::echantillon(double y, std::vector<Salve>& sortie) {
    glisser(y);
    if (valides < static_cast<std::int64_t>(fenetre)) return;

    const double l = static_cast<double>(fenetre);
    const double p_un = 2 * std::norm(somme[0]) / (l * l), p_zero = 2 * std::norm(somme[1]) / (l * l);
    const double moyen = std::max(energie, 0.0) / l;
    const double tons = p_un + p_zero;
    // A window that holds only the last few samples of a tone is no carrier: it must keep most of the level.
    // The tones hold a good share of the window, or stand well above the noise beside them in their own bins
    // (a window's bin holds 2 / l of white noise's power).
    const double reste = std::max(moyen - tons, 0.0);
    const double rapport = debut < 0 ? rapport_bins_debut : rapport_bins;
    const bool nets = tons >= part_min * moyen || tons * l >= rapport * 4 * reste;
    const bool porteuse =
        nets && tons >= 0.5 * std::pow(10.0, niveau_min_dbfs / 10) && tons >= chute_max * niveau_porteuse;
    if (porteuse) niveau_porteuse += (tons - niveau_porteuse) / (suivi_niveau_s * fd);
    const double d = porteuse ? (p_un - p_zero) / tons : 0;
    const double centre = static_cast<double>(n - 1) - (l - 1) / 2;
    for (auto& c : cadreurs) c.pousser(d, centre, porteuse);

    if (porteuse) {
        if (debut < 0) debut = n - 1;
        dernier = n - 1;
        if (std::abs(d) >= 0.9) {  // one tone alone in the window: its level and the noise beside it
            somme_tons += tons;
            somme_reste += std::max(moyen - tons, 0.0);
            ++n_porteuse;
        }
    }
    if (debut >= 0 && ((!porteuse && double(n - 1 - dernier) > silence_fin_s * fd) ||
                       cadreurs[0].codes.size() >= codes_max || cadreurs[1].codes.size() >= codes_max))
        clore(sortie);
}

void DemodulateurTdd::clore(std::vector<Salve>& sortie) {
    // A character cut after some of its data bits (the recording stops in it) is a framing error.
    for (auto& k : cadreurs)
        if (k.etat == CadreurTdd::Etat::bits && k.rang > 1) ++k.erreurs;
    // The framer with fewer errors, then the clearer decisions.
    auto moyenne = [](const CadreurTdd& c) { return c.codes.empty() ? 0.0 : c.marges / double(c.codes.size()); };
    int meilleur = 0;
    const auto& a = cadreurs[0];
    const auto& b = cadreurs[1];
    if (b.erreurs < a.erreurs || (b.erreurs == a.erreurs && moyenne(b) > moyenne(a))) meilleur = 1;
    const auto& c = cadreurs[meilleur];
    // One character alone (no shift before it) is a burst when it was framed cleanly, is text and its bits were
    // clear: a V.23 burst's 1300 Hz beside TDD's 1400 Hz frames a lone character with a confidence of a few %.
    const bool seul_net =
        c.codes.size() == 1 && c.erreurs == 0 && !texte_baudot(c.codes).empty() && moyenne(c) >= confiance_min_seul;
    if (c.codes.size() >= 2 || seul_net) {
        Salve s;
        s.norme = Modulation::tdd;
        s.canal = canal;
        const double l = static_cast<double>(fenetre);
        s.debut_s = std::max(0.0, (static_cast<double>(debut) - l / 2 + 0.5) * facteur / freq_ech);
        s.duree_s = static_cast<double>(dernier - debut) * facteur / freq_ech;
        const double tons = somme_tons / static_cast<double>(std::max<std::int64_t>(n_porteuse, 1));
        const double reste = somme_reste / static_cast<double>(std::max<std::int64_t>(n_porteuse, 1));
        s.niveau_dbfs = 10 * std::log10(std::max(2 * tons, 1e-12));
        s.rsb_db =
            std::clamp(10 * std::log10(std::max(tons, 1e-12) / std::max(reste, tons * 1e-10 + 1e-30)), -20.0, 99.0);
        s.octets = c.codes;
        s.texte = texte_baudot(c.codes);
        s.debit_bauds = faits::tdd_debits[meilleur];
        s.erreurs_cadrage = c.erreurs;
        s.controle_ok = c.erreurs == 0 && !s.texte.empty();
        s.confiance = moyenne(c);
        sortie.push_back(std::move(s));
    }
    for (auto& k : cadreurs) k.vider();
    debut = dernier = -1;
    niveau_porteuse = 0;
    somme_tons = somme_reste = 0;
    n_porteuse = 0;
}

void DemodulateurTdd::terminer(std::vector<Salve>& sortie) {
    if (remplis >= static_cast<std::size_t>(facteur)) fin_bloc(bloc.data(), remplis, 0, sortie);
    remplis = 0;
    if (debut >= 0) clore(sortie);
}

}  // namespace recepteur::inline tdd
