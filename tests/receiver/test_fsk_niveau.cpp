// Level changes during an FSK burst, as a recorder's AGC, a gain switch or a mobile or VoIP level control make
// them: steps of up to 20 dB down or up, in the channel seizure, in the mark block or inside the message, and a
// sine envelope of up to ±6 dB at up to 5 Hz over the whole recording. The bursts come from the standards'
// modulator (what tavolin-cli --norme writes), noise included; the gain is applied here, to signal and noise
// alike. Each case decodes exactly, as at a steady level.
#include "test_fsk_normes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

using recepteur::Salve;

// Silence before the burst; then 300 bits of seizure (250 ms), 180 of mark (150 ms), then the message.
constexpr double avant_s = 0.2;
constexpr double prise_s = avant_s + 0.125, marque_s = avant_s + 0.25 + 0.075, message_s = avant_s + 0.4 + 0.06;

struct CasNiveau {
    const char* nom;
    normes::NormeEmission norme = normes::NormeEmission::etsi;
    int frequence = 8000;
    double saut_db = 0;  // step from `instant_s` on
    double instant_s = 0;
    double enveloppe_db = 0;  // sine envelope: depth and rate
    double enveloppe_hz = 0;
};

void PrintTo(const CasNiveau& c, std::ostream* os) { *os << c.nom; }

const CasNiveau cas_niveau[] = {
    {.nom = "ChuteDe6DbDansLaPrise", .saut_db = -6, .instant_s = prise_s},
    {.nom = "ChuteDe6DbDansLaMarque", .saut_db = -6, .instant_s = marque_s},
    {.nom = "ChuteDe6DbDansLeMessage", .saut_db = -6, .instant_s = message_s},
    {.nom = "ChuteDe10DbDansLaMarque", .saut_db = -10, .instant_s = marque_s},
    {.nom = "ChuteDe10DbDansLeMessage", .saut_db = -10, .instant_s = message_s},
    {.nom = "ChuteDe20DbDansLaMarque", .saut_db = -20, .instant_s = marque_s},
    {.nom = "ChuteDe20DbDansLeMessage", .saut_db = -20, .instant_s = message_s},
    {.nom = "ChuteDe20DbDansLeMessageBell",
     .norme = normes::NormeEmission::bellcore,
     .saut_db = -20,
     .instant_s = message_s},
    {.nom = "ChuteDe20DbDansLeMessage48000", .frequence = 48000, .saut_db = -20, .instant_s = message_s},
    {.nom = "MonteeDe20DbDansLaMarque", .saut_db = 20, .instant_s = marque_s},
    {.nom = "MonteeDe20DbDansLeMessage", .saut_db = 20, .instant_s = message_s},
    {.nom = "EnveloppeDe3DbA5Hz", .enveloppe_db = 3, .enveloppe_hz = 5},
    {.nom = "EnveloppeDe6DbA2Hz", .enveloppe_db = 6, .enveloppe_hz = 2},
    {.nom = "EnveloppeDe6DbA5Hz", .enveloppe_db = 6, .enveloppe_hz = 5},
    {.nom = "EnveloppeDe6DbA5HzBell", .norme = normes::NormeEmission::bellcore, .enveloppe_db = 6, .enveloppe_hz = 5},
};

class NiveauVariable : public ::testing::TestWithParam<CasNiveau> {};

TEST_P(NiveauVariable, salve_decodee_exactement) {
    const CasNiveau& c = GetParam();
    normes::ChampsMessage champs = recepteur::essai::appel_normes(c.norme);
    if (c.norme == normes::NormeEmission::etsi) champs.nom = "DUPONT JEAN";
    normes::ParametresSignal p;
    p.frequence_ech = c.frequence;
    p.niveau_dbfs = -6;
    p.silence_avant_ms = 1000 * avant_s;
    p.silence_apres_ms = 300;
    p.rsb_db = 50;
    p.graine = 7;
    std::vector<float> x = normes::synthetiser(champs, p);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / c.frequence;
        double db = t >= c.instant_s ? c.saut_db : 0;
        // The envelope's phase puts a fall inside the message.
        db += c.enveloppe_db * std::sin(6.283185307179586 * c.enveloppe_hz * (t - message_s));
        // Loud cases start low so that the rise stays below full scale.
        if (c.saut_db > 0) db -= c.saut_db;
        x[i] = float(x[i] * std::pow(10.0, db / 20));
    }
    const std::vector<Salve> s = recepteur::essai::demoduler(x, c.frequence, 1024);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].controle_ok);
    EXPECT_EQ(s[0].octets, normes::construire_trame(champs));
    EXPECT_EQ(s[0].norme,
              c.norme == normes::NormeEmission::etsi ? recepteur::Modulation::v23 : recepteur::Modulation::bell202);
    EXPECT_NEAR(s[0].debut_s, avant_s, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Fsk, NiveauVariable, ::testing::ValuesIn(cas_niveau),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace
