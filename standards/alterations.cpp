#include "alterations.h"

#include <algorithm>
#include <cmath>

namespace normes {

namespace {

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t rotation(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

BruitBlanc::BruitBlanc(std::uint64_t graine) {
    for (auto& mot : s) mot = splitmix(graine);
}

inline std::uint64_t BruitBlanc::suivant() {
    const std::uint64_t resultat = s[0] + s[3];
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotation(s[3], 45);
    return resultat;
}

double BruitBlanc::uniforme() { return (static_cast<double>(suivant() >> 11) + 0.5) * 0x1.0p-53; }

namespace {

struct Ziggurat {
    std::uint32_t k[128];
    double w[128], f[128];
    Ziggurat() {
        const double m1 = 2147483648.0, vn = 9.91256303526217e-3;
        double dn = 3.442619855899, tn = dn;
        const double q = vn / std::exp(-0.5 * dn * dn);
        k[0] = static_cast<std::uint32_t>(dn / q * m1);
        k[1] = 0;
        w[0] = q / m1;
        w[127] = dn / m1;
        f[0] = 1.0;
        f[127] = std::exp(-0.5 * dn * dn);
        for (int i = 126; i >= 1; --i) {
            dn = std::sqrt(-2.0 * std::log(vn / dn + std::exp(-0.5 * dn * dn)));
            k[i + 1] = static_cast<std::uint32_t>(dn / tn * m1);
            tn = dn;
            f[i] = std::exp(-0.5 * dn * dn);
            w[i] = dn / m1;
        }
    }
};

const Ziggurat zig;
constexpr double r_queue = 3.442620;

}  // namespace

double BruitBlanc::normal() {
    const std::uint64_t u = suivant();
    const int iz = static_cast<int>(u & 127);
    const auto hz = static_cast<std::int32_t>(u >> 32);
    const std::uint32_t abs_hz = hz < 0 ? 0u - static_cast<std::uint32_t>(hz) : static_cast<std::uint32_t>(hz);
    if (abs_hz < zig.k[iz]) return hz * zig.w[iz];
    return hors_couche(hz, iz);
}

void BruitBlanc::ajouter(std::span<float> x, float sigma) {
    // normal() with its fast path inline.
    for (auto& v : x) {
        const std::uint64_t u = suivant();
        const int iz = static_cast<int>(u & 127);
        const auto hz = static_cast<std::int32_t>(u >> 32);
        const std::uint32_t abs_hz = hz < 0 ? 0u - static_cast<std::uint32_t>(hz) : static_cast<std::uint32_t>(hz);
        const double n = abs_hz < zig.k[iz] ? hz * zig.w[iz] : hors_couche(hz, iz);
        v += sigma * static_cast<float>(n);
    }
}

double BruitBlanc::hors_couche(std::int32_t hz, int iz) {
    for (;;) {
        const double x = hz * zig.w[iz];
        if (iz == 0) {
            // The tail beyond r.
            double xt, y;
            do {
                xt = -std::log(uniforme()) / r_queue;
                y = -std::log(uniforme());
            } while (y + y < xt * xt);
            return hz > 0 ? r_queue + xt : -r_queue - xt;
        }
        if (zig.f[iz] + uniforme() * (zig.f[iz - 1] - zig.f[iz]) < std::exp(-0.5 * x * x)) return x;
        const std::uint64_t u = suivant();
        iz = static_cast<int>(u & 127);
        hz = static_cast<std::int32_t>(u >> 32);
        const std::uint32_t abs_hz = hz < 0 ? 0u - static_cast<std::uint32_t>(hz) : static_cast<std::uint32_t>(hz);
        if (abs_hz < zig.k[iz]) return hz * zig.w[iz];
    }
}

void appliquer_alterations(const Alterations& a, std::span<float> signal) {
    const auto gain = static_cast<float>(std::pow(10.0, a.gain_db / 20));
    const auto continu = static_cast<float>(a.continu);
    if (a.rsb_db) {
        const auto sigma = static_cast<float>(std::sqrt(a.puissance_signal / std::pow(10.0, *a.rsb_db / 10)));
        BruitBlanc bruit(a.graine);
        bruit.ajouter(signal, sigma);
    }
    for (auto& x : signal) x = std::min(std::max(x * gain + continu, -1.0f), 1.0f);
}

}  // namespace normes
