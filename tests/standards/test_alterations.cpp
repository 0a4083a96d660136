// Impairments measured on the signal: the noise's power against the asked
// ratio and its reproducibility, gain, DC offset, clipping, and the tone and
// bit-rate offsets seen in the samples.
#include "standards/alterations.h"
#include "standards/signal_normes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace normes;

namespace {

double moyenne(std::span<const float> x) {
    double s = 0;
    for (float v : x) s += v;
    return s / static_cast<double>(x.size());
}

double puissance(std::span<const float> x) {
    double s = 0;
    for (float v : x) s += double(v) * v;
    return s / static_cast<double>(x.size());
}

const ChampsMessage appel{.date = "12251830", .numero = "0123456789", .nom = "DUPONT JEAN"};

}  // namespace

TEST(Bruit, GaussienCentreDeVarianceUn) {
    BruitBlanc b(7);
    double s1 = 0, s2 = 0, s4 = 0;
    const int n = 400000;
    for (int i = 0; i < n; ++i) {
        const double x = b.normal();
        s1 += x;
        s2 += x * x;
        s4 += x * x * x * x;
    }
    EXPECT_NEAR(s1 / n, 0, 0.01);
    EXPECT_NEAR(s2 / n, 1, 0.01);
    EXPECT_NEAR(s4 / n / ((s2 / n) * (s2 / n)), 3, 0.05);  // kurtosis of a normal law
}

// The noise added to a signal has the power that the ratio asks, to 0.1 dB.
TEST(Bruit, RapportSignalBruit) {
    for (double rsb : {0.0, 10.0, 20.0, 35.0}) {
        ParametresSignal p{.frequence_ech = 48000, .niveau_dbfs = -12};
        const auto propre = synthetiser(appel, p);
        p.rsb_db = rsb;
        const auto bruite = synthetiser(appel, p);
        ASSERT_EQ(propre.size(), bruite.size());
        std::vector<float> bruit(propre.size());
        for (std::size_t i = 0; i < bruit.size(); ++i) bruit[i] = bruite[i] - propre[i];
        const double signal = std::pow(10.0, -12.0 / 10) / 2;  // a sine's power
        EXPECT_NEAR(10 * std::log10(signal / puissance(bruit)), rsb, 0.1) << rsb;
        EXPECT_NEAR(10 * std::log10(puissance(propre)), 10 * std::log10(signal), 0.05);
    }
}

TEST(Bruit, MemeGraineMemeBruit) {
    ParametresSignal p{.rsb_db = 15, .graine = 42};
    const auto a = synthetiser(appel, p), b = synthetiser(appel, p);
    EXPECT_EQ(a, b);
    p.graine = 43;
    EXPECT_NE(synthetiser(appel, p), a);
}

// Silence around the burst: it carries the noise too.
TEST(Bruit, AussiDansLeSilence) {
    ParametresSignal p{.silence_avant_ms = 100, .rsb_db = 20};
    const auto s = synthetiser(appel, p);
    EXPECT_GT(puissance(std::span(s).first(800)), 0.5 * std::pow(10.0, -1.0) / 2 / 100);
}

TEST(Gain, MultiplieLeSignal) {
    ParametresSignal p{.niveau_dbfs = -20};
    const auto base = synthetiser(appel, p);
    p.gain_db = 6.0206;
    const auto fort = synthetiser(appel, p);
    for (std::size_t i = 0; i < base.size(); ++i) ASSERT_NEAR(fort[i], 2 * base[i], 1e-5);
}

TEST(Gain, EcreteALaPleineEchelle) {
    ParametresSignal p{.niveau_dbfs = -6, .gain_db = 20};
    const auto s = synthetiser(appel, p);
    float max = 0, min = 0;
    for (float v : s) {
        max = std::max(max, v);
        min = std::min(min, v);
    }
    EXPECT_EQ(max, 1.0f);
    EXPECT_EQ(min, -1.0f);
}

TEST(Continu, DecaleLaMoyenne) {
    ParametresSignal p{.silence_avant_ms = 50, .continu = 0.125};
    const auto s = synthetiser(appel, p);
    for (std::size_t i = 0; i < 400; ++i) ASSERT_EQ(s[i], 0.125f);
    // Over the mark run (whole mark cycles are not needed: many cycles average out).
    EXPECT_NEAR(moyenne(std::span(s).subspan(400 + 2000, 1100)), 0.125, 0.01);
}

