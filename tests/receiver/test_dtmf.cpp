// The DTMF detector on spandsp's DTMF caller ID: start and end digits, repeated digits, a missing end digit,
// noise, weak levels, any block size, two bursts in a row, and nothing from noise alone; the receiver limits
// table (frequency, twist, lengths, level, noise, DC) beside spandsp's dtmf_rx; talk-off and dialling.
#include "outils_recepteur.h"

#include "faits/formes_dtmf.h"
#include "recepteur/dtmf/dtmf.h"
#include "recepteur/noyau/recepteur.h"
#include "standards/ecriture_formats.h"
#include "standards/signal_normes.h"

#include <gtest/gtest.h>
#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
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

Echantillons dtmf(const std::vector<ChampAdsi>& champs) { return salve_spandsp(ADSI_STANDARD_CLIP_DTMF, 0, champs); }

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
    auto x =
        c.rsb_db > 200
            ? signal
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

// The classic DTMF receiver table (ITU-T Q.24 limits): frequency deviation, twist, tone and pause lengths,
// level, noise and DC, on strings of the test's own synthesis, read beside spandsp's dtmf_rx on the same samples.
namespace limites {

struct Signal {
    double ecart_pct = 0;   // both tones
    double torsion_db = 0;  // column tone over row tone
    double ton_ms = 60, pause_ms = 60;
    double niveau_dbfs = -13;  // peak of the row tone
    double rsb_db = 1000;      // both tones' power over noise in 0 .. 4000 Hz; above 200 none
    double continu = 0;
};

Echantillons synthese(const std::string& chiffres, const Signal& p, int fe = 8000) {
    constexpr double lignes[4] = {697, 770, 852, 941}, colonnes[4] = {1209, 1336, 1477, 1633};
    const std::string clavier = "123A456B789C*0#D";
    const double a = std::pow(10.0, p.niveau_dbfs / 20), b = a * std::pow(10.0, p.torsion_db / 20);
    const double ms = fe / 1000.0;
    Echantillons x(static_cast<std::size_t>(300 * ms), 0.0f);
    for (char c : chiffres) {
        const auto i = clavier.find(c);
        if (i == std::string::npos) {  // a digit lost: silence in its place
            x.resize(x.size() + static_cast<std::size_t>(std::lround((p.ton_ms + p.pause_ms) * ms)), 0.0f);
            continue;
        }
        const double fl = lignes[i / 4] * (1 + p.ecart_pct / 100), fc = colonnes[i % 4] * (1 + p.ecart_pct / 100);
        const auto n = static_cast<std::size_t>(std::lround(p.ton_ms * ms));
        for (std::size_t k = 0; k < n; ++k) {
            const double t = double(k) / fe;
            x.push_back(
                float(a * std::sin(2 * std::numbers::pi * fl * t) + b * std::sin(2 * std::numbers::pi * fc * t)));
        }
        x.resize(x.size() + static_cast<std::size_t>(std::lround(p.pause_ms * ms)), 0.0f);
    }
    x.resize(x.size() + static_cast<std::size_t>(750 * ms), 0.0f);
    if (p.rsb_db < 200) {
        // The noise's power in 0 .. 4000 Hz, whatever the rate.
        const double puissance = (a * a + b * b) / 2 * fe / 8000;
        x = plus(x, bruit(double(x.size()) / fe, std::sqrt(puissance / std::pow(10, p.rsb_db / 10)), 5, fe));
    }
    for (auto& v : x) v = std::clamp(float(v + p.continu), -1.0f, 1.0f);
    return x;
}

enum class Attendu { correct, refuse };

struct Cas {
    std::string nom;
    Signal signal;
    Attendu attendu;
    bool spandsp_lit;  // spandsp reads the whole string too (its own limits differ in places)
};

void PrintTo(const Cas& v, std::ostream* o) { *o << v.nom; }

// Every key, repeated digits, the three fields of one form and an end by #.
const std::vector<std::string> chaines = {"A0123456789*C", "A01123455678899D0611B10C", "A987654321#"};

const std::vector<Cas> cas = {
    {"Nominal", {}, Attendu::correct, true},
    {"FrequencePlus1v5", {.ecart_pct = 1.5}, Attendu::correct, false},
    {"FrequenceMoins1v5", {.ecart_pct = -1.5}, Attendu::correct, false},
    {"FrequencePlus3v5", {.ecart_pct = 3.5}, Attendu::refuse, false},
    {"FrequenceMoins3v5", {.ecart_pct = -3.5}, Attendu::refuse, false},
    {"FrequencePlus8", {.ecart_pct = 8}, Attendu::refuse, false},
    {"FrequenceMoins8", {.ecart_pct = -8}, Attendu::refuse, false},
    {"FrequencePlus10", {.ecart_pct = 10}, Attendu::refuse, false},
    {"FrequenceMoins10", {.ecart_pct = -10}, Attendu::refuse, false},
    {"TorsionLigne7dB", {.torsion_db = -7}, Attendu::correct, true},
    {"TorsionColonne3dB", {.torsion_db = 3}, Attendu::correct, true},
    // The limits themselves are accepted, at every level and in noise.
    {"TorsionLigne7v5dB", {.torsion_db = -7.5}, Attendu::correct, false},
    {"TorsionLigne8dB", {.torsion_db = -8}, Attendu::correct, false},
    {"TorsionLigne8dBMoins40dBFS", {.torsion_db = -8, .niveau_dbfs = -40}, Attendu::correct, false},
    {"TorsionLigne8dBBruit20dB", {.torsion_db = -8, .rsb_db = 20}, Attendu::correct, false},
    {"TorsionColonne3v9dB", {.torsion_db = 3.9}, Attendu::correct, false},
    {"TorsionColonne4dB", {.torsion_db = 4}, Attendu::correct, false},
    {"TorsionColonne4dBMoins40dBFS", {.torsion_db = 4, .niveau_dbfs = -40}, Attendu::correct, false},
    {"TorsionColonne4dBBruit20dB", {.torsion_db = 4, .rsb_db = 20}, Attendu::correct, false},
    {"TorsionLigne10dB", {.torsion_db = -10}, Attendu::refuse, false},
    {"TorsionColonne6dB", {.torsion_db = 6}, Attendu::refuse, false},
    {"TorsionLigne12dB", {.torsion_db = -12}, Attendu::refuse, false},
    {"TorsionColonne8dB", {.torsion_db = 8}, Attendu::refuse, false},
    {"Tonalite40ms", {.ton_ms = 40, .pause_ms = 60}, Attendu::correct, true},
    {"Tonalite35ms", {.ton_ms = 35, .pause_ms = 60}, Attendu::correct, false},
    {"Tonalite25ms", {.ton_ms = 25, .pause_ms = 60}, Attendu::refuse, false},
    {"Tonalite20ms", {.ton_ms = 20, .pause_ms = 60}, Attendu::refuse, false},
    {"Pause40ms", {.ton_ms = 60, .pause_ms = 40}, Attendu::correct, true},
    {"Pause20ms", {.ton_ms = 60, .pause_ms = 20}, Attendu::refuse, false},
    {"Pause10ms", {.ton_ms = 60, .pause_ms = 10}, Attendu::refuse, false},
    {"Pause0ms", {.ton_ms = 60, .pause_ms = 0}, Attendu::refuse, false},
    {"Niveau0dBFS", {.niveau_dbfs = -6.5}, Attendu::correct, true},
    {"NiveauMoins40dBFS", {.niveau_dbfs = -40}, Attendu::correct, true},
    {"NiveauMoins70dBFS", {.niveau_dbfs = -70}, Attendu::refuse, false},
    {"Bruit15dB", {.rsb_db = 15}, Attendu::correct, true},
    {"Bruit8dB", {.rsb_db = 8}, Attendu::correct, false},
    {"Continu0v05Moins30dBFS", {.niveau_dbfs = -30, .continu = 0.05}, Attendu::correct, false},
    {"Continu0v3Moins30dBFS", {.niveau_dbfs = -30, .continu = 0.3}, Attendu::correct, false},
    {"ContinuNegatifEtBruit", {.niveau_dbfs = -20, .rsb_db = 15, .continu = -0.2}, Attendu::correct, false},
};

class Limites : public testing::TestWithParam<Cas> {};

// At 8000 Hz beside spandsp, and at two rates where the receiver brings the samples down first.
TEST_P(Limites, CorrectSeulementDansLesLimites) {
    const auto& c = GetParam();
    for (int fe : {8000, 44100, 96000}) {
        for (const std::string& s : chaines) {
            const auto x = synthese(s, c.signal, fe);
            const auto salves = detecter(x, 4096, fe);
            int correctes = 0;
            for (const auto& b : salves) {
                if (!b.controle_ok) continue;
                ++correctes;
                // Whatever passes is what was sent.
                EXPECT_EQ(std::string(1, b.chiffre_debut) + b.chiffres + b.chiffre_fin, s) << fe;
            }
            EXPECT_EQ(correctes, c.attendu == Attendu::correct ? 1 : 0) << s << ", " << fe << " Hz";
            if (c.spandsp_lit && fe == 8000) {
                EXPECT_EQ(dtmf_spandsp(x), s);
            }
        }
    }
}

// A digit lost on the way (silence in its place) leaves the rest a well-formed string: the sender's cadence
// tells it, and the burst fails.
TEST(Dtmf, ChiffrePerduHorsCadence) {
    for (const char* s : {"A01234 6789C", "A0 C", "A012345678 C"}) {
        const auto salves = detecter(limites::synthese(s, {}));
        ASSERT_EQ(salves.size(), 1u) << s;
        EXPECT_FALSE(salves[0].controle_ok) << s;
    }
    const auto entier = detecter(limites::synthese("A0123456789C", {}));
    ASSERT_EQ(entier.size(), 1u);
    EXPECT_TRUE(entier[0].controle_ok);
}

INSTANTIATE_TEST_SUITE_P(Q24, Limites, testing::ValuesIn(cas),
                         [](const testing::TestParamInfo<Cas>& i) { return i.param.nom; });

}  // namespace limites

