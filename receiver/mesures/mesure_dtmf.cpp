#include "recepteur/mesures/mesure_dtmf.h"

#include "recepteur/mesures/signal_mesure.h"

#include "faits/clavier_dtmf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace recepteur::inline mesures {

namespace {

constexpr double moyenne_s = 0.010;  // each moving average: zeros every 100 Hz
constexpr double touche_min_s = 0.015;

struct Segment {
    std::size_t a = 0, b = 0;  // samples where the key sounds, [a, b)
};

double mediane(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Where a tone of amplitude `a` crosses half its plateau over [s.a, s.b), refined outward: fractional samples.
std::pair<double, double> bords_tonalite(const std::vector<double>& a, const Segment& s) {
    const std::size_t quart = (s.b - s.a) / 4;
    const double seuil = 0.5 * mediane(std::vector<double>(a.begin() + static_cast<std::ptrdiff_t>(s.a + quart),
                                                           a.begin() + static_cast<std::ptrdiff_t>(s.b - quart)));
    const std::size_t m = (s.a + s.b) / 2;
    std::size_t i = m, j = m;
    while (i > 0 && a[i - 1] >= seuil) --i;
    while (j + 1 < a.size() && a[j + 1] >= seuil) ++j;
    const double debut = i > 0 ? double(i - 1) + (seuil - a[i - 1]) / (a[i] - a[i - 1]) : 0.0;
    const double fin = j + 1 < a.size() ? double(j) + (a[j] - seuil) / (a[j] - a[j + 1]) : double(j);
    return {debut, fin};
}

}  // namespace

std::vector<TouchesDtmf> mesurer_dtmf(std::span<const float> x, double fe, double debut_x_s, double debut_s,
                                      double fin_s, double marge_fenetre_s) {
    std::vector<TouchesDtmf> touches;
    const auto indice = [&](double t) {
        return static_cast<std::size_t>(std::clamp((t - debut_x_s) * fe, 0.0, double(x.size())));
    };
    const std::size_t i0 = indice(debut_s - marge_fenetre_s), i1 = indice(fin_s + marge_fenetre_s);
    if (i1 <= i0 + static_cast<std::size_t>(0.04 * fe)) return touches;
    const auto y = x.subspan(i0, i1 - i0);
    const auto l = static_cast<std::size_t>(std::lround(moyenne_s * fe));

    std::array<std::vector<double>, 8> amp;
    for (std::size_t t = 0; t < 8; ++t) {
        const auto z = bande_de_base_moyennes(y, fe, faits::tons_dtmf[t], l);
        amp[t].resize(z.size());
        for (std::size_t k = 0; k < z.size(); ++k) amp[t][k] = std::abs(z[k]);
    }
    // The weaker of the strongest row and column tone, sample by sample.
    const std::size_t n = y.size();
    std::vector<double> e(n);
    for (std::size_t k = 0; k < n; ++k) {
        double bas = 0, haut = 0;
        for (std::size_t t = 0; t < 4; ++t) bas = std::max(bas, amp[t][k]), haut = std::max(haut, amp[t + 4][k]);
        e[k] = std::min(bas, haut);
    }
    std::vector<double> tri = e;
    std::sort(tri.begin(), tri.end());
    const double seuil = 0.5 * tri[tri.size() * 95 / 100];
    std::vector<Segment> segments;
    for (std::size_t k = 0; k < n;) {
        if (e[k] < seuil) {
            ++k;
            continue;
        }
        std::size_t f = k;
        while (f < n && e[f] >= seuil) ++f;
        if (double(f - k) >= touche_min_s * fe && k > 0 && f < n) segments.push_back({k, f});
        k = f;
    }

    for (const auto& s : segments) {
        const std::size_t m = (s.a + s.b) / 2;
        std::size_t r = 0, c = 4;
        for (std::size_t t = 0; t < 4; ++t) {
            if (amp[t][m] > amp[r][m]) r = t;
            if (amp[t + 4][m] > amp[c][m]) c = t + 4;
        }
        // A key's two tones hold most of the power where it sounds; noise never does.
        {
            const std::size_t quart = (s.b - s.a) / 4;
            double tons = 0, total = 0;
            for (std::size_t k = s.a + quart; k < s.b - quart; ++k) {
                tons += 2 * (amp[r][k] * amp[r][k] + amp[c][k] * amp[c][k]);
                total += double(y[k]) * double(y[k]);
            }
            if (tons < 0.5 * total) continue;
        }
        TouchesDtmf tch;
        tch.touche = faits::touches_dtmf[4 * r + (c - 4)];
        const auto [da, fa] = bords_tonalite(amp[r], s);
        const auto [db, fb] = bords_tonalite(amp[c], s);
        // The middle, clear of the averages' reach on both sides.
        const auto pa = static_cast<std::size_t>(std::max((da + db) / 2 + 1.5 * double(l), 0.0));
        const auto pb = static_cast<std::size_t>(std::max((fa + fb) / 2 - 1.5 * double(l), 0.0));
        double* freq[2] = {&tch.freq_basse_hz, &tch.freq_haute_hz};
        double* niv[2] = {&tch.niveau_bas_dbfs, &tch.niveau_haut_dbfs};
        const std::size_t tons[2] = {r, c};
        // Edges again at the frequency found: a tone off its nominal frequency turns within the averages and
        // would look longer.
        std::pair<double, double> bords[2] = {{da, fa}, {db, fb}};
        for (int g = 0; g < 2; ++g) {
            const double f0 = faits::tons_dtmf[tons[g]];
            *freq[g] = f0;
            if (pb <= pa + 8) continue;
            const auto z = bande_de_base_moyennes(y, fe, f0, l);
            const auto phi = phase_deroulee(z, pa, pb);
            std::vector<double> xs(phi.size());
            for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = double(k);
            const auto d = ajuster_droite(xs, phi);
            if (d.valide) *freq[g] = f0 + d.b * fe / (2 * std::numbers::pi);
            const auto z2 = bande_de_base_moyennes(y, fe, *freq[g], l);
            double p = 0;
            for (std::size_t k = pa; k < pb; ++k) p += std::norm(z2[k]);
            *niv[g] = niveau_dbfs(p / double(pb - pa));
            std::vector<double> a2(z2.size());
            for (std::size_t k = 0; k < z2.size(); ++k) a2[k] = std::abs(z2[k]);
            bords[g] = bords_tonalite(a2, s);
        }
        const double debut = (bords[0].first + bords[1].first) / 2, fin = (bords[0].second + bords[1].second) / 2;
        tch.debut_s = debut_x_s + (double(i0) + debut) / fe;
        tch.duree_ms = (fin - debut) / fe * 1000;
        if (!touches.empty()) {
            auto& avant = touches.back();
            avant.pause_ms = (tch.debut_s - avant.debut_s) * 1000 - avant.duree_ms;
        }
        touches.push_back(tch);
    }
    return touches;
}

}  // namespace recepteur::inline mesures
