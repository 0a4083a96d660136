#include "recepteur/mesures/signal_mesure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace recepteur::inline mesures {

namespace {

std::vector<Complexe> melanger(std::span<const float> x, double freq_ech, double f) {
    std::vector<Complexe> z(x.size());
    const Complexe pas = std::polar(1.0, -2 * std::numbers::pi * f / freq_ech);
    Complexe rot = 1;
    for (std::size_t n = 0; n < x.size(); ++n) {
        z[n] = rot * static_cast<double>(x[n]);
        rot *= pas;
        if ((n & 1023) == 1023) rot /= std::abs(rot);  // keep the phasor on the unit circle
    }
    return z;
}

// One centred moving average of `l` samples; the edges see zeros beyond the signal.
void moyenne_centree(std::vector<Complexe>& z, std::size_t l) {
    const std::size_t n = z.size();
    std::vector<Complexe> somme(n + 1);
    for (std::size_t k = 0; k < n; ++k) somme[k + 1] = somme[k] + z[k];
    const auto gauche = static_cast<std::ptrdiff_t>(l / 2);
    std::vector<Complexe> y(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::ptrdiff_t a = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(k) - gauche);
        const std::ptrdiff_t b =
            std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(n), static_cast<std::ptrdiff_t>(k) - gauche +
                                                                         static_cast<std::ptrdiff_t>(l));
        y[k] = b > a ? (somme[static_cast<std::size_t>(b)] - somme[static_cast<std::size_t>(a)]) / double(l) : 0.0;
    }
    z = std::move(y);
}

}  // namespace

int demi_longueur_fir(double freq_ech, double transition) {
    return std::max(2, static_cast<int>(std::ceil(5.5 * freq_ech / transition / 2)));
}

std::vector<Complexe> bande_de_base_fir(std::span<const float> x, double freq_ech, double f, double coupure,
                                        double transition) {
    auto z = melanger(x, freq_ech, f);
    // Blackman window: transition ≈ 5.5 fe / taps.
    const int moitie = demi_longueur_fir(freq_ech, transition);
    const int taps = 2 * moitie + 1;
    std::vector<double> h(static_cast<std::size_t>(taps));
    double somme = 0;
    for (int k = 0; k < taps; ++k) {
        const double m = k - moitie;
        const double wc = 2 * coupure / freq_ech;
        const double sinc = m == 0 ? wc : std::sin(std::numbers::pi * wc * m) / (std::numbers::pi * m);
        const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * k / (taps - 1)) +
                         0.08 * std::cos(4 * std::numbers::pi * k / (taps - 1));
        h[static_cast<std::size_t>(k)] = sinc * w;
        somme += sinc * w;
    }
    for (auto& v : h) v /= somme;
    const auto n = static_cast<std::ptrdiff_t>(z.size());
    std::vector<Complexe> y(z.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const std::ptrdiff_t a = std::max<std::ptrdiff_t>(0, i - moitie), b = std::min<std::ptrdiff_t>(n - 1, i + moitie);
        double re = 0, im = 0;
        for (std::ptrdiff_t j = a; j <= b; ++j) {
            const double c = h[static_cast<std::size_t>(j - i + moitie)];
            re += c * z[static_cast<std::size_t>(j)].real();
            im += c * z[static_cast<std::size_t>(j)].imag();
        }
        y[static_cast<std::size_t>(i)] = {re, im};
    }
    return y;
}

std::vector<Complexe> bande_de_base_moyennes(std::span<const float> x, double freq_ech, double f,
                                             std::size_t longueur) {
    auto z = melanger(x, freq_ech, f);
    for (int k = 0; k < 3; ++k) moyenne_centree(z, std::max<std::size_t>(1, longueur));
    return z;
}

std::vector<double> phase_deroulee(std::span<const Complexe> z, std::size_t debut, std::size_t fin) {
    std::vector<double> p;
    if (fin <= debut) return p;
    p.reserve(fin - debut);
    double cumul = std::arg(z[debut]);
    p.push_back(cumul);
    for (std::size_t k = debut + 1; k < fin; ++k) {
        cumul += std::arg(z[k] * std::conj(z[k - 1]));
        p.push_back(cumul);
    }
    return p;
}

Droite ajuster_droite(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2) return {};
    double mx = 0, my = 0;
    for (std::size_t k = 0; k < n; ++k) mx += x[k], my += y[k];
    mx /= double(n), my /= double(n);
    double sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < n; ++k) sxx += (x[k] - mx) * (x[k] - mx), sxy += (x[k] - mx) * (y[k] - my);
    if (sxx <= 0) return {};
    const double b = sxy / sxx;
    return {my - b * mx, b, true};
}

double niveau_dbfs(double moyenne_carres) { return 10 * std::log10(std::max(4 * moyenne_carres, 1e-30)); }

}  // namespace recepteur::inline mesures