namespace {

// Talk-off: speech from espeak-ng (several voices and speeds) and music-like signals from sox (chords of
// plucked strings, square waves, sweeps, two-tone intervals), at three gains: no DTMF burst at all, and no more
// digits seen than spandsp's dtmf_rx sees in the same samples.
TEST(DtmfParole, AucuneSalveDansLaParoleEtLaMusique) {
    DossierTemporaire dossier;
    const std::string texte =
        "Bonjour, vous êtes bien sur la messagerie de Martin. Laissez un message après le bip sonore, je vous "
        "rappellerai dès que possible. Le numéro zéro six, douze, trente-quatre, cinquante-six, soixante-dix-huit.";
    std::vector<std::string> sources;
    for (const char* voix : {"fr", "fr+f3", "en-us+m3", "de+f2"})
        for (int vitesse : {140, 210})
            sources.push_back("espeak-ng -v " + std::string(voix) + " -s " + std::to_string(vitesse) + " --stdout \"" +
                              texte + "\" 2>/dev/null | sox -t wav - -r 8000 ");
    for (const char* musique :
         {"synth 6 pluck G2 pluck B2 pluck D3 pluck G3 pluck D4 pluck G4 delay 0 .05 .1 .15 .2 .25 remix -",
          "synth 6 square 220 square 330 remix -", "synth 6 sine 600-1700 sine 1200-700 remix -",
          "synth 6 triangle 697 sine 1477 tremolo 6 90 remix -", "synth 6 pluck C4 pluck E4 pluck G4 pluck C5 remix -"})
        sources.push_back(std::string("sox -n -r 8000 -c 1 ") + " %s " + musique);
    int n = 0;
    std::int64_t chiffres = 0;
    long chiffres_spandsp = 0;
    for (const auto& source : sources) {
        std::string nom = "s";
        nom += std::to_string(n++);
        nom += ".wav";
        const auto f = dossier.chemin / nom;
        const std::string cite = q(f);
        std::string ligne = source;
        if (auto p = ligne.find("%s"); p != std::string::npos)
            ligne.replace(p, 2, cite);
        else
            ligne += cite;
        ASSERT_EQ(commande(ligne), 0) << ligne;
        int fe = 0;
        const auto x = lire_audio(f, fe);
        ASSERT_GT(x.size(), 8000u) << ligne;
        ASSERT_EQ(fe, 8000);
        for (double gain : {0.1, 1.0, 3.0}) {
            auto y = fois(x, gain);
            for (auto& v : y) v = std::clamp(v, -1.0f, 1.0f);
            DetecteurDtmf d(8000, 0);
            std::vector<Salve> s;
            d.pousser(y.data(), y.size(), s);
            d.terminer(s);
            EXPECT_TRUE(s.empty()) << ligne << " ×" << gain << " : " << (s.empty() ? "" : s[0].chiffres);
            chiffres += d.chiffres_lus;
            chiffres_spandsp += static_cast<long>(dtmf_spandsp(y).size());
        }
    }
    // Digits seen at all (reported or not): no more than spandsp's receiver sees in the same signals.
    std::printf("chiffres vus : %ld ; par spandsp dans les mêmes signaux : %ld\n", long(chiffres), chiffres_spandsp);
    EXPECT_LE(chiffres, chiffres_spandsp);
}

// Ordinary dialling (numbers, service codes with * and #, a person's timing, speech-level noise) is no caller
// ID: nothing is reported.
TEST(DtmfNumerotation, AucuneSalve) {
    std::mt19937_64 g(77);
    std::uniform_real_distribution<double> u(0, 1);
    const std::vector<std::string> numeros = {
        "0612345678", "*31#0612345678", "3615", "#31#",       "*21*0611223344#", "0033142685300",
        "17",         "*#06#",          "112",  "0800123456", "123456#"};
    Echantillons x(8000, 0.0f);
    for (const auto& n : numeros) {
        for (char c : n) {
            limites::Signal p{.ton_ms = 60 + 140 * u(g), .pause_ms = 0, .niveau_dbfs = -10 - 10 * u(g)};
            auto t = limites::synthese(std::string(1, c), p);
            x.insert(x.end(), t.begin(), t.end());
            x.resize(x.size() + static_cast<std::size_t>(8000 * (0.05 + 0.4 * u(g))), 0.0f);
        }
        x.resize(x.size() + 16000, 0.0f);
    }
    x = plus(x, bruit(double(x.size()) / 8000, 0.003, 9));
    const auto s = detecter(x);
    EXPECT_TRUE(s.empty()) << s.size() << " : " << (s.empty() ? "" : s[0].chiffres);
    EXPECT_GE(dtmf_spandsp(x).size(), 60u);  // the digits are there: spandsp reads them
}

}  // namespace

