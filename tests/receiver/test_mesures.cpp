// The measures of each burst against signals made with known values: tavolin-cli's frequency and rate offsets,
// levels, preambles, sampling rates, noise and sequences, spandsp's adsi_tx with preambles and stop bits of our
// choosing, DTMF keys of known lengths; each measured within 0.2 % in frequency, 0.1 % in rate, 0.3 dB in level,
// 1 ms in time, its bits counted exactly, at 20 dB SNR and above. Then the judgement: a table of measures just
// inside and just outside each limit of the descriptors, and the command line's --mesures, --calibrage,
// --norme-attendue and --conformite.
#include "outils_recepteur.h"

#include "recepteur/mesures/jugement.h"
#include "recepteur/mesures/releveur.h"
#include "recepteur/noyau/recepteur.h"

#include "dossier_temporaire.h"

#include "faits/clavier_dtmf.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

extern "C" {
#include <spandsp.h>
}

#include <algorithm>
#include <cmath>
#include <string>

using namespace essais;
using namespace recepteur;

namespace {

// The bursts of a file and their measures, through the receiver and a second pass over the first channel.
struct Releve {
    std::vector<Salve> salves;
    std::vector<MesuresSignal> mesures;
    std::vector<std::optional<Alerte>> alertes;
};

Releve relever(const fs::path& f) {
    Releve r;
    const auto resultat = recevoir_chemin(f.string());
    int fe = 0;
    const auto x = lire_audio(f, fe);
    for (std::size_t k = 0; k < resultat.salves.size(); ++k) {
        r.salves.push_back(resultat.salves[k]);
        const auto* a = alerte_de_salve(resultat.alertes, static_cast<int>(k));
        r.mesures.push_back(mesurer_signal(resultat.salves[k], x, fe, 0, a));
        r.alertes.push_back(a ? std::optional<Alerte>(*a) : std::nullopt);
    }
    return r;
}

void tavolin(const std::string& arguments, const fs::path& f) {
    ASSERT_EQ(commande(std::string(CHEMIN_TAVOLIN_CLI) + " " + arguments + " -o " + q(f)), 0) << arguments;
}

double pct(double mesure, double attendu) { return std::abs(mesure / attendu - 1) * 100; }

struct CasFsk {
    const char* nom;
    const char* arguments;
    double marque, espace, debit, niveau_dbfs, debut_s;
    int prise, marque_bits;
    bool octets_sur_ligne;  // each byte of the burst one character on the line (not NTT's framing)
};
void PrintTo(const CasFsk& c, std::ostream* os) { *os << c.nom; }

const CasFsk cas_fsk[] = {
    {"EtsiDefaut20dB", "--norme etsi --date 12251830 --nom 'DUPONT JEAN' --bruit 20 --silence-avant 200 --silence-apres 200", 1300,
     2100, 1200, -10, 0.2, 300, 180, true},
    {"EtsiEcarts48k", "--norme etsi --ecart-freq 1.2 --ecart-debit -0.8 --niveau -25 --prise 96 --marque 55 "
                      "--freq 48000 --bruit 20 --silence-avant 150 --silence-apres 100",
     1300 * 1.012, 2100 * 1.012, 1200 * 0.992, -25, 0.15, 96, 55, true},
    {"BellcoreSdmf11k", "--norme bellcore --trame sdmf --ecart-freq -0.9 --ecart-debit 0.5 --niveau -30 --freq 11025 "
                        "--bruit 25 --silence-avant 100 --silence-apres 100",
     1200 * 0.991, 2200 * 0.991, 1200 * 1.005, -30, 0.1, 300, 180, true},
    {"Bt30dB", "--norme bt --nom 'BLOGGS JOE' --bruit 30 --silence-avant 100 --silence-apres 100", 1300, 2100, 1200,
     -10, 0.1, 300, 55, true},
    {"NttSansPrise", "--norme ntt --numero-appele 0120444444 --bruit 20 --silence-avant 100", 1300, 2100, 1200, -10, 0.1,
     0, 75, false},
    {"SansPrise16k", "--norme etsi --prise 0 --marque 80 --freq 16000 --ecart-freq -1.4 --niveau -6 --bruit 20 "
                     "--silence-avant 50 --silence-apres 50",
     1300 * 0.986, 2100 * 0.986, 1200, -6, 0.05, 0, 80, true},
};

class MesuresFskConnues : public testing::TestWithParam<CasFsk> {};

TEST_P(MesuresFskConnues, DansLesTolerances) {
    const auto& c = GetParam();
    DossierTemporaire d;
    const auto f = d.chemin / "s.wav";
    tavolin(std::string(c.arguments) + " --numero 0123456789", f);
    const auto r = relever(f);
    ASSERT_EQ(r.salves.size(), 1u);
    ASSERT_TRUE(r.mesures[0].fsk);
    const auto& m = *r.mesures[0].fsk;
    EXPECT_LT(pct(m.freq_marque_hz, c.marque), 0.2) << m.freq_marque_hz;
    EXPECT_LT(pct(m.freq_espace_hz, c.espace), 0.2) << m.freq_espace_hz;
    EXPECT_LT(pct(m.debit_bit_s, c.debit), 0.1) << m.debit_bit_s;
    EXPECT_NEAR(m.niveau_marque_dbfs, c.niveau_dbfs, 0.3);
    EXPECT_NEAR(m.niveau_espace_dbfs, c.niveau_dbfs, 0.3);
    EXPECT_EQ(m.bits_prise, c.prise);
    EXPECT_EQ(m.bits_marque, c.marque_bits);
    EXPECT_EQ(m.arrets_min, 1);
    EXPECT_EQ(m.arrets_max, 1);
    EXPECT_EQ(m.marque_finale, 1);
    EXPECT_NEAR(m.debut_s, c.debut_s, 0.001);
    if (c.octets_sur_ligne) {
        EXPECT_EQ(m.caracteres, static_cast<int>(r.salves[0].octets.size()));
        const double bits = c.prise + c.marque_bits + 10.0 * double(r.salves[0].octets.size());
        EXPECT_NEAR((m.fin_s - m.debut_s) * 1000, bits / c.debit * 1000, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Generateur, MesuresFskConnues, testing::ValuesIn(cas_fsk),
                         [](const auto& i) { return std::string(i.param.nom); });

// The sequences around the data: the alert, the terminal's digit and the data, at tavolin-cli's defaults
// (type II: 50 ms to the digit, 70 ms of it, 100 ms to the data; BT's idle state: 60 ms from the alert).
TEST(MesuresSequence, AcquittementEtDelais) {
    const struct {
        const char* arguments;
        char chiffre;  // 0: none
        double avant_chiffre_ms, chiffre_ms, avant_donnees_ms;
    } cas[] = {{"--norme etsi --sequence type2 --bruit 25", 'D', 50, 70, 100},
               {"--norme bellcore --sequence type2 --acquittement A --bruit 20", 'A', 50, 60, 100},
               {"--norme etsi --sequence type2 --freq 16000 --bruit 30", 'D', 50, 70, 100},
               {"--norme etsi --sequence bt --bruit 25", 0, 0, 0, 60}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.arguments);
        DossierTemporaire d;
        const auto f = d.chemin / "seq.wav";
        tavolin(std::string(c.arguments) + " --date 12251830 --numero 0123456789", f);
        const auto r = relever(f);
        ASSERT_EQ(r.salves.size(), 1u);
        ASSERT_TRUE(r.alertes[0]);
        ASSERT_TRUE(r.mesures[0].fsk);
        const auto& a = *r.alertes[0];
        const double fin_alerte = a.debut_s + a.duree_s;
        const auto& k = r.mesures[0].acquittement;
        if (!c.chiffre) {
            EXPECT_FALSE(k);
            EXPECT_NEAR((r.mesures[0].fsk->debut_s - fin_alerte) * 1000, c.avant_donnees_ms, 1.0);
            continue;
        }
        ASSERT_TRUE(k);
        EXPECT_EQ(k->touche, c.chiffre);
        EXPECT_NEAR((k->debut_s - fin_alerte) * 1000, c.avant_chiffre_ms, 1.0);
        EXPECT_NEAR(k->duree_ms, c.chiffre_ms, 1.0);
        EXPECT_NEAR((r.mesures[0].fsk->debut_s - k->debut_s - k->duree_ms / 1000) * 1000, c.avant_donnees_ms, 1.0);
        EXPECT_EQ(r.mesures[0].fsk->bits_prise, 0);
        // Judged, every time of the sequence has its line.
        const auto m = juger(r.salves[0], r.mesures[0], &a, {});
        for (const char* cle : {"alerte_a_acquittement_ms", "acquittement_ms", "acquittement_a_donnees_ms"})
            EXPECT_TRUE(std::any_of(m.lignes.begin(), m.lignes.end(),
                                    [&](const Ligne& l) { return l.cle == std::string(cle); }))
                << cle;
    }
}

// TDD's Baudot, its stop a bit and a half: tones, rate and levels (its bits are not counted).
TEST(MesuresTdd, TonsEtDebit) {
    const struct {
        const char* arguments;
        double marque, espace, debit;
    } cas[] = {{"--ecart-freq 1 --bruit 20", 1400 * 1.01, 1800 * 1.01, 45.45},
               {"--debit-tdd 50 --ecart-debit 0.5 --niveau -20 --bruit 20", 1400, 1800, 50 * 1.005},
               {"--ecart-freq -0.8 --freq 16000 --bruit 30", 1400 * 0.992, 1800 * 0.992, 45.45}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.arguments);
        DossierTemporaire d;
        const auto f = d.chemin / "tdd.wav";
        tavolin(std::string("--norme tdd --texte 'HELLO GA' --silence-avant 100 --silence-apres 100 ") + c.arguments, f);
        const auto r = relever(f);
        ASSERT_EQ(r.salves.size(), 1u);
        ASSERT_TRUE(r.mesures[0].fsk);
        const auto& m = *r.mesures[0].fsk;
        EXPECT_LT(pct(m.freq_marque_hz, c.marque), 0.2) << m.freq_marque_hz;
        EXPECT_LT(pct(m.freq_espace_hz, c.espace), 0.2) << m.freq_espace_hz;
        EXPECT_LT(pct(m.debit_bit_s, c.debit), 0.1) << m.debit_bit_s;
        const double niveau = std::string(c.arguments).find("-20") != std::string::npos ? -20 : -10;
        EXPECT_NEAR(m.niveau_marque_dbfs, niveau, 0.3);
        EXPECT_NEAR(m.niveau_espace_dbfs, niveau, 0.3);
        EXPECT_NEAR(m.debut_s, 0.1, 0.001);
        EXPECT_EQ(m.bits_prise, -1);
    }
}

// spandsp's transmitter, preamble and stop bits set, white noise at 20 dB beside and over it; the level expected
// is the peak of its clean samples.
struct CasSpandsp {
    const char* nom;
    int norme;
    double marque, espace;
    int prise, marque_bits, finale, arrets;
};
void PrintTo(const CasSpandsp& c, std::ostream* os) { *os << c.nom; }

const CasSpandsp cas_spandsp[] = {
    {"ClipV23", ADSI_STANDARD_CLIP, 1300, 2100, 300, 180, 5, 1},
    {"ClassBell202", ADSI_STANDARD_CLASS, 1200, 2200, 200, 150, 3, 2},
    {"ClipQuatreArrets", ADSI_STANDARD_CLIP, 1300, 2100, 100, 60, 8, 4},
};

class MesuresSpandsp : public testing::TestWithParam<CasSpandsp> {};

TEST_P(MesuresSpandsp, DansLesTolerances) {
    const auto& c = GetParam();
    adsi_tx_state_t* tx = adsi_tx_init(nullptr, c.norme);
    adsi_tx_set_preamble(tx, c.prise, c.marque_bits, c.finale, c.arrets);
    std::uint8_t message[256];
    const bool clip = c.norme == ADSI_STANDARD_CLIP;
    const int type = clip ? int(CLIP_MDMF_CALLERID) : int(CLASS_MDMF_CALLERID);
    const int date = clip ? int(CLIP_DATETIME) : int(MCLASS_DATETIME);
    const int numero = clip ? int(CLIP_CALLER_NUMBER) : int(MCLASS_CALLER_NUMBER);
    int n = adsi_add_field(tx, message, -1, std::uint8_t(type), nullptr, 0);
    n = adsi_add_field(tx, message, n, std::uint8_t(date), reinterpret_cast<const std::uint8_t*>("12251830"), 8);
    n = adsi_add_field(tx, message, n, std::uint8_t(numero), reinterpret_cast<const std::uint8_t*>("0123456789"),
                       10);
    ASSERT_GT(adsi_tx_put_message(tx, message, n), 0);
    Echantillons salve;
    std::int16_t tampon[160];
    for (int k; (k = adsi_tx(tx, tampon, 160)) > 0;)
        for (int j = 0; j < k; ++j) salve.push_back(tampon[j] / 32768.0f);
    adsi_tx_free(tx);
    // spandsp's burst ends on a few zero samples; its mark starts at once.
    while (!salve.empty() && salve.back() == 0) salve.pop_back();
    float crete = 0;
    for (float v : salve) crete = std::max(crete, std::abs(v));
    const double niveau = 20 * std::log10(crete);
    auto x = suite({silence(0.2), salve, silence(0.2)});
    const auto b = bruit(double(x.size()) / 8000, crete / std::sqrt(2.0) / 10, 7);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] += b[k];

