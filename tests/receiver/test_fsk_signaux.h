// Test signals for the FSK receiver, made here and independently of it: a phase-continuous two-tone synthesis
// of a caller-ID burst (channel seizure, mark run, characters) at any rate, start time (to a fraction of a
// sample) or with bits on whole samples, start phase, tone and bit-rate error, level, DC offset and polarity; white
// Gaussian noise at a stated signal-to-noise ratio in 0..4000 Hz; and the messages the tests send.
#pragma once

#include "recepteur/fsk/demodulateur_fsk.h"
#include "recepteur/salve/salve.h"

#include "octet_controle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace recepteur::essai {

// The demodulator fed `morceau` samples at a time, then flushed.
inline std::vector<Salve> demoduler(const std::vector<float>& x, double fs, std::size_t morceau = 1000) {
    DemodulateurFsk d(fs, 0);
    std::vector<Salve> s;
    for (std::size_t i = 0; i < x.size(); i += morceau) d.pousser(x.data() + i, std::min(morceau, x.size() - i), s);
    d.terminer(s);
    return s;
}

struct Emission {
    double freq_ech = 8000;
    Modulation norme = Modulation::v23;
    int bits_prise = 300;  // alternating bits 0, 1, ... (0 for none)
    int bits_marque = 180;
    double facteur_tons = 1.0;  // both tones scaled
    double facteur_debit = 1.0;
    double amplitude = 0.5;     // peak, full scale 1
    double phase = 0;           // start phase, radians
    int bits_entre = 0;         // mark bits between characters
    bool bits_entiers = false;  // tone switched only at a sample, as a DDS transmitter does (bits of 6 or 7
                                // samples at 8000 Hz), phase continuous
    double phase_horloge = 0;   // with bits_entiers: the bit clock's phase at the first sample, in [0, 1)
};

inline std::vector<int> bits_salve(const std::vector<std::uint8_t>& octets, const Emission& e) {
    std::vector<int> b;
    for (int i = 0; i < e.bits_prise; ++i) b.push_back(i % 2);
    for (int i = 0; i < e.bits_marque; ++i) b.push_back(1);
    for (std::size_t k = 0; k < octets.size(); ++k) {
        if (k > 0)
            for (int i = 0; i < e.bits_entre; ++i) b.push_back(1);
        b.push_back(0);
        for (int d = 0; d < 8; ++d) b.push_back((octets[k] >> d) & 1);
        b.push_back(1);
    }
    return b;
}

// Adds the burst to x from time `debut_s`; returns its duration in seconds. x grows as needed.
inline double synthetiser(std::vector<float>& x, double debut_s, const std::vector<std::uint8_t>& octets,
                          const Emission& e) {
    const double deux_pi = 6.283185307179586;
    const double fm = (e.norme == Modulation::bell202 ? 1200.0 : 1300.0) * e.facteur_tons;
    const double fsp = (e.norme == Modulation::bell202 ? 2200.0 : 2100.0) * e.facteur_tons;
    const double tb = 1.0 / (1200.0 * e.facteur_debit);
    auto bits = bits_salve(octets, e);
    const double duree = double(bits.size()) * tb;
    auto i0 = std::size_t(std::ceil(debut_s * e.freq_ech));
    auto i1 = std::size_t(std::ceil((debut_s + duree) * e.freq_ech));
    if (x.size() < i1) x.resize(i1, 0.0f);
    if (e.bits_entiers) {
        // The bit clock counts in samples; a new bit takes effect at the first sample past its boundary.
        double ph = e.phase, horloge = e.phase_horloge;
        std::size_t k = 0;
        for (std::size_t i = i0; k < bits.size(); ++i) {
            if (x.size() <= i) x.resize(i + 1, 0.0f);
            x[i] += float(e.amplitude * std::sin(ph));
            ph += deux_pi * (bits[k] ? fm : fsp) / e.freq_ech;
            horloge += 1200.0 * e.facteur_debit / e.freq_ech;
            if (horloge >= 1) {
                horloge -= 1;
                ++k;
            }
        }
        return duree;
    }
    double phi_bit = e.phase;
    std::size_t k = 0;
    double t_bit = debut_s;
    for (std::size_t i = i0; i < i1; ++i) {
        double t = double(i) / e.freq_ech;
        while (k + 1 < bits.size() && t >= t_bit + tb) {
            phi_bit += deux_pi * (bits[k] ? fm : fsp) * tb;
            t_bit += tb;
            ++k;
        }
        double f = bits[k] ? fm : fsp;
        x[i] += float(e.amplitude * std::sin(phi_bit + deux_pi * f * (t - t_bit)));
    }
    return duree;
}

// White Gaussian noise whose power in 0..4000 Hz is the burst's power (amplitude²/2) less `rsb_db`.
inline void ajouter_bruit(std::vector<float>& x, double freq_ech, double amplitude, double rsb_db, std::mt19937_64& g,
                          std::size_t debut = 0, std::size_t fin = SIZE_MAX) {
    double p_s = amplitude * amplitude / 2;
    double p_b = p_s / std::pow(10.0, rsb_db / 10) * (freq_ech / 2) / 4000.0;
    std::normal_distribution<double> n(0.0, std::sqrt(p_b));
    fin = std::min(fin, x.size());
    for (std::size_t i = debut; i < fin; ++i) x[i] += float(n(g));
}

// The call set-up message as Tavolin writes it: its length byte counts the whole 25 bytes.
inline std::vector<std::uint8_t> message_tavolin(const std::string& date8 = "12251830",
                                                 const std::string& numero = "0123456789") {
    std::vector<std::uint8_t> m = {0x80, 25, 0x01, 0x08};
    for (char c : date8) m.push_back(std::uint8_t(c));
    m.push_back(0x02);
    m.push_back(0x0A);
    for (char c : numero) m.push_back(std::uint8_t(c));
    return essais::avec_octet_controle(m);
}

// A message in the usual sense: the length byte counts the parameter bytes. Parameters as type, value.
inline std::vector<std::uint8_t> message_etsi(std::uint8_t type,
                                              const std::vector<std::pair<std::uint8_t, std::string>>& params) {
    std::vector<std::uint8_t> m = {type, 0};
    for (const auto& [t, v] : params) {
        m.push_back(t);
        m.push_back(std::uint8_t(v.size()));
        for (char c : v) m.push_back(std::uint8_t(c));
    }
    m[1] = std::uint8_t(m.size() - 2);
    return essais::avec_octet_controle(m);
}

// A single-data message: type, length, plain bytes, check byte.
inline std::vector<std::uint8_t> message_sdmf(std::uint8_t type, const std::string& texte) {
    std::vector<std::uint8_t> m = {type, std::uint8_t(texte.size())};
    for (char c : texte) m.push_back(std::uint8_t(c));
    return essais::avec_octet_controle(m);
}

}  // namespace recepteur::essai