namespace {

// tavolin-cli --norme dtmf with its impairments, received as ostrevy-cli --recepteur receives the file: out of
// the limits nothing passes (no burst, or a failed one), within them the string passes.
struct CasGenerateur {
    std::string nom;
    normes::ParametresSignal signal;
    bool correct;
};

void PrintTo(const CasGenerateur& v, std::ostream* o) { *o << v.nom; }

class DtmfGenerateur : public testing::TestWithParam<CasGenerateur> {};

TEST_P(DtmfGenerateur, CorrectSeulementDansLesLimites) {
    const auto& c = GetParam();
    normes::ChampsMessage champs{.norme = normes::NormeEmission::dtmf, .numero = "0123456789"};
    const auto x = normes::synthetiser(champs, c.signal);
    const auto r =
        recepteur::recevoir_memoire(normes::image_fichier(x, c.signal.frequence_ech, normes::Format::s16, false));
    int correctes = 0;
    for (const auto& s : r.salves) {
        if (!s.controle_ok) continue;
        ++correctes;
        EXPECT_EQ(s.chiffres, "0123456789");
    }
    EXPECT_EQ(correctes, c.correct ? 1 : 0);
}

normes::ParametresSignal signal(void (*f)(normes::ParametresSignal&)) {
    normes::ParametresSignal p;
    p.silence_avant_ms = 200;
    p.silence_apres_ms = 700;
    f(p);
    return p;
}

// Bursts one after the other, 300 ms apart: each ends with its end digit and passes.
TEST(DtmfGenerateurRepete, SalvesRapprochees) {
    normes::ChampsMessage champs{.norme = normes::NormeEmission::dtmf, .numero = "0123456789"};
    normes::ParametresSignal p = signal([](auto& q) {
        q.nombre = 3;
        q.intervalle_ms = 300;
    });
    const auto r = recepteur::recevoir_memoire(
        normes::image_fichier(normes::synthetiser(champs, p), 8000, normes::Format::s16, false));
    ASSERT_EQ(r.salves.size(), 3u);
    for (const auto& s : r.salves) {
        EXPECT_TRUE(s.controle_ok);
        EXPECT_EQ(s.chiffres, "0123456789");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Alterations, DtmfGenerateur,
    testing::Values(CasGenerateur{"Nominal", signal([](auto&) {}), true},
                    CasGenerateur{"EcartFreq8", signal([](auto& p) { p.ecart_freq_pct = 8; }), false},
                    CasGenerateur{"EcartFreq10", signal([](auto& p) { p.ecart_freq_pct = 10; }), false},
                    CasGenerateur{"EcartFreqMoins10", signal([](auto& p) { p.ecart_freq_pct = -10; }), false},
                    CasGenerateur{"EcartFreq1v5", signal([](auto& p) { p.ecart_freq_pct = 1.5; }), true},
                    CasGenerateur{"Tonalite25ms", signal([](auto& p) { p.duree_tonalite_ms = 25; }), false},
                    CasGenerateur{"Tonalite35ms", signal([](auto& p) { p.duree_tonalite_ms = 35; }), true},
                    CasGenerateur{"Pause10ms", signal([](auto& p) { p.duree_pause_ms = 10; }), false},
                    CasGenerateur{"Continu0v05Moins30dBFS", signal([](auto& p) {
                                      p.continu = 0.05;
                                      p.niveau_dbfs = -30;
                                  }),
                                  true},
                    CasGenerateur{"Freq48000Bruit15dB", signal([](auto& p) {
                                      p.frequence_ech = 48000;
                                      p.rsb_db = 15;
                                  }),
                                  true}),
    [](const testing::TestParamInfo<CasGenerateur>& i) { return i.param.nom; });

}  // namespace

namespace {

// The phase references turned side by side: the bits of std::complex's product and of std::abs, over long
// runs of each tone's step at several working rates, and from phasors off the circle by a few units.
TEST(PhasesDtmf, MemesBitsQueLeCalculComplexe) {
    std::mt19937_64 alea(3);
    std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi), ecart(-1e-15, 1e-15);
    for (double fr : {8000.0, 8820.0, 11025.0, 12000.0, 16000.0}) {
        std::array<std::complex<double>, 8> avance, a, b;
        const auto pas = std::max(8L, std::lround(fr * 0.0065));
        for (int k = 0; k < 8; ++k) {
            avance[k] = std::polar(1.0, -2 * std::numbers::pi * (600 + 130 * k) / fr * double(pas));
            a[k] = b[k] = std::polar(1 + ecart(alea), angle(alea));
        }
        for (int j = 0; j < 200000; ++j) {
            for (int k = 0; k < 8; ++k) {
                a[k] *= avance[k];
                a[k] /= std::abs(a[k]);
            }
            recepteur::tourner_phases(b, avance);
            ASSERT_EQ(a, b) << fr << " Hz, pas " << j;
        }
    }
}

// The short float spectrum stops a window only where the exact filters would class it as nothing: windows of
// two tones at every level around the thresholds (the tones' share of the window near half, their power near
// the least), off their frequencies, over noise and a DC offset, at several rates; and it stops nearly every
// window of noise alone.
TEST(SpectreCourtDtmf, FenetreArreteeSansChiffrePossible) {
    for (double fe : {8000.0, 11025.0, 48000.0}) {
        DetecteurDtmf d(fe, 0);
        const std::size_t n = d.pas_reduit;
        const double fr = fe / d.facteur;
        std::mt19937_64 alea(17);
        std::uniform_real_distribution<double> u(0, 1);
        std::normal_distribution<double> g(0, 1);
        int arretees = 0, classees = 0, bruit_seul = 0, bruit_arrete = 0;
        for (int essai = 0; essai < 20000; ++essai) {
            const bool seul = essai % 4 == 0;
            const int ligne = int(u(alea) * 4), colonne = 4 + int(u(alea) * 4);
            const double f1 = formes_dtmf::frequences[ligne] * (1 + 0.03 * (u(alea) - 0.5));
            const double f2 = formes_dtmf::frequences[colonne] * (1 + 0.03 * (u(alea) - 0.5));
            // Tone level from -66 to -40 dBFS, noise from none to well above it.
            const double a1 = seul ? 0 : std::pow(10, (-66 + 26 * u(alea)) / 20) * std::sqrt(2.0);
            const double a2 = a1 * std::pow(10, (6 * u(alea) - 3) / 20);
            const double sigma = u(alea) < 0.1 ? 0 : (a1 > 0 ? a1 : 0.003) * 1.5 * u(alea);
            const double dc = u(alea) < 0.5 ? 0 : 0.01;
            const double ph1 = 6.3 * u(alea), ph2 = 6.3 * u(alea);
            std::vector<float> a(n), b(n);
            for (std::size_t m = 0; m < 2 * n; ++m) {
                const double t = double(m) / fr;
                const double v = a1 * std::cos(2 * std::numbers::pi * f1 * t + ph1) +
                                 a2 * std::cos(2 * std::numbers::pi * f2 * t + ph2) + sigma * g(alea) + dc;
                (m < n ? a[m] : b[m - n]) = static_cast<float>(v);
            }
            auto moyenne_energie = [&](const std::vector<float>& x, double& moyenne) {
                double somme = 0, carres = 0;
                for (float v : x) {
                    somme += v;
                    carres += double(v) * v;
                }
                moyenne = somme / double(n);
                return std::max(0.0, carres / double(n) - moyenne * moyenne);
            };
            double ma = 0, mb = 0;
            const double ea = moyenne_energie(a, ma), eb = moyenne_energie(b, mb);
            std::array<std::complex<double>, 8> un;
            un.fill(1.0);
            const auto za = d.goertzel(a.data(), ma, un), zb = d.goertzel(b.data(), mb, d.avance);
            std::array<std::complex<double>, 8> fenetre;
            for (int k = 0; k < 8; ++k) fenetre[k] = za[k] + zb[k];
            int l = 0, c = 0;
            const char classe = d.classer(fenetre, 0.5 * (ea + eb), l, c);
            const bool peut = d.peut_sonner(d.spectre(a.data(), ma), d.spectre(b.data(), mb), 0.5 * (ea + eb));
            if (!peut) {
                EXPECT_EQ(classe, 0) << fe << " Hz, essai " << essai;
            }
            arretees += !peut;
            classees += classe != 0;
            if (seul && sigma > 0) {
                ++bruit_seul;
                bruit_arrete += !peut;
            }
        }
        // Both sides of the thresholds were tried.
        EXPECT_GT(classees, 1000) << fe;
        EXPECT_GT(arretees, 5000) << fe;
        EXPECT_GE(bruit_arrete, bruit_seul * 99 / 100) << fe;
    }
}

// The short spectrum's first, looser bound stops no window that the finer one lets through: spectra of every
// shape (one tone, two, noise-like, some past the floats' range; rounding bounds from none to above the values)
// brought to the edge of each threshold, the tones' share and their least power, and a hair either side of it.
TEST(SpectreCourtDtmf, BorneLargeDAccordAvecLaFine) {
    for (double fe : {8000.0, 11025.0, 48000.0}) {
        const DetecteurDtmf d(fe, 0);
        std::mt19937_64 alea(23);
        std::uniform_real_distribution<double> u(-1, 1);
        int passes = 0, arretees = 0;
        for (int essai = 0; essai < 3000; ++essai) {
            DetecteurDtmf::Spectre a, b;
            const int forme = essai % 3;  // noise-like, one strong tone, one per group
            for (int k = 0; k < 8; ++k) {
                const double fort =
                    forme == 0 || (forme == 1 && k == 2) || (forme == 2 && (k == 1 || k == 6)) ? 1 : 0.05;
                a.re[k] = static_cast<float>(fort * u(alea));
                a.im[k] = static_cast<float>(fort * u(alea));
                b.re[k] = static_cast<float>(fort * u(alea));
                b.im[k] = static_cast<float>(fort * u(alea));
            }
            // Now and then a value past the floats' range, as huge samples give.
            if (essai % 50 == 7) a.re[essai % 8] = std::numeric_limits<float>::infinity();
            if (essai % 50 == 13) b.im[essai % 8] = std::numeric_limits<float>::quiet_NaN();
            if (essai % 50 == 31) {  // an infinity for std::complex's product, whatever its other part
                b.re[essai % 8] = std::numeric_limits<float>::infinity();
                b.im[essai % 8] = std::numeric_limits<float>::quiet_NaN();
            }
            if (essai % 50 == 19) a.re[essai % 8] = b.re[essai % 8] = a.im[essai % 8] = b.im[essai % 8] = 3e38f;
            const double erreurs[] = {0, 1e-7, 1e-3, 0.5, 3};
            a.erreur = erreurs[essai % 5] * (1 + u(alea) / 2);
            b.erreur = erreurs[(essai / 5) % 5] * (1 + u(alea) / 2);
            auto echelle = [](DetecteurDtmf::Spectre s, double f) {
                for (int k = 0; k < 8; ++k) {
                    s.re[k] = static_cast<float>(s.re[k] * f);
                    s.im[k] = static_cast<float>(s.im[k] * f);
                }
                s.erreur *= f;
                return s;
            };
            // The edge, found by halving, of the least power (no energy) at a scale of the spectra, then of the
            // tones' share (the energy) at a scale well past it.
            auto bord = [](double bas, double haut, auto passe) {  // passe(bas), !passe(haut)
                for (int i = 0; i < 200 && haut - bas > 1e-15 * haut; ++i) {
                    const double m = 0.5 * (bas + haut);
                    (passe(m) ? bas : haut) = m;
                }
                return 0.5 * (bas + haut);
            };
            auto verifier = [&](const DetecteurDtmf::Spectre& x, const DetecteurDtmf::Spectre& y, double e) {
                const bool fin = d.peut_sonner_fin(x, y, e);
                EXPECT_EQ(d.peut_sonner(x, y, e), fin) << fe << " Hz, essai " << essai << ", énergie " << e;
                (fin ? passes : arretees) += 1;
            };
            const double f0 =
                bord(1e-9, 1e6, [&](double f) { return !d.peut_sonner_fin(echelle(a, f), echelle(b, f), 0); });
            for (double r : {1 - 1e-3, 1 - 1e-7, 1.0, 1 + 1e-7, 1 + 1e-3})
                verifier(echelle(a, f0 * r), echelle(b, f0 * r), 0);
            const auto ga = echelle(a, f0 * 100), gb = echelle(b, f0 * 100);
            const double e0 = bord(0, 1e12, [&](double e) { return d.peut_sonner_fin(ga, gb, e); });
            for (double r : {1 - 1e-3, 1 - 1e-9, 1 - 1e-13, 1.0, 1 + 1e-13, 1 + 1e-9, 1 + 1e-3})
                verifier(ga, gb, e0 * r);
        }
        // Both sides of each edge were tried.
        EXPECT_GT(passes, 3000) << fe;
        EXPECT_GT(arretees, 3000) << fe;
    }
}

}  // namespace

