#include "recepteur/fsk/fsk_porte.h"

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

// Multiversioned where no other unit calls it (clang takes no call before the definition).
[[gnu::target_clones("avx2", "default")]] void regarder(PorteFsk& p, const float* b, std::int64_t fin) {
    const std::size_t bloc = p.bloc;
    // Both marks' correlations over the block, four lanes at a time.
    typedef float v4 __attribute__((vector_size(16)));
    v4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {};
    const float* t0p = p.porte[0].c.data() + p.ph_porte[0];
    const float* t1p = p.porte[0].s.data() + p.ph_porte[0];
    const float* t2p = p.porte[1].c.data() + p.ph_porte[1];
    const float* t3p = p.porte[1].s.data() + p.ph_porte[1];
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
    for (int t = 0; t < 2; ++t) {
        p.ph_porte[t] += bloc;
        while (p.ph_porte[t] >= p.porte[t].periode) p.ph_porte[t] -= p.porte[t].periode;
    }
    std::array<double, 6> sb;
    for (int q = 0; q < 6; ++q) sb[std::size_t(q)] = double(acc[q][0] + acc[q][1] + acc[q][2] + acc[q][3]);
    std::array<double, 6> t;
    for (std::size_t q = 0; q < 6; ++q) t[q] = sb[q] + p.bloc_prec[q];
    p.bloc_prec = sb;
    if (++p.nb_blocs < PorteFsk::k_blocs) return;
    // Either mark holds this share of the energy of the last two blocks.
    const double N = double(bloc) * PorteFsk::k_blocs;
    const double e = t[4] - t[5] * t[5] / N;
    if (e <= 1e-14) return;
    const double seuil = 0.5 * seuil_porte * N * e;
    if (t[0] * t[0] + t[1] * t[1] > seuil || t[2] * t[2] + t[3] * t[3] > seuil) p.dernier_ouvert = fin;
}

}  // namespace

void regarder_bloc(PorteFsk& p, const float* b, std::int64_t fin) { regarder(p, b, fin); }

}  // namespace recepteur::inline fsk
