// The DTMF detector on spandsp's DTMF caller ID: start and end digits, repeated digits, a missing end digit,
// noise, weak levels, any block size, two bursts in a row, and nothing from noise alone.
#include "outils_recepteur.h"

#include "receiver/dtmf.h"

#include <gtest/gtest.h>
#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace essais;
using recepteur::DetecteurDtmf;
using recepteur::Salve;

namespace {

std::vector<Salve> detecter(const Echantillons& x, std::size_t bloc = 4096, int freq_ech = 8000, int canal = 0) {
    DetecteurDtmf d(freq_ech, canal);
    std::vector<Salve> sortie;
    for (std::size_t k = 0; k < x.size(); k += bloc) d.pousser(x.data() + k, std::min(bloc, x.size() - k), sortie);
    d.terminer(sortie);
    return sortie;
}

Echantillons dtmf(const std::vector<ChampAdsi>& champs) {
    return salve_spandsp(ADSI_STANDARD_CLIP_DTMF, 0, champs);
}

Echantillons fois(Echantillons x, double gain) {
    for (auto& v : x) v = static_cast<float>(v * gain);
    return x;
}

Echantillons plus(Echantillons x, const Echantillons& y) {
    for (std::size_t k = 0; k < x.size() && k < y.size(); ++k) x[k] += y[k];
    return x;
}

struct Cas {
    std::string nom;
    std::vector<ChampAdsi> champs;
    char debut;
    std::string chiffres;
    char fin;
};

const std::vector<Cas> cas = {
    {"NumeroTermineParC", {{'A', "0123456789"}, {'C', ""}}, 'A', "0123456789", 'C'},
    {"NumeroTermineParDiese", {{'A', "0612345678"}, {'#', ""}}, 'A', "0612345678", '#'},
    {"AbsenceB", {{'B', "00"}, {'C', ""}}, 'B', "00", 'C'},
    {"AbsenceD", {{'D', "1"}, {'#', ""}}, 'D', "1", '#'},
    {"ChiffresRepetes", {{'A', "1100229*"}, {'C', ""}}, 'A', "1100229*", 'C'},
    {"NumeroEtRenvoi", {{'A', "0123"}, {'D', "0611"}, {'C', ""}}, 'A', "0123D0611", 'C'},
    {"SansChiffreDeFin", {{'A', "123456"}}, 'A', "123456", 0},
};

void PrintTo(const Cas& v, std::ostream* o) { *o << v.nom; }

class Dtmf : public testing::TestWithParam<Cas> {};

TEST_P(Dtmf, ChiffresEntreDebutEtFin) {
    const auto& c = GetParam();
    auto x = suite({silence(0.3), dtmf(c.champs), silence(0.8)});
    auto s = detecter(x);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].norme, recepteur::Modulation::dtmf);
    EXPECT_EQ(s[0].chiffre_debut, c.debut);
    EXPECT_EQ(s[0].chiffres, c.chiffres);
    EXPECT_EQ(s[0].chiffre_fin, c.fin);
    EXPECT_EQ(s[0].controle_ok, c.fin != 0);
    EXPECT_NEAR(s[0].debut_s, 0.3, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Spandsp, Dtmf, testing::ValuesIn(cas),
                         [](const testing::TestParamInfo<Cas>& i) { return i.param.nom; });

const std::vector<ChampAdsi> numero = {{'A', "0123456789"}, {'C', ""}};

struct Condition {
    std::string nom;
    double gain;
    double rsb_db;  // noise in 0 .. 4000 Hz; above 200 no noise
};

void PrintTo(const Condition& v, std::ostream* o) { *o << v.nom; }

class DtmfConditions : public testing::TestWithParam<Condition> {};

TEST_P(DtmfConditions, NumeroLuNiveauEtRsb) {
    const auto& c = GetParam();
    auto signal = fois(suite({silence(0.5), dtmf(numero), silence(0.5)}), c.gain);
    double puissance = 0;
    auto utile = fois(dtmf(numero), c.gain);
    for (float v : utile) puissance += double(v) * v;
    puissance /= static_cast<double>(utile.size());  // tones and their pauses
    auto x = c.rsb_db > 200 ? signal
                            : plus(signal, bruit(double(signal.size()) / 8000, std::sqrt(puissance / std::pow(10, c.rsb_db / 10)), 7));
    auto s = detecter(x);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].chiffres, "0123456789");
    EXPECT_TRUE(s[0].controle_ok);
    // spandsp sends each tone of a digit at about -13 dBFS: both together near -10 dBFS.
    EXPECT_NEAR(s[0].niveau_dbfs, -10.2 + 20 * std::log10(c.gain), 1.0);
    if (c.rsb_db < 200) {
        EXPECT_NEAR(s[0].rsb_db, c.rsb_db + 3, 3);  // the tones' own power, not the pauses'
    } else {
        EXPECT_EQ(s[0].rsb_db, 99);
    }
}