namespace {

struct RelevesDtmf {
    std::vector<Salve> salves;
    double plancher = 0;
    std::int64_t chiffres_lus = 0;
    std::vector<float> bruits;
};

RelevesDtmf relever(const Echantillons& x, std::size_t bloc, int freq_ech) {
    DetecteurDtmf d(freq_ech, 0);
    RelevesDtmf r;
    for (std::size_t k = 0; k < x.size(); k += bloc) d.pousser(x.data() + k, std::min(bloc, x.size() - k), r.salves);
    r.plancher = d.plancher;
    r.bruits = d.bruits;
    d.terminer(r.salves);
    r.chiffres_lus = d.chiffres_lus;
    return r;
}

// Hops taken a sample at a time are cleaned one by one and summed alone; whole hops given at once are read in
// place while no sample is a non-number and cleaned when one is, their sums side by side. Both give the same
// bursts, floor and noise estimates, to the bit, with infinities, NaN and huge values in the noise and in the
// tones, at 8000 Hz and brought down from 48000 Hz.
TEST(DtmfEnPlace, MemesDecisionsQueHopParHop) {
    for (int fe : {8000, 48000}) {
        const int r = fe / 8000;
        const auto a_8000 = suite({bruit(0.7, 0.003, 5), dtmf(numero), bruit(0.9, 0.003, 6),
                                   dtmf({{'B', "10"}, {'C', ""}}), bruit(0.8, 0.003, 7)});
        // Brought up by straight lines between the samples.
        Echantillons x(a_8000.size() * std::size_t(r));
        for (std::size_t k = 0; k < x.size(); ++k) {
            const std::size_t i = k / std::size_t(r);
            const float t = float(k % std::size_t(r)) / float(r);
            x[k] = a_8000[i] + t * ((i + 1 < a_8000.size() ? a_8000[i + 1] : 0.0f) - a_8000[i]);
        }
        constexpr float inf = std::numeric_limits<float>::infinity();
        const float extremes[] = {
            std::numeric_limits<float>::quiet_NaN(), inf,  -inf, std::numeric_limits<float>::max(),
            -std::numeric_limits<float>::max(),      1e30f};
        std::mt19937 alea(23);
        for (int i = 0; i < 40; ++i) x[alea() % x.size()] = extremes[i % 6];
        // A run of the largest floats, whose triangle may overflow.
        std::fill_n(x.begin() + 3 * fe / 10, 40 * r, std::numeric_limits<float>::max());
        const auto reference = relever(x, 1, fe);
        ASSERT_FALSE(reference.salves.empty()) << fe;
        for (std::size_t bloc : {7u, 4096u, 16384u, 65536u}) {
            const auto v = relever(x, bloc, fe);
            ASSERT_EQ(v.salves.size(), reference.salves.size()) << fe << " Hz, " << bloc;
            for (std::size_t i = 0; i < v.salves.size(); ++i) {
                const Salve &s = v.salves[i], &t = reference.salves[i];
                EXPECT_EQ(s.chiffres, t.chiffres) << fe << " Hz, " << bloc;
                EXPECT_EQ(s.chiffre_debut, t.chiffre_debut) << fe << " Hz, " << bloc;
                EXPECT_EQ(s.chiffre_fin, t.chiffre_fin) << fe << " Hz, " << bloc;
                EXPECT_EQ(s.controle_ok, t.controle_ok) << fe << " Hz, " << bloc;
                EXPECT_EQ(s.debut_s, t.debut_s) << fe << " Hz, " << bloc;
                EXPECT_EQ(s.duree_s, t.duree_s) << fe << " Hz, " << bloc;
                EXPECT_EQ(s.niveau_dbfs, t.niveau_dbfs) << fe << " Hz, " << bloc;
                EXPECT_EQ(s.rsb_db, t.rsb_db) << fe << " Hz, " << bloc;
            }
            EXPECT_EQ(v.plancher, reference.plancher) << fe << " Hz, " << bloc;
            EXPECT_EQ(v.chiffres_lus, reference.chiffres_lus) << fe << " Hz, " << bloc;
            EXPECT_EQ(v.bruits, reference.bruits) << fe << " Hz, " << bloc;
        }
    }
}

}  // namespace