    DossierTemporaire d;
    const auto f = d.chemin / "spandsp.wav";
    ecrire_audio(f, x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const auto r = relever(f);
    ASSERT_EQ(r.salves.size(), 1u);
    ASSERT_TRUE(r.mesures[0].fsk);
    const auto& m = *r.mesures[0].fsk;
    EXPECT_LT(pct(m.freq_marque_hz, c.marque), 0.2) << m.freq_marque_hz;
    EXPECT_LT(pct(m.freq_espace_hz, c.espace), 0.2) << m.freq_espace_hz;
    EXPECT_LT(pct(m.debit_bit_s, 1200), 0.1) << m.debit_bit_s;
    EXPECT_NEAR(m.niveau_marque_dbfs, niveau, 0.3);
    EXPECT_NEAR(m.niveau_espace_dbfs, niveau, 0.3);
    EXPECT_EQ(m.bits_prise, c.prise);
    // adsi_tx sends one mark more than its preamble_ones_len before the first start bit (the bits read from
    // its samples show 61 for 60).
    EXPECT_EQ(m.bits_marque, c.marque_bits + 1);
    EXPECT_EQ(m.arrets_min, c.arrets);
    EXPECT_EQ(m.arrets_max, c.arrets);
    EXPECT_EQ(m.marque_finale, c.arrets + c.finale);
    EXPECT_NEAR(m.debut_s, 0.2, 0.001);
    EXPECT_NEAR((m.fin_s - m.debut_s) * 1000, double(salve.size()) / 8, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Spandsp, MesuresSpandsp, testing::ValuesIn(cas_spandsp),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasDtmf {
    const char* nom;
    const char* arguments;
    double ecart, niveau, tonalite_ms, pause_ms, debut_s;
};
void PrintTo(const CasDtmf& c, std::ostream* os) { *os << c.nom; }

const CasDtmf cas_dtmf[] = {
    {"Ecart20dB", "--duree-tonalite 60 --duree-pause 40 --ecart-freq 1 --niveau -15 --bruit 20 --silence-avant 200 "
                  "--silence-apres 200",
     1.01, -15, 60, 40, 0.2},
    {"Court16k", "--duree-tonalite 45 --duree-pause 25 --niveau -20 --freq 16000 --bruit 30 --silence-avant 100 "
                 "--silence-apres 100",
     1, -20, 45, 25, 0.1},
    {"Long", "--duree-tonalite 120 --duree-pause 80 --ecart-freq -1.5 --bruit 20 --silence-avant 100", 0.985, -10, 120,
     80, 0.1},
};

class MesuresDtmfConnues : public testing::TestWithParam<CasDtmf> {};

TEST_P(MesuresDtmfConnues, ChaqueTouche) {
    const auto& c = GetParam();
    DossierTemporaire d;
    const auto f = d.chemin / "d.wav";
    tavolin(std::string("--norme dtmf --numero 0123456789 --debut A --fin C ") + c.arguments, f);
    const auto r = relever(f);
    ASSERT_EQ(r.salves.size(), 1u);
    const auto& t = r.mesures[0].touches;
    const std::string attendues = "A0123456789C";
    ASSERT_EQ(t.size(), attendues.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t[k].touche, attendues[k]);
        const auto p = faits::touches_dtmf.find(attendues[k]);
        EXPECT_LT(pct(t[k].freq_basse_hz, faits::tons_dtmf[p / 4] * c.ecart), 0.2) << t[k].freq_basse_hz;
        EXPECT_LT(pct(t[k].freq_haute_hz, faits::tons_dtmf[4 + p % 4] * c.ecart), 0.2) << t[k].freq_haute_hz;
        EXPECT_NEAR(t[k].niveau_bas_dbfs, c.niveau, 0.3);
        EXPECT_NEAR(t[k].niveau_haut_dbfs, c.niveau, 0.3);
        EXPECT_NEAR(t[k].duree_ms, c.tonalite_ms, 1.0);
        if (k + 1 < t.size()) {
            EXPECT_NEAR(t[k].pause_ms, c.pause_ms, 1.0);
        }
        EXPECT_NEAR(t[k].debut_s, c.debut_s + double(k) * (c.tonalite_ms + c.pause_ms) / 1000, 0.001);
    }
}

INSTANTIATE_TEST_SUITE_P(Generateur, MesuresDtmfConnues, testing::ValuesIn(cas_dtmf),
                         [](const auto& i) { return std::string(i.param.nom); });

// ---- the judgement -----------------------------------------------------------------------------------------

struct CasLimite {
    const char* nom;
    faits::Norme norme;
    const char* mesure;  // the line's key
    MesuresFsk fsk;
    bool alerte;  // announced by an alert (BT: idle state when seized, else loop state)
    const char* calibrage;
    Verdict attendu;
};
void PrintTo(const CasLimite& c, std::ostream* os) { *os << c.nom; }

// A clean V.23 or Bell 202 burst, as its standard's defaults make it.
constexpr MesuresFsk fsk(double marque, double espace, double debit, int prise = 300, int marque_bits = 55) {
    MesuresFsk m;
    m.debut_s = 1, m.fin_s = 1.5;
    m.freq_marque_hz = marque, m.freq_espace_hz = espace, m.debit_bit_s = debit;
    m.niveau_marque_dbfs = m.niveau_espace_dbfs = -10;
    m.bits_prise = prise, m.bits_marque = marque_bits, m.arrets_min = m.arrets_max = 1, m.marque_finale = 2;
    return m;
}
constexpr MesuresFsk avec(MesuresFsk m, int arrets_max, int finale, double niveau_marque, double niveau_espace) {
    m.arrets_max = arrets_max, m.marque_finale = finale;
    m.niveau_marque_dbfs = niveau_marque, m.niveau_espace_dbfs = niveau_espace;
    return m;
}

using N = faits::Norme;
constexpr auto C = Verdict::conforme;
constexpr auto H = Verdict::hors_limite;
constexpr auto V = Verdict::non_verifie;

const CasLimite cas_limites[] = {
    // BT, SIN 227: ±1.5 % tones, ±1 % rate, 96 to 315 seizure bits, 55 marks at least, 1 to 10 stop bits,
    // 2 trailing marks at least, 6 dB twist, -40 to -8 dBV.
    {"BtMarqueDedans", N::bt, "ecart_marque_pct", fsk(1300 * 1.0149, 2100, 1200), false, nullptr, C},
    {"BtMarqueDehors", N::bt, "ecart_marque_pct", fsk(1300 * 1.0151, 2100, 1200), false, nullptr, H},
    {"BtEspaceDedans", N::bt, "ecart_espace_pct", fsk(1300, 2100 * 0.9851, 1200), false, nullptr, C},
    {"BtEspaceDehors", N::bt, "ecart_espace_pct", fsk(1300, 2100 * 0.9849, 1200), false, nullptr, H},
    {"BtDebitDedans", N::bt, "ecart_debit_pct", fsk(1300, 2100, 1200 * 0.9901), false, nullptr, C},
    {"BtDebitDehors", N::bt, "ecart_debit_pct", fsk(1300, 2100, 1200 * 0.9899), false, nullptr, H},
    {"BtPriseMin", N::bt, "bits_prise", fsk(1300, 2100, 1200, 96), false, nullptr, C},
    {"BtPriseCourte", N::bt, "bits_prise", fsk(1300, 2100, 1200, 94), false, nullptr, H},
    {"BtPriseMax", N::bt, "bits_prise", fsk(1300, 2100, 1200, 314), false, nullptr, C},
    {"BtPriseLongue", N::bt, "bits_prise", fsk(1300, 2100, 1200, 316), false, nullptr, H},
    {"BtMarqueMin", N::bt, "bits_marque", fsk(1300, 2100, 1200, 300, 55), false, nullptr, C},
    {"BtMarqueCourte", N::bt, "bits_marque", fsk(1300, 2100, 1200, 300, 54), false, nullptr, H},
    {"BtArretsDix", N::bt, "arrets_max", avec(fsk(1300, 2100, 1200), 10, 2, -10, -10), false, nullptr, C},
    {"BtArretsOnze", N::bt, "arrets_max", avec(fsk(1300, 2100, 1200), 11, 2, -10, -10), false, nullptr, H},
    {"BtFinaleDeux", N::bt, "marque_finale", avec(fsk(1300, 2100, 1200), 1, 2, -10, -10), false, nullptr, C},
    {"BtFinaleUne", N::bt, "marque_finale", avec(fsk(1300, 2100, 1200), 1, 1, -10, -10), false, nullptr, H},
    {"BtTorsionDedans", N::bt, "torsion_db", avec(fsk(1300, 2100, 1200), 1, 2, -10, -15.9), false, nullptr, C},
    {"BtTorsionDehors", N::bt, "torsion_db", avec(fsk(1300, 2100, 1200), 1, 2, -16.1, -10), false, nullptr, H},
    {"BtNiveauSansCalibrage", N::bt, "niveau_marque_dbfs", fsk(1300, 2100, 1200), false, nullptr, V},
    {"BtNiveauDedans", N::bt, "niveau_marque_dbv", avec(fsk(1300, 2100, 1200), 1, 2, -8.1, -10), false, "0dBV", C},
    {"BtNiveauDehors", N::bt, "niveau_marque_dbv", avec(fsk(1300, 2100, 1200), 1, 2, -7.9, -10), false, "0dBV", H},
    {"BtNiveauBas", N::bt, "niveau_espace_dbv", avec(fsk(1300, 2100, 1200), 1, 2, -10, -30.1), false, "-10dBV", H},
    // A calibration in dBm judged in dBV: 0 dBm is -2.2185 dBV.
    {"BtNiveauDbmDedans", N::bt, "niveau_marque_dbv", avec(fsk(1300, 2100, 1200), 1, 2, -5.9, -10), false, "0dBm", C},
    {"BtNiveauDbmDehors", N::bt, "niveau_marque_dbv", avec(fsk(1300, 2100, 1200), 1, 2, -5.6, -10), false, "0dBm", H},
    // Telcordia, from the receiver's data sheet: ±1 % tones and rate, -36.2 to -4.2 dBm on-hook.
    {"BellcoreMarqueDedans", N::bellcore, "ecart_marque_pct", fsk(1200 * 1.0099, 2200, 1200), false, nullptr, C},
    {"BellcoreMarqueDehors", N::bellcore, "ecart_marque_pct", fsk(1200 * 1.0101, 2200, 1200), false, nullptr, H},
    {"BellcoreDebitDehors", N::bellcore, "ecart_debit_pct", fsk(1200, 2200, 1200 * 1.0101), false, nullptr, H},
    {"BellcoreNiveauDedans", N::bellcore, "niveau_marque_dbm", avec(fsk(1200, 2200, 1200), 1, 2, -36.1, -10), false,
     "0dBm", C},
    {"BellcoreNiveauDehors", N::bellcore, "niveau_marque_dbm", avec(fsk(1200, 2200, 1200), 1, 2, -36.3, -10),
     false, "0dBm", H},
    {"BellcoreFort", N::bellcore, "niveau_espace_dbm", avec(fsk(1200, 2200, 1200), 1, 2, -10, -4.1), false, "0dBm",
     H},
    // Not checked: ETSI's rate, Telcordia's seizure; known nowhere: NTT's tones.
    {"EtsiDebitNonVerifie", N::etsi, "ecart_debit_pct", fsk(1300, 2100, 1300), false, nullptr, V},
    {"BellcorePriseNonVerifiee", N::bellcore, "bits_prise", fsk(1200, 2200, 1200, 5), false, nullptr, V},
    {"NttNonVerifie", N::ntt, "ecart_marque_pct", fsk(1400, 2100, 1200), false, nullptr, V},
    // ETSI off-hook (after an alert, no seizure): -33 to -11 dBV instead of on-hook's -40 to -8.
    {"EtsiRaccrocheDedans", N::etsi, "niveau_marque_dbv", avec(fsk(1300, 2100, 1200), 1, 2, -9, -12), false, "0dBV",
     C},
    {"EtsiDecrocheDehors", N::etsi, "niveau_marque_dbv", avec(fsk(1300, 2100, 1200, 0, 80), 1, 2, -9, -12), true,
     "0dBV", H},
    {"EtsiDecrocheDedans", N::etsi, "niveau_espace_dbv", avec(fsk(1300, 2100, 1200, 0, 80), 1, 2, -11.5, -12), true,
     "0dBV", C},
    // BT's idle state: alert end to data 45 ms at least; its seizure 80 to 262 ms, its mark 45 to 75 ms.
    {"BtAlerteDonneesDedans", N::bt, "alerte_a_donnees_ms", fsk(1300, 2100, 1200), true, nullptr, C},
    {"BtPriseMsDehors", N::bt, "prise_ms", fsk(1300, 2100, 1200, 315, 55), true, nullptr, H},
    {"BtMarqueMsDehors", N::bt, "marque_ms", fsk(1300, 2100, 1200, 200, 91), true, nullptr, H},
    {"BtMarqueMsDedans", N::bt, "marque_ms", fsk(1300, 2100, 1200, 200, 89), true, nullptr, C},
    {"BtAlerteDuree", N::bt, "alerte_duree_ms", fsk(1300, 2100, 1200), true, nullptr, C},
    // BT's loop state: from the digit, which is not measured.
    {"BtLigneAlerteDonnees", N::bt, "alerte_a_donnees_ms", fsk(1300, 2100, 1200, 0, 80), true, nullptr, V},
};

class Limites : public testing::TestWithParam<CasLimite> {};

TEST_P(Limites, JugeeJuste) {
    const auto& c = GetParam();
    Salve s;
    s.norme = c.norme == N::bellcore ? Modulation::bell202 : Modulation::v23;
    s.rsb_db = 40;
    MesuresSignal signal;
    signal.fsk = c.fsk;
    // An alert of 100 ms ending 46 ms before the data.
    Alerte a;
    a.debut_s = c.fsk.debut_s - 0.146, a.duree_s = 0.1;
    a.freq_bas = 2130, a.freq_haut = 2750, a.niveau_bas_dbfs = a.niveau_haut_dbfs = -10;
    OptionsMesures o;
    o.norme_attendue = c.norme;
    if (c.calibrage) o.calibrage = lire_calibrage(c.calibrage);
    const auto m = juger(s, signal, c.alerte ? &a : nullptr, o);
    const auto l = std::find_if(m.lignes.begin(), m.lignes.end(), [&](const Ligne& l) { return l.cle == std::string(c.mesure); });
    ASSERT_NE(l, m.lignes.end()) << c.mesure;
    EXPECT_EQ(l->verdict, c.attendu) << l->valeur;
    if (c.attendu == H) {
        EXPECT_EQ(m.verdict, H);
    }
}

INSTANTIATE_TEST_SUITE_P(Descripteurs, Limites, testing::ValuesIn(cas_limites),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(Jugement, DtmfLongueursEtVerdicts) {
    Salve s;
    s.norme = Modulation::dtmf;
    auto juge = [&](double tonalite, double pause) {
        MesuresSignal m;
        for (char t : std::string("A12C")) m.touches.push_back({t, 0, tonalite, pause, 697, 1209, -10, -10});
        m.touches.back().pause_ms = -1;
        return juger(s, m, nullptr, {});
    };
    auto verdict = [](const Mesures& m, const char* cle) {
        for (const auto& l : m.lignes)
            if (l.cle == std::string(cle)) return l.verdict;
        ADD_FAILURE() << cle;
        return V;
    };
    EXPECT_EQ(verdict(juge(45, 23), "duree_tonalite_min_ms"), C);
    EXPECT_EQ(verdict(juge(44.9, 23), "duree_tonalite_min_ms"), H);
    EXPECT_EQ(verdict(juge(45, 23), "duree_pause_min_ms"), C);
    EXPECT_EQ(verdict(juge(45, 22.9), "duree_pause_min_ms"), H);
    EXPECT_EQ(verdict(juge(45, 23), "torsion_max_db"), V);
    EXPECT_EQ(juge(45, 23).verdict, C);
    EXPECT_EQ(juge(44, 23).verdict, H);
    // Judged against an FSK standard, a DTMF burst is of another modulation.
    OptionsMesures o;
    o.norme_attendue = N::etsi;
    EXPECT_EQ(juger(s, {}, nullptr, o).verdict, H);
    // Nothing known: not checked.
    Salve ntt;
    ntt.norme = Modulation::v23;
    ntt.sens_longueur = SensLongueur::ntt;
    MesuresSignal f;
    f.fsk = fsk(1300, 2100, 1200, 0, 75);
    EXPECT_EQ(juger(ntt, f, nullptr, {}).norme, N::ntt);
    EXPECT_EQ(juger(ntt, f, nullptr, {}).verdict, V);
}

TEST(Jugement, Calibrage) {
    const struct {
        const char* texte;
        bool lu;
        double valeur;
        faits::Unite unite;
    } cas[] = {{"3.14dBm", true, 3.14, faits::Unite::dbm}, {"-2 dBV", true, -2, faits::Unite::dbv},
               {"+0.5DBM", true, 0.5, faits::Unite::dbm}, {"0", false, 0, faits::Unite::dbm},
               {"dBm", false, 0, faits::Unite::dbm},      {"3 dBu", false, 0, faits::Unite::dbm},
               {"1e9dBm", false, 0, faits::Unite::dbm}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        const auto l = lire_calibrage(c.texte);
        ASSERT_EQ(l.has_value(), c.lu);
        if (!l) continue;
        EXPECT_DOUBLE_EQ(l->valeur, c.valeur);
        EXPECT_EQ(l->unite, c.unite);
    }
}

// ---- the command line ----------------------------------------------------------------------------------------

TEST(MesuresCli, SequenceBtEnJson) {
    DossierTemporaire d;
    const auto f = d.chemin / "bt.wav";
    tavolin("--norme etsi --sequence bt --date 12251830 --numero 01632960123 --bruit 30 --silence-apres 100", f);
    const auto s = lancer_cli("--recepteur --json --norme-attendue bt --calibrage 0dBV " + q(f));
    ASSERT_EQ(s.statut, 0) << s.erreurs;
    const auto j = nlohmann::ordered_json::parse(s.sortie);
    const auto& m = j["salves"][0]["mesures"];
    EXPECT_EQ(m["norme"], "bt");
    EXPECT_EQ(m["bits_prise"], 200);
    EXPECT_EQ(m["bits_marque"], 80);
    // The sequence's defaults: 60 ms from the end of the alert to the data.
    EXPECT_NEAR(m["alerte_a_donnees_ms"].get<double>(), 60, 1.0);
    EXPECT_NEAR(m["niveau_marque_dbv"].get<double>(), -10, 0.3);
    // Its last key: the burst's other keys as before.
    EXPECT_EQ(j["salves"][0].items().begin().key(), "debut_s");
    EXPECT_EQ(std::prev(j["salves"][0].end()).key(), "mesures");
    bool finale = false;
    for (const auto& l : m["jugement"])
        if (l["mesure"] == "marque_finale") {
            finale = true;
            EXPECT_EQ(l["verdict"], "hors limite");
            EXPECT_EQ(l["min"], 2);
            EXPECT_TRUE(l["max"].is_null());
            EXPECT_EQ(l["appui"], "norme");
        }
    EXPECT_TRUE(finale);
}

TEST(MesuresCli, ConformiteEtTexte) {
    DossierTemporaire d;
    const auto dedans = d.chemin / "dedans.wav", dehors = d.chemin / "dehors.wav";
    tavolin("--norme bellcore --numero 5551234567 --ecart-freq 0.8", dedans);
    tavolin("--norme bellcore --numero 5551234567 --ecart-freq 1.2", dehors);
    // Without --conformite the status is the check's.
    EXPECT_EQ(lancer_cli("--recepteur " + q(dehors)).statut, 0);
    EXPECT_EQ(lancer_cli("--recepteur --conformite " + q(dedans)).statut, 0);
    EXPECT_EQ(lancer_cli("--recepteur --conformite --json " + q(dehors)).statut, 1);
    EXPECT_EQ(lancer_cli("--recepteur --conformite --jsonl " + q(dehors)).statut, 1);
    const auto t = lancer_cli("--recepteur --mesures --conformite " + q(dedans) + " " + q(dehors));
    EXPECT_EQ(t.statut, 1);
    EXPECT_NE(t.sortie.find("  mesures (bellcore) : conforme\n"), std::string::npos) << t.sortie;
    EXPECT_NE(t.sortie.find("  mesures (bellcore) : hors limite\n"), std::string::npos);
    EXPECT_NE(t.sortie.find("    écart de la marque 1."), std::string::npos);
    EXPECT_NE(t.sortie.find(" : hors limite (limite -1.0 à 1.0 %)\n"), std::string::npos);
    // Without --mesures the text has none.
    EXPECT_EQ(lancer_cli("--recepteur " + q(dehors)).sortie.find("mesures"), std::string::npos);
    // JSON Lines: the key last on the burst's line.
    const auto l = lancer_cli("--recepteur --jsonl " + q(dedans));
    const auto j = nlohmann::ordered_json::parse(lignes(l.sortie).at(0));
    EXPECT_EQ(std::prev(j.end()).key(), "mesures");
    EXPECT_EQ(j["mesures"]["verdict"], "conforme");
}

TEST(MesuresCli, OptionsRefusees) {
    for (const char* a : {"--calibrage 3dBu", "--calibrage", "--norme-attendue v23"}) {
        SCOPED_TRACE(a);
        const auto s = lancer_cli(std::string("--recepteur ") + a + " x.wav");
        EXPECT_EQ(s.statut, 2);
        EXPECT_NE(s.erreurs.find("ostrevy-cli : "), std::string::npos);
    }
}

// A stream through a pipe: the samples kept as they come, each burst measured when decided.
TEST(MesuresCli, FluxParTube) {
    DossierTemporaire d;
    const auto f = d.chemin / "a.wav";
    tavolin("--norme etsi --numero 0123456789 --silence-avant 300 --silence-apres 300 --nombre 3", f);
    const auto s = lancer_cli("--recepteur --mesures -", "cat " + q(f));
    EXPECT_EQ(s.statut, 0) << s.erreurs;
    std::size_t n = 0;
    for (std::size_t p = 0; (p = s.sortie.find("  mesures (etsi) : ", p)) != std::string::npos; ++p) ++n;
    EXPECT_EQ(n, 3u) << s.sortie;
    EXPECT_EQ(s.sortie.find("non mesuré"), std::string::npos);
}

}  // namespace