namespace {

// Rising zero crossings per second over a stretch, from the interpolated crossing times.
double frequence_mesuree(std::span<const float> x, double fe) {
    double premier = -1, dernier = -1;
    int n = 0;
    for (std::size_t k = 1; k < x.size(); ++k) {
        if (x[k - 1] < 0 && x[k] >= 0) {
            const double t = static_cast<double>(k - 1) + x[k - 1] / (x[k - 1] - x[k]);
            if (premier < 0) premier = t;
            dernier = t;
            ++n;
        }
    }
    return (n - 1) / ((dernier - premier) / fe);
}

}  // namespace

// One second of mark with the tones 2 % high: 1326 Hz instead of 1300.
TEST(EcartFrequence, TonsDecales) {
    for (NormeEmission n : {NormeEmission::etsi, NormeEmission::bellcore}) {
        ChampsMessage c = appel;
        c.norme = n;
        c.nom = "DUPONT";
        ParametresSignal p{.frequence_ech = 48000, .bits_prise = 0, .bits_marque = 1200, .ecart_freq_pct = 2};
        const auto s = synthetiser(c, p);
        const double marque = n == NormeEmission::etsi ? 1300 : 1200;
        EXPECT_NEAR(frequence_mesuree(std::span(s).first(48000), 48000), marque * 1.02, 0.05);
        p.ecart_freq_pct = -3;
        const auto s2 = synthetiser(c, p);
        EXPECT_NEAR(frequence_mesuree(std::span(s2).first(48000), 48000), marque * 0.97, 0.05);
    }
}

// The burst lasts its bits at the shifted rate: 1200 × 1.05 bit/s.
TEST(EcartDebit, DureeDuMessage) {
    const ChampsMessage c{.date = "12251830", .numero = "0123456789"};
    const std::size_t bits = 300 + 180 + 10 * construire_contenu(c).trame.size();
    for (double ecart : {5.0, -4.0, 0.0}) {
        ParametresSignal p{.frequence_ech = 44100, .ecart_debit_pct = ecart};
        const auto s = synthetiser(c, p);
        EXPECT_EQ(s.size(), static_cast<std::size_t>(std::ceil(bits * 44100 / (1200 * (1 + ecart / 100)) - 1e-9)));
    }
}

// Silences and the gap between messages, to the sample.
TEST(Signal, SilencesEtIntervalle) {
    const ChampsMessage c{.date = "12251830", .numero = "0123456789"};
    ParametresSignal p{.frequence_ech = 22050};
    const std::size_t un = synthetiser(c, p).size();
    p.silence_avant_ms = 100;
    p.silence_apres_ms = 250;
    p.nombre = 3;
    p.intervalle_ms = 400;
    const auto s = synthetiser(c, p);
    EXPECT_EQ(s.size(), 2205 + 3 * un + 2 * 8820 + 5513);
    for (std::size_t i = 0; i < 2205; ++i) ASSERT_EQ(s[i], 0.0f);
    for (std::size_t i = 2205 + un; i < 2205 + un + 8820; ++i) ASSERT_EQ(s[i], 0.0f);
    EXPECT_NE(s[2205 + un + 8820 + 1], 0.0f);
}

// The level is the tones' peak: -6.0206 dBFS is half of full scale; in dBm0
// 0 dBm0 = -3.14 dBFS.
TEST(Signal, NiveauDeCrete) {
    const ChampsMessage c{.date = "12251830", .numero = "0123456789"};
    ParametresSignal p{.frequence_ech = 96000, .niveau_dbfs = -6.0206};
    float max = 0;
    for (float v : synthetiser(c, p)) max = std::max(max, std::abs(v));
    EXPECT_NEAR(max, 0.5, 0.001);
    EXPECT_NEAR(std::pow(10.0, dbm0_en_dbfs / 20), 0.6966, 0.0001);
}

// Messages with no gap: one phase-continuous burst, three times the bits.
TEST(Signal, SansIntervalleUneSeuleSalve) {
    const ChampsMessage c{.date = "12251830", .numero = "0123456789"};
    ParametresSignal p{.frequence_ech = 44100};
    const std::size_t bits = 300 + 180 + 10 * construire_contenu(c).trame.size();
    p.nombre = 3;
    p.intervalle_ms = 0;
    const auto s = synthetiser(c, p);
    EXPECT_EQ(s.size(), static_cast<std::size_t>(std::ceil(3 * bits * 44100.0 / 1200 - 1e-9)));
    const double pas_max = 2 * std::sin(std::numbers::pi * 2100 / 44100) * std::pow(10.0, -10.0 / 20);
    for (std::size_t k = 1; k < s.size(); ++k) ASSERT_LE(std::abs(s[k] - s[k - 1]), pas_max + 1e-6) << k;
}
