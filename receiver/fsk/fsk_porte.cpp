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
