#include "modulateur_fsk.h"

#include <cmath>
#include <numbers>

namespace normes {

void ajouter_octet(std::vector<std::uint8_t>& bits, std::uint8_t octet) {
    bits.push_back(0);
    for (int b = 0; b < 8; ++b) bits.push_back((octet >> b) & 1);
    bits.push_back(1);
}

namespace {

// Start of bit n, in samples after the first bit's start.
long double debut_bit(const ModulateurFsk& m, std::size_t n) {
    return static_cast<long double>(n) * m.frequence_ech / m.debit;
}

// First sample at or after a position.
std::size_t premier_a_partir(long double position) {
    return static_cast<std::size_t>(std::ceil(position - 1e-9L));
}

}  // namespace

std::size_t echantillons_pour(const ModulateurFsk& m, std::size_t nombre_bits) {
    return premier_a_partir(debut_bit(m, nombre_bits));
}

void moduler(const ModulateurFsk& m, std::span<const std::uint8_t> bits, std::vector<float>& sortie) {
    const std::size_t origine = sortie.size();
    const std::size_t total = echantillons_pour(m, bits.size());
    sortie.resize(origine + total);
    float* const s = sortie.data() + origine;

    constexpr double tour = 2 * std::numbers::pi;
    const double w_un = tour * m.f_un / m.frequence_ech, w_zero = tour * m.f_zero / m.frequence_ech;
    const double rot_un_re = std::cos(w_un), rot_un_im = std::sin(w_un);
    const double rot_zero_re = std::cos(w_zero), rot_zero_im = std::sin(w_zero);
    const double amplitude = m.amplitude;

    double phase = 0;  // at the start of the current bit, within one turn
    std::size_t k = 0;
    for (std::size_t n = 0; n < bits.size(); ++n) {
        const bool un = bits[n] != 0;
        const double w = un ? w_un : w_zero;
        const long double debut = debut_bit(m, n);
        const std::size_t fin = std::min(premier_a_partir(debut_bit(m, n + 1)), total);
        // Exact phase at the bit's first sample, then one rotation per sample.
        double z_re, z_im;
        const double p0 = phase + w * static_cast<double>(static_cast<long double>(k) - debut);
        z_re = std::cos(p0);
        z_im = std::sin(p0);
        const double r_re = un ? rot_un_re : rot_zero_re, r_im = un ? rot_un_im : rot_zero_im;
        for (; k < fin; ++k) {
            s[k] = static_cast<float>(amplitude * z_im);
            const double re = z_re * r_re - z_im * r_im;
            z_im = z_re * r_im + z_im * r_re;
            z_re = re;
        }
        // Phase at the next bit's start: this bit's whole length at its tone.
        phase = std::fmod(phase + tour * (un ? m.f_un : m.f_zero) / m.debit, tour);
    }
}

}  // namespace normes
