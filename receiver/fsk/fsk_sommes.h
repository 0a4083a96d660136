// Running sums of the FSK demodulator: from the sample where a replay starts (local position 0), the DC-free
// signal mixed with each of the four tones, its square and itself, summed sample by sample in a ring as long as
// the raw ring. Any correlation, energy or DC over any span (to a fraction of a sample) is then two reads, which
// lets the tracks try many timings and bit lengths at the cost of one pass over the samples.
#pragma once

#include "recepteur/fsk/fsk_tampon.h"
#include "recepteur/fsk/fsk_tons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace recepteur::inline fsk {

struct Cumul {
    double v[10];  // re/im of each tone (mark then space of V.23, then of Bell 202), sum y², sum y
};

struct SommesFsk {
    double fs = 0;  // working rate
    long fs_int = 0;
    std::size_t masque = 0;
    std::int64_t t0 = 0;        // absolute index of local 0
    std::int64_t nb_cumul = 0;  // local entries: cumul[j] sums samples t0 .. t0+j-1
    TamponNul<Cumul> cumul;
    Table actives[4];
    std::array<std::array<cplx, 65>, 4> fractions;  // each tone's phasor over a fraction of a sample, in 64ths
    std::size_t ph[4] = {0, 0, 0, 0};
    // The four tables interleaved over their common period (eight values a sample), when it is short.
    std::vector<float> entrelacee;
    std::size_t periode_commune = 0, ph_commune = 0;
    double dc = 0, alpha_dc = 0;
    // What the working samples are: at the recording's own rate (not decimated), the noise bandwidth they keep of
    // white input noise, and the recording's half rate, in Hz.
    bool d_origine = true;
    double bande_bruit = 0, bande_fichier = 0;

    // Local positions: whether the sums reach `fin`, and whether the ring still holds `debut`.
    bool dispo(double fin) const { return fin + 2 <= double(nb_cumul); }
    bool present(double debut) const { return debut >= double(nb_cumul) - double(masque) + 2 && debut >= 0; }

    double composante(int c, double a) const {
        const std::int64_t i = plancher(a);
        double f = a - double(i);
        const Cumul& e0 = cumul[std::size_t(i) & masque];
        const Cumul& e1 = cumul[std::size_t(i + 1) & masque];
        return e0.v[c] + f * (e1.v[c] - e0.v[c]);
    }
    // Correlation with tone t over [a, b), referenced to the tone's phase at a.
    cplx correlation(int t, double a, double b) const {
        cplx za(composante(2 * t, a), composante(2 * t + 1, a));
        cplx zb(composante(2 * t, b), composante(2 * t + 1, b));
        return (zb - za) * phaseur(t, a);
    }
    // e^{j 2π f_t a / fs}: the whole samples from the tone's table, the fraction from a table in 64ths.
    cplx phaseur(int t, double a) const {
        const std::int64_t i = plancher(a);
        const Table& tb = actives[t];
        // A position that fits 32 bits (all but the longest replays) is divided in 32 bits, the same remainder.
        const auto k = std::uint64_t(i) <= UINT32_MAX ? std::size_t(std::uint32_t(i) % std::uint32_t(tb.periode))
                                                      : std::size_t(i % std::int64_t(tb.periode));
        cplx e(tb.c[k], -tb.s[k]);
        return e * fractions[std::size_t(t)][arrondi_positif((a - double(i)) * 64)];
    }
    // floor(a) as an integer, without the library call (exact below 2^63 in magnitude).
    static std::int64_t plancher(double a) {
        auto i = std::int64_t(a);
        return double(i) > a ? i - 1 : i;
    }
    // lround(v) for 0 <= v < 2^52: v - its truncation is exact there.
    static std::size_t arrondi_positif(double v) {
        auto k = std::size_t(v);
        return v - double(k) >= 0.5 ? k + 1 : k;
    }
    // DC-free energy over [a, b).
    double energie(double a, double b) const {
        double s2 = composante(8, b) - composante(8, a);
        double s1 = composante(9, b) - composante(9, a);
        return std::max(0.0, s2 - s1 * s1 / std::max(b - a, 1.0));
    }
};

// Tables for the working rate; a ring of `taille` entries (that of the raw ring).
void preparer_sommes(SommesFsk& s, double fs, long fs_int, std::size_t taille);
// A replay from absolute sample t0 (phase 0 of every tone there); the DC from the first raw samples up to n.
void demarrer_sommes(SommesFsk& s, const TamponNul<float>& brut, std::int64_t t0, std::int64_t n);
// The sums up to absolute sample `jusqua` (excluded), from the raw ring.
void integrer(SommesFsk& s, const TamponNul<float>& brut, std::int64_t jusqua);

}  // namespace recepteur::inline fsk
