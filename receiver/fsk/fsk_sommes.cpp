#include "recepteur/fsk/fsk_sommes.h"

#include <numeric>

namespace recepteur::inline fsk {

namespace {

// Multiversioned where no other unit calls it (clang takes no call before the definition).
[[gnu::target_clones("avx2", "default")]] void integrer_simd(SommesFsk& s, const TamponNul<float>& brut,
                                                             std::int64_t jusqua) {
    const std::size_t masque = s.masque;
    Cumul c = s.cumul[std::size_t(s.nb_cumul - 1) & masque];
    double dc = s.dc;
    const double alpha_dc = s.alpha_dc;
    if (s.periode_commune > 0) {
        // Same sums, the eight products of a sample side by side.
        std::size_t k = s.ph_commune;
        for (std::int64_t i = s.t0 + s.nb_cumul - 1; i < jusqua; ++i) {
            float x = brut[std::size_t(i) & masque];
            dc += alpha_dc * (double(x) - dc);
            double y = double(x) - dc;
            const float* t = s.entrelacee.data() + 8 * k;
            for (int q = 0; q < 8; ++q) c.v[q] += y * double(t[q]);
            if (++k == s.periode_commune) k = 0;
            c.v[8] += y * y;
            c.v[9] += y;
            s.cumul[std::size_t(s.nb_cumul) & masque] = c;
            ++s.nb_cumul;
        }
        s.ph_commune = k;
        s.dc = dc;
        return;
    }
    for (std::int64_t i = s.t0 + s.nb_cumul - 1; i < jusqua; ++i) {
        float x = brut[std::size_t(i) & masque];
        dc += alpha_dc * (double(x) - dc);
        double y = double(x) - dc;
        for (int t = 0; t < 4; ++t) {
            c.v[2 * t] += y * double(s.actives[t].c[s.ph[t]]);
            c.v[2 * t + 1] += y * double(s.actives[t].s[s.ph[t]]);
            if (++s.ph[t] == s.actives[t].periode) s.ph[t] = 0;
        }
        c.v[8] += y * y;
        c.v[9] += y;
        s.cumul[std::size_t(s.nb_cumul) & masque] = c;
        ++s.nb_cumul;
    }
    s.dc = dc;
}

}  // namespace

void preparer_sommes(SommesFsk& s, double fs, long fs_int, std::size_t taille) {
    s.fs = fs;
    s.fs_int = fs_int;
    for (int t = 0; t < 4; ++t) {
        double f = t % 2 ? tons[t / 2].espace : tons[t / 2].marque;
        s.actives[t] = faire_table(f, fs_int, 0);
        for (int q = 0; q <= 64; ++q)
            s.fractions[std::size_t(t)][std::size_t(q)] = std::polar(1.0, deux_pi * f * (q / 64.0) / double(fs_int));
    }
    std::size_t commune = 1;
    for (const auto& tb : s.actives) commune = std::lcm(commune, tb.periode);
    if (commune <= 2048) {
        s.periode_commune = commune;
        s.entrelacee.resize(8 * commune);
        for (std::size_t k = 0; k < commune; ++k)
            for (std::size_t t = 0; t < 4; ++t) {
                s.entrelacee[8 * k + 2 * t] = s.actives[t].c[k % s.actives[t].periode];
                s.entrelacee[8 * k + 2 * t + 1] = s.actives[t].s[k % s.actives[t].periode];
            }
    }
    s.cumul.assign(taille);
    s.masque = taille - 1;
    s.alpha_dc = 1.0 / (0.02 * fs);
}

void demarrer_sommes(SommesFsk& s, const TamponNul<float>& brut, std::int64_t t0, std::int64_t n) {
    s.t0 = t0;
    s.cumul[0] = Cumul{};
    s.nb_cumul = 1;
    for (auto& q : s.ph) q = 0;  // local 0 is phase 0 of every tone
    s.ph_commune = 0;
    double somme = 0;
    std::int64_t m = std::min<std::int64_t>(n - t0, 256);
    for (std::int64_t i = 0; i < m; ++i) somme += brut[std::size_t(t0 + i) & s.masque];
    s.dc = m > 0 ? somme / double(m) : 0;
}

void integrer(SommesFsk& s, const TamponNul<float>& brut, std::int64_t jusqua) { integrer_simd(s, brut, jusqua); }

}  // namespace recepteur::inline fsk
