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

double BruitBlanc::uniforme() {
    const std::uint64_t resultat = s[0] + s[3];
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotation(s[3], 45);
    // 53 high bits to [0, 2), then [-1, 1).
    return static_cast<double>(resultat >> 11) * 0x1.0p-52 - 1.0;
}

double BruitBlanc::normal() {
    if (a_reserve) {
        a_reserve = false;
        return reserve;
    }
    double u, v, r;
    do {
        u = uniforme();
        v = uniforme();
        r = u * u + v * v;
    } while (r >= 1 || r == 0);
    const double f = std::sqrt(-2 * std::log(r) / r);
    reserve = v * f;
    a_reserve = true;
    return u * f;
}

void appliquer_alterations(const Alterations& a, std::span<float> signal) {
    const double gain = std::pow(10.0, a.gain_db / 20);
    const double continu = a.continu;
    if (a.rsb_db) {
        const double sigma = std::sqrt(a.puissance_signal / std::pow(10.0, *a.rsb_db / 10));
        BruitBlanc bruit(a.graine);
        for (auto& x : signal) {
            const double y = (x + sigma * bruit.normal()) * gain + continu;
            x = static_cast<float>(std::clamp(y, -1.0, 1.0));
        }
    } else {
        for (auto& x : signal) x = static_cast<float>(std::clamp(x * gain + continu, -1.0, 1.0));
    }
}

}  // namespace normes