INSTANTIATE_TEST_SUITE_P(Spandsp, DtmfConditions,
                         testing::Values(Condition{"Propre", 1, 1000}, Condition{"Moins40dB", 0.01, 1000},
                                         Condition{"Bruit20dB", 1, 20}, Condition{"Bruit12dB", 1, 12},
                                         Condition{"FaibleEtBruite", 0.03, 20}),
                         [](const testing::TestParamInfo<Condition>& i) { return i.param.nom; });

TEST(Dtmf, TailleDesBlocsSansEffet) {
    auto x = suite({silence(0.21), dtmf(numero), silence(0.6)});
    auto reference = detecter(x);
    ASSERT_EQ(reference.size(), 1u);
    for (std::size_t bloc : {1u, 7u, 100u, 65536u}) {
        auto s = detecter(x, bloc);
        ASSERT_EQ(s.size(), 1u) << bloc;
        EXPECT_EQ(s[0].chiffres, reference[0].chiffres) << bloc;
        EXPECT_EQ(s[0].debut_s, reference[0].debut_s) << bloc;
        EXPECT_EQ(s[0].niveau_dbfs, reference[0].niveau_dbfs) << bloc;
    }
}

TEST(Dtmf, DeuxSalvesChacuneSonHeure) {
    auto x = suite({silence(1), dtmf(numero), silence(3), dtmf({{'B', "10"}, {'C', ""}}), silence(1)});
    auto s = detecter(x, 4096, 8000, 3);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].chiffres, "0123456789");
    EXPECT_EQ(s[1].chiffre_debut, 'B');
    EXPECT_EQ(s[1].chiffres, "10");
    EXPECT_NEAR(s[0].debut_s, 1, 0.03);
    EXPECT_NEAR(s[1].debut_s, 1 + double(dtmf(numero).size()) / 8000 + 3, 0.03);
    EXPECT_EQ(s[1].canal, 3);
}

TEST(Dtmf, RienDansLeBruitSeul) {
    for (double rms : {0.001, 0.03, 0.3}) {
        auto s = detecter(bruit(60, rms, 11));
        for (const auto& b : s) EXPECT_FALSE(b.controle_ok) << rms;
        EXPECT_LE(s.size(), 0u) << rms;
    }
}

// Digits that never stop (a signalling line, say) come out in bursts of at most 64 digits: memory stays
// bounded.
TEST(Dtmf, SuiteSansFinCoupee) {
    std::vector<Echantillons> morceaux(40, dtmf({{'A', "0123456789"}}));
    auto s = detecter(suite(morceaux));
    ASSERT_GE(s.size(), 40u * 11 / 64);
    std::size_t total = 0;
    for (const auto& b : s) {
        EXPECT_LT(b.chiffres.size(), 64u);
        EXPECT_FALSE(b.controle_ok);
        total += b.chiffres.size();
    }
    EXPECT_GE(total, 300u);  // a cut burst drops the digits before its first start digit
}

// An hour of white Gaussian noise at each level, made block by block: no burst passes its check, and stray
// digits stay rare.
TEST(Dtmf, AucunMessageDansUneHeureDeBruit) {
    for (double rms : {0.0003, 0.01, 0.1, 0.5}) {
        DetecteurDtmf d(8000, 0);
        std::vector<Salve> sortie;
        std::mt19937_64 gen(2026);
        std::normal_distribution<float> loi(0.0f, static_cast<float>(rms));
        std::vector<float> bloc(8000);
        for (int seconde = 0; seconde < 3600; ++seconde) {
            for (auto& v : bloc) v = std::clamp(loi(gen), -1.0f, 1.0f);
            d.pousser(bloc.data(), bloc.size(), sortie);
        }
        d.terminer(sortie);
        for (const auto& b : sortie) EXPECT_FALSE(b.controle_ok) << rms;
        EXPECT_LE(sortie.size(), 2u) << rms;
    }
}

TEST(Dtmf, FinDuFichierClotLaSalve) {
    auto s = detecter(dtmf({{'A', "42"}}));  // no end digit, no silence after
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].chiffres, "42");
    EXPECT_FALSE(s[0].controle_ok);
}

}  // namespace