namespace {

// The triangle, from its inputs laid out by their place in the R, against the sum each sample alone takes (its
// weights from the newest input back), to the bit: one hop and eight in a row, at every factor from 2 to 12, odd
// and even.
TEST(TriangleDtmf, MemesBitsQueLaSommeDeChaqueEchantillon) {
    for (double fe : {16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0}) {
        DetecteurDtmf d(fe, 0);
        const std::size_t r = std::size_t(d.facteur), pas = d.pas, nr = d.pas_reduit;
        ASSERT_GT(r, 1u) << fe;
        std::mt19937 alea(static_cast<std::uint32_t>(fe));
        std::normal_distribution<float> g(0, 0.3f);
        for (std::size_t hops : {1u, 3u, 8u}) {
            std::vector<float> entree((hops + 1) * pas);  // the hop before, then the hops
            for (auto& v : entree) v = g(alea);
            std::vector<float> sortie(hops * nr);
            d.reduire(entree.data(), entree.data() + pas, sortie.data(), hops);
            const float* debut = entree.data() + pas - (r - 1);  // the R - 1 samples before the hops
            for (std::size_t m = 0; m < hops * nr; ++m) {
                double s = 0;
                for (std::size_t k = 0; k < d.poids.size(); ++k) s += d.poids[k] * debut[m * r + 2 * r - 2 - k];
                ASSERT_EQ(sortie[m], static_cast<float>(s)) << fe << " Hz, " << hops << " hops, sample " << m;
            }
        }
    }
}

}  // namespace
