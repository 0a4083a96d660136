#include "modulateur_fsk.h"

#include "faits/caractere_async.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace normes {

void ajouter_octet(std::vector<std::uint8_t>& bits, std::uint8_t octet, int bits_arret) {
    bits.push_back(faits::bit_depart);
    for (int b = 0; b < faits::bits_donnees; ++b)
        bits.push_back(static_cast<std::uint8_t>(faits::bit_donnee(octet, b)));
    bits.insert(bits.end(), static_cast<std::size_t>(std::max(bits_arret, 1)), faits::bit_arret);
}

namespace {

// Start of bit n, in samples after the first bit's start. A sample that
// lands on an edge within rounding has the same value from either bit, the
// phase being continuous there.
double debut_bit(double pas, std::size_t n) { return static_cast<double>(n) * pas; }

// First sample at or after a position.
std::size_t premier_a_partir(double position) { return static_cast<std::size_t>(std::ceil(position - 1e-9)); }

}  // namespace

std::size_t echantillons_pour(const ModulateurFsk& m, std::size_t nombre_bits) {
    return premier_a_partir(debut_bit(m.frequence_ech / m.debit, nombre_bits));
}

void moduler(const ModulateurFsk& m, std::span<const std::uint8_t> bits, std::vector<float>& sortie) {
    const std::size_t origine = sortie.size();
    const std::size_t total = echantillons_pour(m, bits.size());
    sortie.resize(origine + total);
    float* const s = sortie.data() + origine;

    // sin(p0 + w j) = sin p0 cos(w j) + cos p0 sin(w j): one table per tone of
    // the longest bit's samples, so that every sample stands on its own.
    constexpr double tour = 2 * std::numbers::pi;
    const std::size_t longueur_max = static_cast<std::size_t>(std::ceil(m.frequence_ech / m.debit)) + 1;
    const double w[2] = {tour * m.f_zero / m.frequence_ech, tour * m.f_un / m.frequence_ech};
    std::vector<float> tables[2][2];  // [tone][cos, sin], amplitude included
    for (int b = 0; b < 2; ++b) {
        tables[b][0].resize(longueur_max);
        tables[b][1].resize(longueur_max);
        for (std::size_t j = 0; j < longueur_max; ++j) {
            tables[b][0][j] = static_cast<float>(m.amplitude * std::cos(w[b] * static_cast<double>(j)));
            tables[b][1][j] = static_cast<float>(m.amplitude * std::sin(w[b] * static_cast<double>(j)));
        }
    }
    const double avance[2] = {tour * m.f_zero / m.debit, tour * m.f_un / m.debit};
    const double pas = m.frequence_ech / m.debit;

    double phase = 0;  // at the start of the current bit, within one turn
    std::size_t k = 0;
    for (std::size_t n = 0; n < bits.size(); ++n) {
        const int b = bits[n] != 0;
        const double debut = debut_bit(pas, n);
        const std::size_t fin = std::min(premier_a_partir(debut_bit(pas, n + 1)), total);
        // Exact phase at the bit's first sample.
        const double p0 = phase + w[b] * (static_cast<double>(k) - debut);
        const float sp = static_cast<float>(std::sin(p0)), cp = static_cast<float>(std::cos(p0));
        const float* c = tables[b][0].data();
        const float* si = tables[b][1].data();
        float* d = s + k;
        const std::size_t nb = fin - k;
        for (std::size_t j = 0; j < nb; ++j) d[j] = sp * c[j] + cp * si[j];
        k = fin;
        // Phase at the next bit's start: this bit's whole length at its tone.
        phase += avance[b];
        phase -= tour * std::floor(phase / tour);
    }
}

}  // namespace normes
