// The FSK modulator against the ideal continuous-phase waveform, computed
// here independently from each sample's own time (bit edges at n / rate,
// phase the integral of the frequency): edges land where they should at
// every rate, and nothing drifts over ten seconds. Then DTMF timing and tones.
#include "standards/dtmf.h"
#include "standards/modulateur_fsk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace normes;

namespace {

struct CasModulation {
    const char* nom;
    double frequence_ech, f_un, f_zero, debit;
};

void PrintTo(const CasModulation& c, std::ostream* os) { *os << c.nom; }

const CasModulation cas_modulation[] = {
    {"V23_8000", 8000, 1300, 2100, 1200},
    {"V23_11025", 11025, 1300, 2100, 1200},
    {"V23_22050", 22050, 1300, 2100, 1200},
    {"V23_44100", 44100, 1300, 2100, 1200},
    {"V23_48000", 48000, 1300, 2100, 1200},
    {"V23_96000", 96000, 1300, 2100, 1200},
    {"Bell202_8000", 8000, 1200, 2200, 1200},
    {"Bell202_22050", 22050, 1200, 2200, 1200},
    {"Bell202_48000", 48000, 1200, 2200, 1200},
    {"Bell202_44100", 44100, 1200, 2200, 1200},
    {"DebitDecale_44100", 44100, 1300, 2100, 1200 * 1.013},
    {"TonsDecales_22050", 22050, 1300 * 0.985, 2100 * 0.985, 1200},
};

std::vector<std::uint8_t> bits_au_hasard(std::size_t n) {
    std::mt19937 g(12345);
    std::vector<std::uint8_t> b(n);
    for (auto& x : b) x = g() & 1;
    return b;
}

class Modulation : public testing::TestWithParam<CasModulation> {};

}  // namespace

// Ten seconds of random bits: every sample within 1e-5 of the ideal waveform.
TEST_P(Modulation, FormeIdealeSansDerive) {
    const auto& c = GetParam();
    const ModulateurFsk m{c.frequence_ech, c.f_un, c.f_zero, c.debit, 0.8};
    const auto bits = bits_au_hasard(12000);
    std::vector<float> s(7, 0.0f);  // the burst starts after a few samples
    moduler(m, bits, s);
    const std::size_t origine = 7;
    ASSERT_EQ(s.size() - origine, static_cast<std::size_t>(std::ceil(12000 * c.frequence_ech / c.debit - 1e-9)));

    // Ideal phase: the whole bits before, at their tones, plus the current one.
    long double phase_bits = 0;  // in turns, at the start of bit n
    std::size_t n = 0;
    double ecart_max = 0;
    for (std::size_t k = origine; k < s.size(); ++k) {
        const long double t = static_cast<long double>(k - origine) / c.frequence_ech;  // seconds
        while (n + 1 < bits.size() && t >= static_cast<long double>(n + 1) / c.debit) {
            phase_bits += (bits[n] ? c.f_un : c.f_zero) / static_cast<long double>(c.debit);
            ++n;
        }
        const long double f = bits[n] ? c.f_un : c.f_zero;
        const long double tours = phase_bits + f * (t - static_cast<long double>(n) / c.debit);
        const double ideal =
            0.8 * std::sin(static_cast<double>(2 * std::numbers::pi_v<long double> * (tours - std::floor(tours))));
        ecart_max = std::max(ecart_max, std::abs(ideal - s[k]));
    }
    EXPECT_LT(ecart_max, 1e-5);
}

// No phase jump: from one sample to the next the signal moves no more than
// the faster tone can.
TEST_P(Modulation, PhaseContinue) {
    const auto& c = GetParam();
    const ModulateurFsk m{c.frequence_ech, c.f_un, c.f_zero, c.debit, 1.0};
    std::vector<std::uint8_t> bits;
    for (int i = 0; i < 2000; ++i) bits.push_back(i % 3 == 0);
    std::vector<float> s;
    moduler(m, bits, s);
    const double pas_max = 2 * std::sin(std::numbers::pi * std::max(c.f_un, c.f_zero) / c.frequence_ech);
    for (std::size_t k = 1; k < s.size(); ++k) ASSERT_LE(std::abs(s[k] - s[k - 1]), pas_max + 1e-6) << k;
}

INSTANTIATE_TEST_SUITE_P(Cas, Modulation, testing::ValuesIn(cas_modulation),
                         [](const testing::TestParamInfo<CasModulation>& i) { return std::string(i.param.nom); });

TEST(Modulation, OctetEnDixBits) {
    std::vector<std::uint8_t> b;
    ajouter_octet(b, 0x80);
    ajouter_octet(b, 0x19);
    EXPECT_EQ(b, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1}));
}

// At 8000 Hz a bit is 6 2/3 samples: three bits take exactly 20 samples, and
// bit n's first sample is ceil(20 n / 3).
TEST(Modulation, BordsDeBitsA8000) {
    const ModulateurFsk m{8000, 1300, 2100, 1200, 1};
    EXPECT_EQ(echantillons_pour(m, 3), 20u);
    EXPECT_EQ(echantillons_pour(m, 1), 7u);
    EXPECT_EQ(echantillons_pour(m, 2), 14u);
    EXPECT_EQ(echantillons_pour(m, 12000), 80000u);
}

namespace {

// Strength of a frequency over a block (Goertzel), relative to the block's amplitude.
double force(const float* x, std::size_t n, double f, double fe) {
    const double w = 2 * std::numbers::pi * f / fe, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double s0 = x[k] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) * 2 / static_cast<double>(n);
}

}  // namespace

// Every digit: its two tones at the asked amplitude, the other six absent,
// starting at i × (tone + pause) to the nearest sample, silent in the pause.
TEST(Dtmf, TonsEtTempsDeChaqueChiffre) {
    const std::string chiffres = "0123456789ABCD*#";
    const double lignes[] = {697, 770, 852, 941}, colonnes[] = {1209, 1336, 1477, 1633};
    for (double fe : {8000.0, 22050.0, 44100.0}) {
        GenerateurDtmf g{fe, 65, 55, 0.25, 1};
        std::vector<float> s;
        generer_dtmf(g, chiffres, s);
        const auto tonalite = static_cast<std::size_t>(std::llround(65 * fe / 1000));
        for (std::size_t i = 0; i < chiffres.size(); ++i) {
            const auto debut = static_cast<std::size_t>(std::llround(120.0 * static_cast<double>(i) * fe / 1000));
            if (debut > 0) {
                EXPECT_EQ(s[debut - 1], 0.0f) << chiffres[i];
            }
            EXPECT_EQ(s[debut], 0.0f) << chiffres[i];  // both sines start at 0
            EXPECT_NE(s[debut + 1], 0.0f) << chiffres[i];
            EXPECT_NE(s[debut + tonalite - 1], 0.0f) << chiffres[i];
            EXPECT_EQ(s[debut + tonalite], 0.0f) << chiffres[i];
            auto [fb, fh] = frequences_dtmf(chiffres[i]);
            for (double f : lignes)
                EXPECT_NEAR(force(&s[debut], tonalite, f, fe), f == fb ? 0.25 : 0, 0.03) << chiffres[i];
            for (double f : colonnes)
                EXPECT_NEAR(force(&s[debut], tonalite, f, fe), f == fh ? 0.25 : 0, 0.03) << chiffres[i];
        }
        EXPECT_EQ(s.size(), static_cast<std::size_t>(std::llround(120.0 * 16 * fe / 1000)));
    }
}
