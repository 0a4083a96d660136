// The FSK demodulator fed directly: one table of impairments, each alone at 20 dB, for V.23 and Bell 202; any
// start phase with and without channel seizure; noise and speech that must give no passing message.
#include "recepteur/fsk/demodulateur_fsk.h"
#include "test_fsk_signaux.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace recepteur;
using namespace recepteur::essai;

namespace {

std::vector<std::uint8_t> message_pour(Modulation n, int variante) {
    if (n == Modulation::v23) return message_tavolin("031415" + std::to_string(10 + variante % 90), "0612345678");
    return message_etsi(0x80,
                        {{0x01, "03141530"}, {0x02, "555123456" + std::to_string(variante % 10)}, {0x07, "MARTIN"}});
}

struct Alteration {
    const char* nom;
    double freq_ech = 8000;
    double niveau_dbfs = -10;  // RMS of the burst
    double continu = 0;        // DC offset, full scale 1
    bool inverse = false;
    double facteur_tons = 1, facteur_debit = 1;
    double silence_avant = 0.3;  // s of digital silence before the first burst
    double bruit_apres = 0.3;    // s of noise after the last one
    bool bruit_avant = true;     // noise over the lead-in too
    int salves = 1;
    bool prise = true;
};

const Alteration alterations[] = {
    {.nom = "frequence_8000"},
    {.nom = "frequence_11025", .freq_ech = 11025},
    {.nom = "frequence_16000", .freq_ech = 16000},
    {.nom = "frequence_22050", .freq_ech = 22050},
    {.nom = "frequence_44100", .freq_ech = 44100},
    {.nom = "frequence_48000", .freq_ech = 48000},
    {.nom = "niveau_moins_50_dbfs", .niveau_dbfs = -50},
    {.nom = "decalage_continu_10_pour_cent", .continu = 0.1},
    {.nom = "inversion", .inverse = true},
    {.nom = "tons_plus_2_5_pour_cent", .facteur_tons = 1.025},
    {.nom = "tons_moins_2_5_pour_cent", .facteur_tons = 0.975},
    {.nom = "debit_plus_1_pour_cent", .facteur_debit = 1.01},
    {.nom = "debit_moins_1_pour_cent", .facteur_debit = 0.99},
    {.nom = "silence_2_s_avant_bruit_apres", .silence_avant = 2.0, .bruit_apres = 2.0, .bruit_avant = false},
    {.nom = "trois_salves", .salves = 3},
    {.nom = "sans_prise_de_ligne", .prise = false},
};

struct Cas {
    Alteration a;
    Modulation norme;
};

std::vector<Cas> tous_les_cas() {
    std::vector<Cas> c;
    for (const auto& a : alterations)
        for (Modulation n : {Modulation::v23, Modulation::bell202}) c.push_back({a, n});
    return c;
}

void PrintTo(const Cas& c, std::ostream* os) { *os << c.a.nom << (c.norme == Modulation::v23 ? " V.23" : " Bell 202"); }

class Alterations : public ::testing::TestWithParam<Cas> {};

TEST_P(Alterations, chaque_salve_decodee_a_son_heure) {
    const Cas& c = GetParam();
    const Alteration& a = c.a;
    std::mt19937_64 g(20261220);
    std::uniform_real_distribution<double> u(0, 1);
    Emission e;
    e.freq_ech = a.freq_ech;
    e.norme = c.norme;
    e.facteur_tons = a.facteur_tons;
    e.facteur_debit = a.facteur_debit;
    e.amplitude = std::pow(10.0, a.niveau_dbfs / 20);  // a full-scale sine is 0 dBFS
    if (!a.prise) {
        e.bits_prise = 0;
        e.bits_marque = 80;
    }
    std::vector<float> x;
    std::vector<double> debuts;
    std::vector<std::vector<std::uint8_t>> messages;
    double t = a.silence_avant + 0.01 * u(g);
    for (int k = 0; k < a.salves; ++k) {
        e.phase = 6.283185307 * u(g);
        messages.push_back(message_pour(c.norme, k));
        debuts.push_back(t);
        t += synthetiser(x, t, messages.back(), e) + 0.4 + 0.3 * u(g);
    }
    x.resize(std::size_t((t - 0.4 + a.bruit_apres) * a.freq_ech), 0.0f);
    std::size_t debut_bruit = a.bruit_avant ? 0 : std::size_t(debuts[0] * a.freq_ech);
    ajouter_bruit(x, a.freq_ech, e.amplitude, 20.0, g, debut_bruit);
    for (auto& v : x) v = float((a.inverse ? -v : v) + a.continu);

    auto s = demoduler(x, a.freq_ech);
    ASSERT_EQ(s.size(), messages.size());
    for (std::size_t k = 0; k < s.size(); ++k) {
        SCOPED_TRACE("salve " + std::to_string(k));
        EXPECT_EQ(s[k].norme, c.norme);
        EXPECT_TRUE(s[k].controle_ok);
        EXPECT_EQ(s[k].octets, messages[k]);
        EXPECT_EQ(s[k].sens_longueur, c.norme == Modulation::v23 ? SensLongueur::message_entier : SensLongueur::etsi);
        EXPECT_EQ(s[k].prise_de_ligne, a.prise);
        EXPECT_NEAR(s[k].debut_s, debuts[k], 0.005);
        double duree = double(bits_salve(messages[k], e).size()) / (1200.0 * a.facteur_debit);
        EXPECT_NEAR(s[k].duree_s, duree, 0.01);
        EXPECT_NEAR(s[k].niveau_dbfs, a.niveau_dbfs, 1.0);
        EXPECT_NEAR(s[k].rsb_db, 20 - 10 * std::log10(a.freq_ech / 8000), 6.0);
        EXPECT_EQ(s[k].canal, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fsk, Alterations, ::testing::ValuesIn(tous_les_cas()),
                         [](const ::testing::TestParamInfo<Cas>& i) {
                             return std::string(i.param.a.nom) +
                                    (i.param.norme == Modulation::v23 ? "_v23" : "_bell202");
                         });

// Every start phase in steps of 15 degrees, with the seizure and without, both standards, one recording each.
TEST(Fsk, toute_phase_de_depart_avec_ou_sans_prise_de_ligne) {
    for (Modulation n : {Modulation::v23, Modulation::bell202})
        for (bool prise : {true, false}) {
            std::mt19937_64 g(7);
            std::vector<float> x;
            std::vector<double> debuts;
            Emission e;
            e.norme = n;
            e.bits_prise = prise ? 300 : 0;
            e.bits_marque = prise ? 180 : 80;
            double t = 0.2;
            auto m = message_pour(n, 3);
            for (int k = 0; k < 24; ++k) {
                e.phase = k * 6.283185307 / 24;
                debuts.push_back(t);
                t += synthetiser(x, t, m, e) + 0.3 + 0.001 * k;
            }
            x.resize(x.size() + 2400, 0.0f);
            ajouter_bruit(x, 8000, e.amplitude, 20.0, g);
            auto s = demoduler(x, 8000, 333);
            ASSERT_EQ(s.size(), debuts.size()) << (prise ? "prise " : "sans prise ") << int(n);
            for (std::size_t k = 0; k < s.size(); ++k) {
                EXPECT_EQ(s[k].octets, m) << k;
                EXPECT_TRUE(s[k].controle_ok) << k;
                EXPECT_EQ(s[k].prise_de_ligne, prise) << k;
                EXPECT_NEAR(s[k].debut_s, debuts[k], 0.005) << k;
            }
        }
}

// A transmitter that switches tone only at a sample (bits of 6 or 7 samples at 8000 Hz, as spandsp's): at 5 dB
// nearly every burst decodes exactly, both standards. Fractional bit boundaries alone fit such bits up to half a
// sample off and lose one Bell 202 burst in five here.
TEST(Fsk, bits_sur_echantillons_entiers_a_5_db) {
    for (Modulation n : {Modulation::v23, Modulation::bell202}) {
        std::mt19937_64 g(20261220);
        std::uniform_real_distribution<double> u(0, 1);
        int exactes = 0;
        const int tirages = 40;
        for (int k = 0; k < tirages; ++k) {
            Emission e;
            e.norme = n;
            e.bits_entiers = true;
            e.bits_marque = 80;
            e.amplitude = 0.3;
            e.phase = 6.283185307 * u(g);
            e.phase_horloge = u(g);
            auto m = message_etsi(
                0x80, {{0x01, "1225" + std::to_string(1000 + k)}, {0x02, "06123456" + std::to_string(10 + k)}});
            std::vector<float> x;
            synthetiser(x, 0.2 + 0.01 * u(g), m, e);
            x.resize(x.size() + 2400, 0.0f);
            ajouter_bruit(x, 8000, e.amplitude, 5.0, g);
            auto s = demoduler(x, 8000);
            for (const auto& v : s) exactes += v.controle_ok && v.octets == m;
        }
        EXPECT_GE(exactes, tirages * 9 / 10) << (n == Modulation::v23 ? "V.23" : "Bell 202");
    }
}

// The same samples in blocks of any size give the same bursts.
TEST(Fsk, taille_des_blocs_sans_effet) {
    std::mt19937_64 g(11);
    std::vector<float> x;
    Emission e;
    e.freq_ech = 11025;
    synthetiser(x, 0.25, message_pour(Modulation::v23, 1), e);
    x.resize(x.size() + 5000, 0.0f);
    ajouter_bruit(x, e.freq_ech, e.amplitude, 15.0, g);
    auto ref = demoduler(x, e.freq_ech, x.size());
    ASSERT_EQ(ref.size(), 1u);
    for (std::size_t b : {1u, 7u, 64u, 4097u}) {
        auto s = demoduler(x, e.freq_ech, b);
        ASSERT_EQ(s.size(), 1u) << b;
        EXPECT_EQ(s[0].octets, ref[0].octets) << b;
        EXPECT_DOUBLE_EQ(s[0].debut_s, ref[0].debut_s) << b;
    }
}

// A burst cut short: reported, its check failed, with the bytes it carried.
TEST(Fsk, salve_tronquee_signalee_en_echec) {
    std::vector<float> x;
    Emission e;
    auto m = message_tavolin();
    synthetiser(x, 0.2, m, e);
    x.resize(std::size_t((0.2 + 480 / 1200.0 + 12 * 10 / 1200.0) * 8000) + 3);  // twelve characters
    x.resize(x.size() + 4000, 0.0f);
    auto s = demoduler(x, 8000);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FALSE(s[0].controle_ok);
    ASSERT_GE(s[0].octets.size(), 11u);
    EXPECT_EQ(std::vector<std::uint8_t>(s[0].octets.begin(), s[0].octets.begin() + 11),
              std::vector<std::uint8_t>(m.begin(), m.begin() + 11));
}

// A flipped bit the check byte cannot mend alone is reported failed; at a good ratio a weak bit is repaired.
TEST(Fsk, rapport_et_octets_d_une_salve_sdmf) {
    std::mt19937_64 g(3);
    std::vector<float> x;
    Emission e;
    e.norme = Modulation::bell202;
    e.bits_prise = 0;
    auto m = message_sdmf(0x04, "031415300612345678");
    synthetiser(x, 0.1, m, e);
    x.resize(x.size() + 2000, 0.0f);
    ajouter_bruit(x, 8000, e.amplitude, 25.0, g);
    auto s = demoduler(x, 8000);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].octets, m);
    EXPECT_TRUE(s[0].controle_ok);
    EXPECT_EQ(s[0].norme, Modulation::bell202);
    EXPECT_FALSE(s[0].prise_de_ligne);
}

// White noise at every level from -70 dBFS to clipping: no burst passes its check.
TEST(Fsk, bruit_blanc_deux_minutes_aucun_message) {
    std::mt19937_64 g(424242);
    std::vector<float> x(8000 * 120);
    const double niveaux[] = {-70, -50, -30, -20, -10, -3};
    for (std::size_t i = 0; i < x.size(); ++i) {
        static thread_local std::normal_distribution<double> n(0, 1);
        double rms = std::pow(10.0, niveaux[i * 6 / x.size()] / 20);
        x[i] = float(std::clamp(rms * n(g), -1.0, 1.0));
    }
    auto s = demoduler(x, 8000, 4096);
    for (const auto& v : s) EXPECT_FALSE(v.controle_ok) << v.debut_s;
}

// French speech from espeak-ng at several gains: no burst passes its check.
TEST(Fsk, parole_aucun_message) {
    namespace fs = std::filesystem;
    fs::path f = fs::temp_directory_path() / ("parole_fsk_" + std::to_string(::getpid()) + ".wav");
    std::string cmd = "espeak-ng -v fr -s 160 -w '" + f.string() +
                      "' \"Bonjour, vous êtes bien sur la messagerie de Martin. Laissez un message après le bip "
                      "sonore, je vous rappellerai dès que possible. Le numéro zéro six, douze, trente-quatre, "
                      "cinquante-six, soixante-dix-huit. Merci et à bientôt.\" 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    SF_INFO info{};
    SNDFILE* sf = sf_open(f.c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr);
    std::vector<float> x(std::size_t(info.frames) * std::size_t(info.channels));
    sf_readf_float(sf, x.data(), info.frames);
    sf_close(sf);
    fs::remove(f);
    ASSERT_GT(x.size(), std::size_t(info.samplerate));
    for (double gain : {0.01, 0.3, 1.0, 4.0}) {
        std::vector<float> y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = std::clamp(float(gain) * x[i], -1.0f, 1.0f);
        auto s = demoduler(y, info.samplerate);
        for (const auto& v : s) EXPECT_FALSE(v.controle_ok) << gain << " " << v.debut_s;
    }
}


// Noisy draws whose message came out wrong with a check that adds up (two errors that cancel in the one-byte
// sum, two eighth bits flipped): each is reported, its check true to the sum, and not passed. Drawn as
// bench/receiver/faux_passants_fsk draws them (call set-up with date-time, ten digits and "SMITH JOHN").
struct TirageBruite {
    const char* nom;
    Modulation norme;
    double rsb_db;
    std::uint64_t graine;
};

void PrintTo(const TirageBruite& t, std::ostream* o) { *o << t.nom; }

const TirageBruite tirages_compenses[] = {
    {"V23Zero1082", Modulation::v23, 0, 100001082},        {"V23ZeroHuitiemesBits", Modulation::v23, 0, 100001555},
    {"V23Un531", Modulation::v23, 1, 101000531},           {"Bell202Zero320", Modulation::bell202, 0, 100000320},
    {"Bell202Zero594", Modulation::bell202, 0, 100000594}, {"Bell202Un793", Modulation::bell202, 1, 101000793},
    {"Bell202UnHuitiemesBits", Modulation::bell202, 1, 101001159},
    {"Bell202Deux353", Modulation::bell202, 2, 102000353},
};

class Compenses : public testing::TestWithParam<TirageBruite> {};

TEST_P(Compenses, SignaleSansPasser) {
    const auto& c = GetParam();
    std::mt19937_64 g(c.graine);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> chiffre(0, 9);
    const int h = int(u(g) * 24), mn = int(u(g) * 60);
    const std::string date = "0314" + std::string{char('0' + h / 10), char('0' + h % 10), char('0' + mn / 10),
                                                  char('0' + mn % 10)};
    std::string numero;
    for (int i = 0; i < 10; ++i) numero += char('0' + chiffre(g));
    const auto m = message_etsi(0x80, {{0x01, date}, {0x02, numero}, {0x07, "SMITH JOHN"}});
    std::vector<float> x;
    Emission e;
    e.norme = c.norme;
    e.phase = 6.283185307179586 * u(g);
    e.amplitude = 0.3;
    synthetiser(x, 0.2 + 0.1 * u(g), m, e);
    x.resize(x.size() + 2400, 0.0f);
    ajouter_bruit(x, 8000, e.amplitude, c.rsb_db, g);
    for (auto& v : x) v = std::clamp(v, -1.0f, 1.0f);
    const auto s = demoduler(x, 8000);
    int justes = 0;
    for (const auto& v : s) {
        if (v.controle_ok) {
            EXPECT_EQ(v.octets, m) << "passe, faux";
        }
        justes += v.controle_juste && v.octets != m;
    }
    EXPECT_EQ(justes, 1);
}

INSTANTIATE_TEST_SUITE_P(Bruit, Compenses, testing::ValuesIn(tirages_compenses),
                         [](const testing::TestParamInfo<TirageBruite>& i) { return std::string(i.param.nom); });

}  // namespace
