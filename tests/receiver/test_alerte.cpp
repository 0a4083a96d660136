// The alert detector and the TDD demodulator against signals they did not make: spandsp's tone generator for
// the table of lengths, frequency offsets, twists and levels that an alert must have (and the ones it must not),
// spandsp's adsi_tx for an alert before a caller-ID burst and for TDD text, espeak-ng speech for no alert and
// no TDD text at all; tavolin-cli's sequences through the whole receiver, the alert linked to its burst; cut
// bursts reported as failed.
#include "outils_recepteur.h"

#include "recepteur/alerte/alerte.h"
#include "recepteur/noyau/recepteur.h"
#include "recepteur/tdd/tdd.h"

#include "dossier_temporaire.h"
#include "fichiers_essai.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <random>

extern "C" {
#include <spandsp.h>
}

#include <algorithm>
#include <cmath>

using namespace essais;
using namespace recepteur;

namespace {

// Two tones from spandsp's generator, levels in dBm0 (its reference), then silence.
Echantillons deux_tons(int f1, int niveau1, int f2, int niveau2, int duree_ms) {
    tone_gen_descriptor_t* d = tone_gen_descriptor_init(nullptr, f1, niveau1, f2, niveau2, duree_ms, 0, 0, 0, false);
    tone_gen_state_t* g = tone_gen_init(nullptr, d);
    Echantillons x;
    std::int16_t t[160];
    for (int k; (k = tone_gen(g, t, 160)) > 0;)
        for (int j = 0; j < k; ++j) x.push_back(t[j] / 32768.0f);
    tone_gen_free(g);
    tone_gen_descriptor_free(d);
    return x;
}

// The events of a detector fed in uneven blocks, as the reader hands them.
template <class Detecteur, class Evenement>
std::vector<Evenement> par_blocs(const Echantillons& x, double fe) {
    Detecteur d(fe, 0);
    std::vector<Evenement> r;
    for (std::size_t k = 0; k < x.size(); k += 997)
        d.pousser(x.data() + k, std::min<std::size_t>(997, x.size() - k), r);
    d.terminer(r);
    return r;
}

std::vector<Alerte> alertes(const Echantillons& x, double fe = 8000) {
    return par_blocs<DetecteurAlerte, Alerte>(x, fe);
}

struct CasTolerance {
    const char* nom;
    int f1, niveau1, f2, niveau2, duree_ms;
    bool alerte;
};
void PrintTo(const CasTolerance& c, std::ostream* os) { *os << c.nom; }

// GR-30 and SIN 242: ±1.1 % and a 6 dB twist must pass, ±3.5 % must not; lengths from Telcordia's 75-85 ms
// to BT's 88-110 ms pass, a blip or a long tone does not.
const CasTolerance cas_tolerance[] = {
    {"Cas80ms", 2130, -13, 2750, -13, 80, true},
    {"DtAs100ms", 2130, -13, 2750, -13, 100, true},
    {"Court65ms", 2130, -13, 2750, -13, 65, true},
    {"Long125ms", 2130, -13, 2750, -13, 125, true},
    {"TropCourt50ms", 2130, -13, 2750, -13, 50, false},
    {"TropLong150ms", 2130, -13, 2750, -13, 150, false},
    {"Tonalite1s", 2130, -13, 2750, -13, 1000, false},
    {"PlusUnVirguleUn", 2153, -13, 2780, -13, 80, true},
    {"MoinsUnVirguleUn", 2107, -13, 2720, -13, 80, true},
    {"PlusTroisVirguleCinq", 2205, -13, 2846, -13, 80, false},
    {"MoinsTroisVirguleCinq", 2055, -13, 2654, -13, 80, false},
    {"HauteSeuleDecalee", 2130, -13, 2846, -13, 80, false},
    {"TorsionPlusSix", 2130, -16, 2750, -10, 80, true},
    {"TorsionMoinsSix", 2130, -10, 2750, -16, 80, true},
    {"TorsionPlusDix", 2130, -18, 2750, -8, 80, false},
    {"TorsionMoinsDix", 2130, -8, 2750, -18, 80, false},
    {"Faible40dBm0", 2130, -40, 2750, -40, 80, true},
    {"TropFaible55dBm0", 2130, -55, 2750, -55, 80, false},
    {"BasseSeule", 2130, -13, 0, 0, 80, false},
    {"HauteSeule", 0, 0, 2750, -13, 80, false},
    {"Dtmf697Et1633", 697, -13, 1633, -13, 80, false},
};

class Tolerance : public ::testing::TestWithParam<CasTolerance> {};

TEST_P(Tolerance, alerte_selon_la_duree_la_frequence_et_la_torsion) {
    const auto& c = GetParam();
    const auto x = suite({silence(0.2), deux_tons(c.f1, c.niveau1, c.f2, c.niveau2, c.duree_ms), silence(0.2)});
    const auto a = alertes(x);
    ASSERT_EQ(a.size(), c.alerte ? 1u : 0u);
    if (!c.alerte) return;
    EXPECT_NEAR(a[0].debut_s, 0.2, 0.002);
    EXPECT_NEAR(a[0].duree_s * 1000, c.duree_ms, 1.5);
    EXPECT_NEAR(a[0].freq_bas, c.f1, 1.0);
    EXPECT_NEAR(a[0].freq_haut, c.f2, 1.0);
    EXPECT_NEAR(a[0].niveau_haut_dbfs - a[0].niveau_bas_dbfs, c.niveau2 - c.niveau1, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Alerte, Tolerance, ::testing::ValuesIn(cas_tolerance),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(Alerte, dans_le_bruit_et_a_toutes_les_frequences) {
    for (int fe : {8000, 11025, 44100, 96000}) {
        const auto ton = deux_tons(2130, -13, 2750, -13, 80);
        // spandsp makes 8000 Hz; the same tones at other rates come from the generator's own table through sox.
        Echantillons x = suite({bruit(0.3, 0.003, 7), ton, bruit(0.3, 0.003, 8)});
        if (fe != 8000) {
            DossierTemporaire d;
            ecrire_audio(d.chemin / "a.wav", x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
            ASSERT_EQ(commande("sox " + (d.chemin / "a.wav").string() + " -r " + std::to_string(fe) + " " +
                               (d.chemin / "b.wav").string()),
                      0);
            int fe_lu = 0;
            x = lire_audio(d.chemin / "b.wav", fe_lu);
            ASSERT_FALSE(x.empty());
        }
        const auto a = alertes(x, fe);
        ASSERT_EQ(a.size(), 1u) << fe;
        EXPECT_NEAR(a[0].debut_s, 0.3, 0.003) << fe;
        EXPECT_NEAR(a[0].duree_s, 0.080, 0.003) << fe;
    }
}

// spandsp's alert tone before its CLIP message: one alert, linked to the V.23 burst after it.
TEST(Alerte, celle_de_spandsp_liee_a_la_salve_qui_suit) {
    adsi_tx_state_t* tx = adsi_tx_init(nullptr, ADSI_STANDARD_CLIP);
    std::uint8_t message[256];
    int n = adsi_add_field(tx, message, -1, 0x80, nullptr, 0);
    n = adsi_add_field(tx, message, n, 0x02, reinterpret_cast<const std::uint8_t*>("0123456789"), 10);
    ASSERT_GT(adsi_tx_put_message(tx, message, n), 0);
    adsi_tx_send_alert_tone(tx);
    Echantillons x = silence(0.2);
    std::int16_t t[160];
    for (int k; (k = adsi_tx(tx, t, 160)) > 0;)
        for (int j = 0; j < k; ++j) x.push_back(t[j] / 32768.0f);
    adsi_tx_free(tx);
    x = suite({x, silence(0.3)});

    DossierTemporaire d;
    ecrire_audio(d.chemin / "a.wav", x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto r = recevoir_chemin((d.chemin / "a.wav").string());
    ASSERT_EQ(r.alertes.size(), 1u);
    ASSERT_EQ(r.salves.size(), 1u);
    EXPECT_TRUE(r.salves[0].controle_ok);
    EXPECT_EQ(r.alertes[0].salve, 0);
    EXPECT_NEAR(r.alertes[0].debut_s, 0.2, 0.003);
    EXPECT_NEAR(r.alertes[0].duree_s, 0.110, 0.003);  // spandsp's 110 ms
}

// tavolin-cli's sequences through ostrevy-cli: the alert with the length, twist and level asked, then the burst.
struct CasSequence {
    const char* nom;
    std::string arguments;
    double debut_s, duree_s, niveau_bas, torsion;
    const char* norme;
};
void PrintTo(const CasSequence& c, std::ostream* os) { *os << c.nom; }

const CasSequence cas_sequences[] = {
    {"Type2Bellcore", "--norme bellcore --sequence type2", 0.100, 0.080, -10, 0, "bell202"},
    {"Type2EtsiAcquittementA", "--norme etsi --sequence type2 --acquittement A", 0.100, 0.080, -10, 0, "v23"},
    {"Type2TorsionNiveau", "--norme etsi --sequence type2 --niveau-alerte -20 --torsion-alerte -4 --duree-alerte 90",
     0.100, 0.090, -20, -4, "v23"},
    {"Bt", "--norme etsi --sequence bt --sonneries-apres 1 --freq 48000 --format alaw", 0.120, 0.100, -10, 0, "v23"},
    {"Type2ApresUneSonnerie", "--norme bellcore --sequence type2 --sonneries-avant 1 --cadence 400,200 --bruit 25",
     0.400 + 0.5 + 0.100, 0.080, -10, 0, "bell202"},
};

class Sequences : public ::testing::TestWithParam<CasSequence> {};

TEST_P(Sequences, alerte_puis_salve_aux_memes_champs) {
    const auto& c = GetParam();
    DossierTemporaire d;
    const auto f = (d.chemin / "s.wav").string();
    ASSERT_EQ(
        commande(std::string(CHEMIN_TAVOLIN_CLI) + " " + c.arguments + " --date 12251830 --numero 0123456789 -o " + f),
        0);
    const auto s = lancer_cli("--recepteur --json " + f);
    ASSERT_EQ(s.statut, 0) << s.sortie;
    const auto j = nlohmann::json::parse(s.sortie);
    ASSERT_EQ(j["alertes"].size(), 1u) << s.sortie;
    const auto& a = j["alertes"][0];
    EXPECT_NEAR(a["debut_s"].get<double>(), c.debut_s, 0.003);
    EXPECT_NEAR(a["duree_s"].get<double>(), c.duree_s, 0.0015);
    EXPECT_NEAR(a["freq_basse_hz"].get<double>(), 2130, 1.5);
    EXPECT_NEAR(a["freq_haute_hz"].get<double>(), 2750, 1.5);
    EXPECT_NEAR(a["niveau_bas_dbfs"].get<double>(), c.niveau_bas, 0.3);
    EXPECT_NEAR(a["torsion_db"].get<double>(), c.torsion, 0.3);
    ASSERT_EQ(a["salve"], 1);
    const auto& b = j["salves"][0];
    EXPECT_EQ(b["norme"], c.norme);
    EXPECT_TRUE(b["controle_ok"].get<bool>());
    EXPECT_EQ(b["champs"][1]["valeur"], "0123456789");
}

INSTANTIATE_TEST_SUITE_P(Alerte, Sequences, ::testing::ValuesIn(cas_sequences),
                         [](const auto& i) { return std::string(i.param.nom); });

// Channel 1: a plain burst at 0.25 s; channel 2: a Type II sequence, its alert at 0.1 s and burst at 0.4 s.
std::string deux_voies(const DossierTemporaire& d) {
    const auto a = (d.chemin / "a.wav").string(), b = (d.chemin / "b.wav").string();
    const auto c = (d.chemin / "c.wav").string();
    if (commande(std::string(CHEMIN_TAVOLIN_CLI) +
                 " --norme etsi --date 01020304 --numero 111 --silence-avant 250 --silence-apres 500 -o " + a) != 0 ||
        commande(std::string(CHEMIN_TAVOLIN_CLI) +
                 " --norme etsi --sequence type2 --date 01020304 --numero 222 --silence-apres 500 -o " + b) != 0 ||
        commande("sox -M " + a + " " + b + " " + c) != 0)
        return {};
    return c;
}

// In JSON Lines, from a file or a pipe: the alert's own line as it is decided, before the burst it announces,
// and the link on that burst only.
TEST(Alerte, en_json_lignes_avant_sa_salve_qui_la_nomme) {
    DossierTemporaire d;
    const auto c = deux_voies(d);
    ASSERT_FALSE(c.empty());
    for (const bool tube : {false, true}) {
        SCOPED_TRACE(tube ? "tube" : "fichier");
        const auto s = tube ? lancer_cli("--recepteur --jsonl -", "cat " + c) : lancer_cli("--recepteur --jsonl " + c);
        ASSERT_EQ(s.statut, 0) << s.sortie;
        std::vector<nlohmann::json> l;
        for (const auto& t : lignes(s.sortie)) l.push_back(nlohmann::json::parse(t));
        ASSERT_EQ(l.size(), 3u) << s.sortie;
        const auto alerte = std::find_if(l.begin(), l.end(), [](const auto& j) { return j.contains("alerte"); });
        const auto salve2 = std::find_if(l.begin(), l.end(), [](const auto& j) { return j.value("canal", 0) == 2; });
        const auto salve1 = std::find_if(l.begin(), l.end(), [](const auto& j) { return j.value("canal", 0) == 1; });
        ASSERT_NE(alerte, l.end()) << s.sortie;
        ASSERT_NE(salve2, l.end()) << s.sortie;
        ASSERT_NE(salve1, l.end()) << s.sortie;
        EXPECT_LT(alerte, salve2) << s.sortie;
        EXPECT_EQ((*alerte)["fichier"], tube ? "-" : c);
        EXPECT_EQ((*alerte)["heure"].get<std::string>().size(), std::string("2026-12-20T17:58:03.120+01:00").size());
        EXPECT_FALSE(alerte->contains("norme"));
        const auto& a = (*alerte)["alerte"];
        EXPECT_EQ(a["canal"], 2);
        EXPECT_NEAR(a["debut_s"].get<double>(), 0.100, 0.003);
        EXPECT_NEAR(a["duree_s"].get<double>(), 0.080, 0.0015);
        EXPECT_NEAR(a["freq_basse_hz"].get<double>(), 2130, 1.5);
        EXPECT_NEAR(a["freq_haute_hz"].get<double>(), 2750, 1.5);
        EXPECT_NEAR(a["torsion_db"].get<double>(), 0, 0.3);
        EXPECT_EQ((*salve2)["alerte_debut_s"], a["debut_s"]);
        EXPECT_TRUE((*salve2)["controle_ok"].get<bool>());
        EXPECT_FALSE(salve1->contains("alerte_debut_s"));
        EXPECT_TRUE((*salve1)["controle_ok"].get<bool>());
    }
}

// Two channels: the alert of channel 2 is linked to channel 2's burst, not to the earlier one of channel 1.
TEST(Alerte, liee_a_la_salve_de_sa_voie) {
    DossierTemporaire d;
    const auto c = deux_voies(d);
    ASSERT_FALSE(c.empty());
    const auto r = recevoir_chemin(c);
    ASSERT_EQ(r.alertes.size(), 1u);
    EXPECT_EQ(r.alertes[0].canal, 1);
    ASSERT_GE(r.alertes[0].salve, 0);
    const auto& s = r.salves[static_cast<std::size_t>(r.alertes[0].salve)];
    EXPECT_EQ(s.canal, 1);
    EXPECT_TRUE(s.controle_ok);
    EXPECT_NE(std::search(s.octets.begin(), s.octets.end(), std::begin("222"), std::begin("222") + 3), s.octets.end());
    // Channel 1's burst starts first, between the alert and channel 2's burst.
    ASSERT_EQ(r.salves.size(), 2u);
    EXPECT_EQ(r.salves[0].canal, 0);
    EXPECT_EQ(r.alertes[0].salve, 1);
}

// Through a pipe the alert is told as it ends, before the burst it announces, without the link.
TEST(Alerte, en_flux_avant_sa_salve) {
    DossierTemporaire d;
    const auto f = (d.chemin / "s.wav").string();
    ASSERT_EQ(commande(std::string(CHEMIN_TAVOLIN_CLI) +
                       " --norme bellcore --sequence type2 --date 12251830 --numero "
                       "5551234567 -o " +
                       f),
              0);
    const auto s = lancer_cli("--recepteur -", "cat " + f);
    ASSERT_EQ(s.statut, 0) << s.sortie;
    const auto l = lignes(s.sortie);
    ASSERT_GE(l.size(), 3u) << s.sortie;
    EXPECT_EQ(l[1].rfind("signal d'alerte 1 à 0.100 s, canal 1, durée 80.", 0), 0u) << s.sortie;
    EXPECT_NE(l[1].find("torsion 0.0 dB"), std::string::npos) << s.sortie;
    EXPECT_EQ(l[1].find("salve"), std::string::npos) << s.sortie;
    EXPECT_EQ(l[2].rfind("salve 1 à ", 0), 0u) << s.sortie;
}

// A Type II sequence cut in the middle of its data: the alert is there, the burst after it is reported as failed.
TEST(Alerte, salve_coupee_apres_l_alerte_en_echec) {
    DossierTemporaire d;
    const auto f = (d.chemin / "s.wav").string(), g = (d.chemin / "c.wav").string();
    ASSERT_EQ(commande(std::string(CHEMIN_TAVOLIN_CLI) +
                       " --norme etsi --sequence type2 --date 12251830 --numero "
                       "0123456789 -o " +
                       f),
              0);
    ASSERT_EQ(commande("sox " + f + " " + g + " trim 0 0.52"), 0);
    const auto s = lancer_cli("--recepteur " + g);
    EXPECT_EQ(s.statut, 1);
    EXPECT_NE(s.sortie.find("contrôle : ÉCHEC"), std::string::npos) << s.sortie;
    EXPECT_NE(s.sortie.find("signal d'alerte 1 à 0.100 s, canal 1, durée 80."), std::string::npos) << s.sortie;
    EXPECT_NE(s.sortie.find("suivi de la salve 1"), std::string::npos) << s.sortie;
}

// TDD: spandsp's transmitter read back, the generator's text at both rates read back, a cut burst failed.
std::vector<Salve> salves_tdd(const Echantillons& x, double fe = 8000) {
    return par_blocs<DemodulateurTdd, Salve>(x, fe);
}

TEST(Tdd, texte_de_spandsp) {
    for (const std::string texte : {"HELLO WORLD", "CALL 555-1234 NOW. GA", "(A+B)/2=3? SK"}) {
        const auto tdd = salve_spandsp(ADSI_STANDARD_TDD, 0, {{0, texte}});
        const auto s = salves_tdd(suite({silence(0.3), tdd, silence(0.5)}));
        ASSERT_EQ(s.size(), 1u) << texte;
        EXPECT_EQ(s[0].texte, texte);
        EXPECT_EQ(s[0].debit_bauds, 45.45);
        EXPECT_TRUE(s[0].controle_ok) << texte << " : " << s[0].erreurs_cadrage;
    }
}

// spandsp's text in white noise at SNR in 0..4000 Hz (the tones' power where they sound), a second of silence after
// the noise (spandsp's receiver hands on its text once the carrier drops).
Echantillons tdd_spandsp_bruite(const std::string& texte, double rsb_db, unsigned graine) {
    const Echantillons tdd = salve_spandsp(ADSI_STANDARD_TDD, 0, {{0, texte}});
    double e = 0;
    std::size_t nb = 0;
    for (const float v : tdd)
        if (v != 0) {
            e += double(v) * v;
            ++nb;
        }
    Echantillons x = suite({silence(0.3), tdd, silence(0.5)});
    const auto b = bruit(double(x.size()) / 8000, std::sqrt(e / double(nb) / std::pow(10.0, rsb_db / 10)), graine);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = std::clamp(x[k] + b[k], -1.0f, 1.0f);
    return suite({x, silence(1)});
}

void texte_recu(void* u, const std::uint8_t* msg, int len) {
    if (len > 0) static_cast<std::string*>(u)->append(reinterpret_cast<const char*>(msg), std::size_t(len));
}

std::string tdd_lu_par_spandsp(const Echantillons& x) {
    std::string lu;
    adsi_rx_state_t* rx = adsi_rx_init(nullptr, ADSI_STANDARD_TDD, texte_recu, &lu);
    std::vector<std::int16_t> b(x.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::int16_t(std::lround(std::clamp(x[i] * 32767.0f, -32768.0f, 32767.0f)));
    adsi_rx(rx, b.data(), int(b.size()));
    adsi_rx_free(rx);
    return lu;
}

// Weak text in noise, as spandsp's receiver reads it: at -4 dB and -2 dB nearly every text exactly.
TEST(Tdd, sensible_comme_spandsp) {
    const char* textes[] = {"HELLO WORLD", "CALL 555 1234", "GA SK", "TTY TEST 42", "QUICK FOX"};
    for (double rsb : {-4.0, -2.0}) {
        int exacts = 0, total = 0;
        for (unsigned graine = 1; graine <= 4; ++graine)
            for (const char* texte : textes) {
                const auto x = tdd_spandsp_bruite(texte, rsb, graine);
                ++total;
                for (const auto& s : salves_tdd(x)) exacts += s.texte == texte;
            }
        EXPECT_GE(exacts, total * 8 / 10) << rsb << " dB";
    }
}

// One Baudot code alone, no shift before it, in Tavolin's phase-continuous FSK of the test's own making (mark,
// start, five bits, one and a half stop bits): a burst, read as spandsp reads it.
TEST(Tdd, un_seul_caractere) {
    struct Cas {
        std::uint8_t code;
        const char* texte;
    };
    for (const Cas c : {Cas{0x03, "A"}, Cas{0x01, "E"}, Cas{0x15, "Y"}, Cas{0x10, "T"}}) {
        Echantillons x = silence(0.3);
        std::vector<int> bits(int(0.15 * 45.45), 1);
        bits.push_back(0);
        for (int b = 0; b < 5; ++b) bits.push_back((c.code >> b) & 1);
        double phase = 0;
        const double par_bit = 8000 / 45.45;
        // The stop bit and a half, then mark for a while as a sender holds it.
        bits.push_back(1);
        const double fin = (double(bits.size()) + 0.5 + 4) * par_bit;
        for (std::size_t k = 0; double(k) < fin; ++k) {
            const std::size_t i = std::min(bits.size() - 1, std::size_t(double(k) / par_bit));
            phase += 2 * 3.141592653589793 * (bits[i] ? 1400.0 : 1800.0) / 8000;
            x.push_back(float(0.3 * std::sin(phase)));
        }
        x = suite({x, silence(0.5)});
        const auto s = salves_tdd(x);
        ASSERT_EQ(s.size(), 1u) << c.texte;
        EXPECT_EQ(s[0].texte, c.texte);
        EXPECT_TRUE(s[0].controle_ok);
        EXPECT_EQ(tdd_lu_par_spandsp(x), c.texte);
    }
}

// TDD has no check: the output says so, with a confidence, in text and JSON.
TEST(Tdd, sans_controle_avec_confiance) {
    DossierTemporaire d;
    const auto f = (d.chemin / "t.wav").string();
    ASSERT_EQ(commande(std::string(CHEMIN_TAVOLIN_CLI) + " --norme tdd --texte 'HELLO GA' -o " + f), 0);
    const auto texte = lancer_cli("--recepteur " + f);
    EXPECT_EQ(texte.statut, 0);
    EXPECT_NE(texte.sortie.find("  contrôle : aucun, le TDD n'en a pas, 45.45 bit/s, confiance "), std::string::npos)
        << texte.sortie;
    EXPECT_EQ(texte.sortie.find("correct"), std::string::npos) << texte.sortie;
    const auto j = nlohmann::json::parse(lancer_cli("--recepteur --json " + f).sortie);
    const auto& b = j["salves"][0];
    EXPECT_EQ(b["verdict"], "sans_controle");
    EXPECT_GT(b["confiance"].get<double>(), 0.9);
    EXPECT_LE(b["confiance"].get<double>(), 1.0);
}

TEST(Tdd, aller_retour_et_salve_coupee) {
    struct Cas {
        std::string arguments, texte;
        double debit;
    };
    const Cas cas[] = {
        {"--debit-tdd 45.45", "HELLO 123 GA", 45.45},
        {"--debit-tdd 50 --freq 48000 --format s24", "QUICK BROWN FOX, 9/10 $4 (OK)?", 50},
        {"--bruit 10 --freq 22050 --format ulaw --ecart-freq 1.5", "NOISY LINE GA", 45.45},
        {"--nombre 2 --intervalle 1000", "TWICE", 45.45},
    };
    DossierTemporaire d;
    const auto f = (d.chemin / "t.wav").string();
    for (const auto& c : cas) {
        ASSERT_EQ(commande(std::string(CHEMIN_TAVOLIN_CLI) + " --norme tdd --texte '" + c.texte + "' " + c.arguments +
                           " -o " + f),
                  0);
        const auto s = lancer_cli("--recepteur --json " + f);
        ASSERT_EQ(s.statut, 0) << s.sortie;
        const auto j = nlohmann::json::parse(s.sortie);
        ASSERT_GE(j["salves"].size(), 1u);
        for (const auto& b : j["salves"]) {
            EXPECT_EQ(b["norme"], "tdd");
            EXPECT_EQ(b["texte"], c.texte);
            EXPECT_EQ(b["debit_bauds"], c.debit);
            EXPECT_EQ(b["champs"][0]["valeur"], c.texte);
            EXPECT_TRUE(b["controle_ok"].get<bool>());
        }
    }
    // Cut in the middle of a character: what came before is kept, the burst fails.
    ASSERT_EQ(commande(std::string(CHEMIN_TAVOLIN_CLI) + " --norme tdd --texte 'ABCDEFGH' -o " + f), 0);
    const auto g = (d.chemin / "c.wav").string();
    ASSERT_EQ(commande("sox " + f + " " + g + " trim 0 " + std::to_string(0.154 + 4.5 * 7.5 / 45.45)), 0);
    const auto s = lancer_cli("--recepteur " + g);
    EXPECT_EQ(s.statut, 1);
    EXPECT_NE(s.sortie.find("contrôle : ÉCHEC"), std::string::npos) << s.sortie;
    EXPECT_NE(s.sortie.find("texte : ABC"), std::string::npos) << s.sortie;
}

// French and English speech from espeak-ng, several voices, speeds and gains: no alert, no TDD text.
TEST(Alerte, rien_dans_la_parole) {
    DossierTemporaire d;
    const char* voix[] = {"fr", "en+f3", "fr+m3", "en-us+f4"};
    const int vitesses[] = {140, 200};
    const char* texte =
        "Allô, oui, bonjour, je vous appelle au sujet de la facture du mois dernier. Hello, this is a test of the "
        "call waiting tone detector, please hold the line while we connect your call. Zéro six, douze, trente-quatre.";
    int n = 0;
    for (const char* v : voix)
        for (int vitesse : vitesses) {
            const auto f = d.chemin / (std::to_string(n++) + ".wav");
            std::string ligne = "espeak-ng -v ";
            ligne += v;
            ligne += " -s " + std::to_string(vitesse) + " -w " + f.string() + " \"";
            ligne += texte;
            ligne += "\" 2>/dev/null";
            ASSERT_EQ(commande(ligne), 0);
            int fe = 0;
            const Echantillons x = lire_audio(f, fe);
            ASSERT_FALSE(x.empty());
            for (float gain : {0.3f, 1.0f, 3.0f}) {
                Echantillons y = x;
                for (auto& e : y) e = std::clamp(gain * e, -1.0f, 1.0f);
                EXPECT_TRUE(alertes(y, fe).empty()) << v << " " << vitesse << " " << gain;
                EXPECT_TRUE(salves_tdd(y, fe).empty()) << v << " " << vitesse << " " << gain;
            }
        }
}

}  // namespace

namespace {

// Blocks' energies taken several at once: each the sum a block alone gives, whatever the block's length and
// the number of blocks (the groups of four and the rest), on loud and quiet samples.
TEST(EnergiesBlocs, CommeUnBlocSeul) {
    std::mt19937 alea(5);
    std::normal_distribution<float> bruit(0.0f, 0.3f);
    for (std::size_t n : {8u, 13u, 38u, 52u, 64u, 383u})
        for (std::size_t nb : {1u, 4u, 7u, 8u, 9u}) {
            std::vector<float> x(n * nb);
            for (std::size_t k = 0; k < x.size(); ++k) x[k] = bruit(alea) * (k % 3 ? 1e-3f : 1.0f);
            std::vector<double> e(nb);
            recepteur::sommes_carres_blocs(x.data(), n, nb, e.data());
            for (std::size_t b = 0; b < nb; ++b)
                EXPECT_EQ(e[b], recepteur::somme_carres(x.data() + b * n, n)) << n << " x " << nb << ", bloc " << b;
        }
}

// The low tone's first bound near the level that starts a run: wherever it says the tone is under it, the
// exact correlation agrees; and it leaves no doubt a thousandth away, on blocks of every length (a tail after
// the whole eights or none), with noise, an offset or loud samples beside the tone.
TEST(PorteAlerte, borne_flottante_d_accord_avec_la_correlation) {
    const double p_min = 0.5 * std::pow(10.0, recepteur::alerte_niveau_min_dbfs / 10);
    std::mt19937 alea(11);
    std::uniform_real_distribution<double> phase(0, 2 * M_PI);
    struct Fond {
        double bruit, decalage;
    };
    for (double fe : {8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0})
        for (Fond f : {Fond{0, 0}, Fond{1e-3, 0}, Fond{3e-2, 0}, Fond{1e-3, 0.5}})
            for (double ecart : {-0.1, -1e-2, -1e-3, -1e-5, -1e-7, 0.0, 1e-7, 1e-6, 1e-5, 1e-3}) {
                recepteur::DetecteurAlerte d(fe, 0);
                const std::size_t n = d.longueur;
                std::normal_distribution<double> bruit(0, f.bruit > 0 ? f.bruit : 1);
                const double w = 2 * M_PI * 2130 / fe, ph = phase(alea);
                std::vector<double> fond(n);
                for (double& v : fond) v = f.decalage + (f.bruit > 0 ? bruit(alea) : 0);
                std::vector<float> x(n);
                auto puissance = [&](double a) {  // the exact path's, for a tone of amplitude a
                    for (std::size_t k = 0; k < n; ++k)
                        x[k] = static_cast<float>(a * std::cos(w * double(k) + ph) + fond[k]);
                    std::complex<double> z;
                    d.correler_ton(x.data(), 0, z);
                    return 2 * std::norm(z) / (double(n) * double(n));
                };
                // The tone's amplitude brought to a power of (1 + ecart) p_min, three times over.
                const double cible = p_min * (1 + ecart);
                double a = std::sqrt(2 * p_min);
                for (int i = 0; i < 3; ++i) a *= std::sqrt(cible / puissance(a));
                const double p = puissance(a);
                const bool sous = d.ton_sous(x.data(), 0, recepteur::somme_carres(x.data(), n), p_min);
                const std::string quoi = std::to_string(fe) + " Hz, écart " + std::to_string(ecart) + ", bruit " +
                                         std::to_string(f.bruit) + ", décalage " + std::to_string(f.decalage);
                if (sous) {
                    EXPECT_LT(p, p_min) << quoi;
                } else {
                    EXPECT_GE(p, p_min * (1 - 1e-3)) << quoi;
                }
            }
}

}  // namespace
