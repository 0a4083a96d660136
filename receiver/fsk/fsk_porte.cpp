#include "recepteur/fsk/fsk_porte.h"

#include <algorithm>
#include <cstring>

namespace recepteur::inline fsk {

namespace {

// Share of the energy that either mark tone holds over two blocks.
constexpr double seuil_porte = 0.45;

}  // namespace

std::size_t taille_bloc(double fs) {
    const double T = fs / debit;
    std::size_t bloc = 8;
    while (double(bloc) * 1.5 < 4 * T) bloc <<= 1;
    return bloc;
}

void preparer_porte(PorteFsk& p, std::size_t bloc, long fs_int) {
    p.bloc = bloc;
    for (int t = 0; t < 2; ++t) p.porte[t] = faire_table(tons[t].marque, fs_int, bloc);
}

namespace {

// A block's sums: both marks' correlations from these table phases, sum x², sum x; four lanes at a time.
// Multiversioned where no other unit calls it (clang takes no call before the definition).
[[gnu::target_clones("avx2", "default")]] std::array<double, 6> sommes_bloc(const PorteFsk& p, const float* b,
                                                                          std::size_t ph0, std::size_t ph1) {
    const std::size_t bloc = p.bloc;
    typedef float v4 __attribute__((vector_size(16)));
    v4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {};
    const float* t0p = p.porte[0].c.data() + ph0;
    const float* t1p = p.porte[0].s.data() + ph0;
    const float* t2p = p.porte[1].c.data() + ph1;
    const float* t3p = p.porte[1].s.data() + ph1;
    for (std::size_t i = 0; i < bloc; i += 4) {
        v4 x, t;
        std::memcpy(&x, b + i, sizeof x);
        std::memcpy(&t, t0p + i, sizeof t);
        a0 += x * t;
        std::memcpy(&t, t1p + i, sizeof t);
        a1 += x * t;
        std::memcpy(&t, t2p + i, sizeof t);
        a2 += x * t;
        std::memcpy(&t, t3p + i, sizeof t);
        a3 += x * t;
        a4 += x * x;
        a5 += x;
    }
    const v4 acc[6] = {a0, a1, a2, a3, a4, a5};
    std::array<double, 6> sb;
    for (int q = 0; q < 6; ++q) sb[std::size_t(q)] = double(acc[q][0] + acc[q][1] + acc[q][2] + acc[q][3]);
    return sb;
}

void avancer_phases(PorteFsk& p) {
    for (int t = 0; t < 2; ++t) {
        p.ph_porte[t] += p.bloc;
        while (p.ph_porte[t] >= p.porte[t].periode) p.ph_porte[t] -= p.porte[t].periode;
    }
}

// Whether either mark holds the share `seuil` of the energy of N samples with these sums. N is a power of two
// (blocks are), so that dividing by it is multiplying by its inverse, bit for bit, and the division waits for no
// sum.
bool part_marque(const std::array<double, 6>& t, double N, double seuil) {
    const double inverse = 1.0 / N;
    const double e = t[4] - t[5] * t[5] * inverse;
    if (e <= 1e-14) return false;
    const double s = 0.5 * seuil * N * e;
    return t[0] * t[0] + t[1] * t[1] > s || t[2] * t[2] + t[3] * t[3] > s;
}

// The watch's threshold: the gate's, times this. Over random bits near the noise, the boxcar's share was seen
// down to 0.7 of the low-pass's in rare blocks where the gate opened; half that.
constexpr double marge_veille = 0.35;

}  // namespace

void regarder_bloc(PorteFsk& p, const float* b, std::int64_t fin, const float* avant) {
    if (!p.bloc_prec_fait) {
        // The block before, from its table phases.
        std::size_t ph[2];
        for (int t = 0; t < 2; ++t) {
            const std::size_t T = p.porte[t].periode;
            ph[t] = (p.ph_porte[t] + T - p.bloc % T) % T;
        }
        p.bloc_prec = avant ? sommes_bloc(p, avant, ph[0], ph[1]) : std::array<double, 6>{};
        p.bloc_prec_fait = true;
    }
    const std::array<double, 6> sb = sommes_bloc(p, b, p.ph_porte[0], p.ph_porte[1]);
    avancer_phases(p);
    std::array<double, 6> t;
    for (std::size_t q = 0; q < 6; ++q) t[q] = sb[q] + p.bloc_prec[q];
    p.bloc_prec = sb;
    if (++p.nb_blocs < PorteFsk::k_blocs) return;
    // Either mark holds this share of the energy of the last two blocks.
    if (part_marque(t, double(p.bloc) * PorteFsk::k_blocs, seuil_porte)) p.dernier_ouvert = fin;
}

void passer_bloc(PorteFsk& p) {
    avancer_phases(p);
    ++p.nb_blocs;
    p.bloc_prec_fait = false;
}

namespace {

typedef float v8 __attribute__((vector_size(32)));
typedef std::int32_t v8i __attribute__((vector_size(32)));

// Neighbouring lanes summed, a's and b's in turn: a0 + a1, b0 + b1, a2 + a3, ...
[[gnu::always_inline]] inline void paires(const v8& a, const v8& b, v8& r) {
    r = __builtin_shufflevector(a, b, 0, 8, 2, 10, 4, 12, 6, 14) +
        __builtin_shufflevector(a, b, 1, 9, 3, 11, 5, 13, 7, 15);
}

// A block's sums in lanes 0 to 5 as bloc_prec (lanes 6 and 7 repeat 4 and 5), eight lanes at a time, from the
// tables at the block's phases; the block copied into d. Not cleaned: where the cleaning would make a sample
// silence (NaN, or beyond ±1e30), sum x² is no number below 1e30, and fermee_sure leaves the block to
// regarder_bloc, after remplir has copied it again, cleaned. B: the block's length, 0 for any (bloc).
template <std::size_t B>
[[gnu::always_inline]] inline void sommes_rapides(const float* x, float* d, std::size_t bloc,
                                                  const float* const (&tb)[4], v8& somme) {
    const std::size_t n = B ? B : bloc;
    v8 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {};
    for (std::size_t i = 0; i < n; i += 8) {
        v8 v, t;
        std::memcpy(&v, x + i, sizeof v);
        std::memcpy(d + i, &v, sizeof v);
        std::memcpy(&t, tb[0] + i, sizeof t);
        a0 += v * t;
        std::memcpy(&t, tb[1] + i, sizeof t);
        a1 += v * t;
        std::memcpy(&t, tb[2] + i, sizeof t);
        a2 += v * t;
        std::memcpy(&t, tb[3] + i, sizeof t);
        a3 += v * t;
        a4 += v * v;
        a5 += v;
    }
    // Lanes 0-3 then 4-7: halves of the four correlations.
    v8 p01, p23, u;
    paires(a0, a1, p01);
    paires(a2, a3, p23);
    const v8 q = __builtin_shufflevector(p01, p23, 0, 1, 8, 9, 4, 5, 12, 13) +
                 __builtin_shufflevector(p01, p23, 2, 3, 10, 11, 6, 7, 14, 15);
    // Lanes 0, 1 then 2, 3: halves of sum x² and sum x.
    paires(a4, a5, u);
    const v8 r =
        __builtin_shufflevector(u, u, 0, 1, 4, 5, 0, 1, 4, 5) + __builtin_shufflevector(u, u, 2, 3, 6, 7, 2, 3, 6, 7);
    somme = __builtin_shufflevector(q, r, 0, 1, 2, 3, 8, 9, 8, 9) +
            __builtin_shufflevector(q, r, 4, 5, 6, 7, 10, 11, 10, 11);
}

// The gate's decision from float sums over N samples (lanes as bloc_prec), each within kappa Σ|x| of
// regarder_bloc's (kappa Σx² for sum x²). With Σ|x| <= sqrt(N Σx²) (Cauchy-Schwarz) and (u + v)² <= (1 + η) u² +
// (1 + 1/η) v², regarder_bloc's mark power is below (1 + η) P + e Σx² and its threshold above c' Σx² - b S², for
// these sums' P, S and Σx² (e and c' from kappa, η and N); a, b and c = c' - e below also carry its double
// roundings (1e-9) and these float ones (2e-6), far above what underflows lose where sum x² passes 1e-14.
struct Borne {
    float a, b, c;
};

Borne borne(std::size_t bloc) {
    const double N = double(bloc) * PorteFsk::k_blocs;
    // Float roundings a product meets, with the sums of lanes and of the two blocks: sommes_bloc's (four lanes),
    // then these (eight lanes), with room.
    const double kappa = (double(bloc) / 4 + double(bloc) / 8 + 12) * 0x1p-24 * 1.01;
    const double eta = 1.0 / 256;
    const double h = 0.5 * seuil_porte * N;     // part_marque's threshold over the DC-free energy
    const double D = 1.04 * kappa * kappa * N;  // an error's square over Σx²
    const double c = h * (1 - 1e-9) * (1 - 2 * kappa - 1.001 * (1 + 1 / eta) * D / N) - 2 * (1 + 1 / eta) * D;
    return {float((1 + eta) * (1 + 2e-6)), float(h * (1 + eta) / N * (1 + 2e-6)), float(c * (1 - 2e-6))};
}

// Whether regarder_bloc would find the gate shut with the exact sums of which t are the float ones: each mark
// in its lane (0 and 2).
[[gnu::always_inline]] inline bool fermee_sure(const v8& t, const Borne& k) {
    const v8 carres = t * t;
    const v8 P = carres + __builtin_shufflevector(carres, carres, 1, 0, 3, 2, 5, 4, 7, 6);
    const v8 S2 = __builtin_shufflevector(carres, carres, 5, 5, 5, 5, 5, 5, 5, 5);
    const v8 E = __builtin_shufflevector(t, t, 4, 4, 4, 4, 4, 4, 4, 4);
    // Below 1e-14 the exact energy, hence its DC-free part; above 1e30, the float sums might overflow.
    const v8i sure = ((k.a * P + k.b * S2 < k.c * E) & (E < 1e30f)) | (E <= 9.9e-15f);
    return (sure[0] & sure[2]) != 0;
}

// The blocks passed, B as for sommes_rapides.
template <std::size_t B>
[[gnu::always_inline]] inline std::size_t passer(PorteFsk& p, const float* x, float* d, std::size_t nb) {
    const std::size_t bloc = B ? B : p.bloc;
    const Borne k = borne(bloc);
    std::size_t ph[2], pas[2], T[2];
    for (int t = 0; t < 2; ++t) {
        T[t] = p.porte[t].periode;
        pas[t] = bloc % T[t];
        ph[t] = p.ph_porte[t];
    }
    const float* const tables[4] = {p.porte[0].c.data(), p.porte[0].s.data(), p.porte[1].c.data(), p.porte[1].s.data()};
    // The last block's sums: regarder_bloc's (floats), or these.
    v8 prec = {};
    if (p.bloc_prec_fait) {
        for (std::size_t q = 0; q < 8; ++q) prec[q] = float(p.bloc_prec[q < 6 ? q : q - 2]);
    } else if (p.bloc_rapide == p.nb_blocs - 1) {
        std::memcpy(&prec, p.rapide, sizeof prec);
    } else {
        return 0;
    }
    std::int64_t nb_blocs = p.nb_blocs;
    std::size_t j = 0;
    for (; j < nb; ++j) {
        const float* const tb[4] = {tables[0] + ph[0], tables[1] + ph[0], tables[2] + ph[1], tables[3] + ph[1]};
        v8 sb;
        sommes_rapides<B>(x + j * bloc, d + j * bloc, bloc, tb, sb);
        const v8 t = prec + sb;
        if (nb_blocs + 1 >= PorteFsk::k_blocs && !fermee_sure(t, k)) break;
        // As passer_bloc.
        ++nb_blocs;
        for (int q = 0; q < 2; ++q) {
            ph[q] += pas[q];
            if (ph[q] >= T[q]) ph[q] -= T[q];
        }
        prec = sb;
    }
    if (j > 0) {
        p.nb_blocs = nb_blocs;
        p.ph_porte[0] = ph[0];
        p.ph_porte[1] = ph[1];
        p.bloc_prec_fait = false;
    }
    std::memcpy(p.rapide, &prec, sizeof prec);
    p.bloc_rapide = p.nb_blocs - 1;
    return j;
}

// Multiversioned where no other unit calls it (clang takes no call before the definition). The usual lengths
// (8000 Hz and 4800 to 7999 Hz) unrolled.
[[gnu::target_clones("avx2", "default")]] std::size_t passer_fermes_simd(PorteFsk& p, const float* x, float* d,
                                                                         std::size_t nb) {
    if (p.bloc == 32) return passer<32>(p, x, d, nb);
    if (p.bloc == 16) return passer<16>(p, x, d, nb);
    return passer<0>(p, x, d, nb);
}

}  // namespace

std::size_t passer_fermes(PorteFsk& p, const float* x, float* d, std::size_t nb) {
    return passer_fermes_simd(p, x, d, nb);
}

void preparer_veille(VeilleFsk& v, int decim, double fs_entree, double bande_bruit) {
    // The gate's two blocks: over more, the mark's share of random bits falls (their runs add with random phases).
    v.k_blocs = std::size_t(PorteFsk::k_blocs);
    // A boxcar of decim keeps fs_entree / (2 decim) Hz of white noise; where the low-pass keeps less, the gate
    // sees a larger share.
    v.seuil = seuil_porte * std::min(1.0, bande_bruit / (0.5 * fs_entree / decim)) * marge_veille;
    v.blocs.assign(v.k_blocs, std::array<double, 6>{});
}

bool veiller(VeilleFsk& v, const PorteFsk& p, const float* boites) {
    v.blocs[std::size_t(v.nb_blocs) % v.k_blocs] = sommes_bloc(p, boites, p.ph_porte[0], p.ph_porte[1]);
    ++v.nb_blocs;
    std::array<double, 6> t{};
    for (const auto& b : v.blocs)
        for (std::size_t q = 0; q < 6; ++q) t[q] += b[q];
    return part_marque(t, double(p.bloc * v.k_blocs), v.seuil);
}

}  // namespace recepteur::inline fsk
