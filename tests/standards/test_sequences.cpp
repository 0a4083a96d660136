// The line sequences of the generator against independent receivers: spandsp's adsi_rx takes the data of the
// call-waiting (Type II) and BT idle-state sequences and the TDD text, spandsp's DTMF receiver hears the
// terminal's acknowledgement digit, spandsp's tone detector the alert; each stage sits where its timings put
// it (silences, alert, digit, data), rings have their frequency and cadence, the reversal its step.
#include "outils_normes.h"

#include "alertes_spandsp.h"

#include "standards/alerte.h"
#include "standards/signal_normes.h"
#include "standards/sonnerie.h"
#include "standards/tdd.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace normes;
using namespace essais_normes;
using essais::alertes_spandsp;

namespace {

std::vector<std::int16_t> en_entiers(const std::vector<float>& x) {
    Son s{x, 8000, 0};
    return vers_8000(s);
}

std::string dtmf_spandsp(const std::vector<std::int16_t>& x) {
    dtmf_rx_state_t* r = dtmf_rx_init(nullptr, nullptr, nullptr);
    for (std::size_t k = 0; k < x.size(); k += 160)
        dtmf_rx(r, x.data() + k, static_cast<int>(std::min<std::size_t>(160, x.size() - k)));
    char chiffres[64] = {};
    dtmf_rx_get(r, chiffres, 63);
    dtmf_rx_free(r);
    return chiffres;
}

// Where the samples are silent (|x| below a trace) and where they are not, in runs: [start, end) in ms.
std::vector<std::pair<double, double>> morceaux(const std::vector<float>& x, int fe) {
    std::vector<std::pair<double, double>> r;
    std::size_t k = 0;
    while (k < x.size()) {
        while (k < x.size() && std::abs(x[k]) < 1e-3f) ++k;
        if (k == x.size()) break;
        std::size_t debut = k, calme = 0;
        // A run ends after 2 ms of silence (a tone crosses zero often, never for that long).
        while (k < x.size() && calme < static_cast<std::size_t>(fe / 500)) {
            calme = std::abs(x[k]) < 1e-3f ? calme + 1 : 0;
            ++k;
        }
        r.emplace_back(1000.0 * debut / fe, 1000.0 * (k - calme) / fe);
    }
    return r;
}

struct CasType2 {
    const char* nom;
    NormeEmission norme;
    std::optional<char> acquittement;
};
void PrintTo(const CasType2& c, std::ostream* os) { *os << c.nom; }

const CasType2 cas_type2[] = {
    {"Bellcore", NormeEmission::bellcore, 'D'},
    {"BellcoreA", NormeEmission::bellcore, 'A'},
    {"Etsi", NormeEmission::etsi, 'D'},
    {"EtsiSansAcquittement", NormeEmission::etsi, std::nullopt},
};

class Type2 : public ::testing::TestWithParam<CasType2> {};

TEST_P(Type2, alerte_acquittement_puis_donnees_aux_temps_de_la_norme) {
    const auto& cas = GetParam();
    ChampsMessage c{.norme = cas.norme, .date = "12251830", .numero = "0123456789"};
    const Chronologie ch = chronologie(Sequence::type2, cas.norme);
    ParametresSignal p{.bits_prise = ch.bits_prise, .bits_marque = ch.bits_marque, .silence_apres_ms = 300};
    ParametresSequence q{.sequence = Sequence::type2, .acquittement = cas.acquittement};
    const auto x = synthetiser_ligne(c, p, q);

    // Silence, alert, silence, digit, silence, data.
    const auto m = morceaux(x, 8000);
    ASSERT_EQ(m.size(), cas.acquittement ? 3u : 2u);
    EXPECT_NEAR(m[0].first, ch.silence, 0.2);
    EXPECT_NEAR(m[0].second - m[0].first, ch.alerte, 0.3);
    double fin = m[0].second;
    if (cas.acquittement) {
        EXPECT_NEAR(m[1].first - fin, ch.avant_acquittement, 0.3);
        EXPECT_NEAR(m[1].second - m[1].first, ch.acquittement, 0.3);
        fin = m[1].second;
    }
    EXPECT_NEAR(m.back().first - fin, ch.avant_donnees, 0.3);

    const auto e = en_entiers(x);
    EXPECT_EQ(alertes_spandsp(e.data(), e.size()), 1);
    EXPECT_EQ(dtmf_spandsp(e), cas.acquittement ? std::string(1, *cas.acquittement) : std::string());
    const auto messages = recevoir_spandsp(cas.norme, e);
    ASSERT_EQ(messages.size(), 1u);
    auto attendu = construire_trame(c);
    attendu.pop_back();
    EXPECT_EQ(messages[0], attendu);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Type2, ::testing::ValuesIn(cas_type2),
                         [](const auto& i) { return std::string(i.param.nom); });

// Zero crossings of a ring burst, which starts and ends at zero: its frequency.
double frequence(const std::vector<float>& x, int fe, double debut_ms, double fin_ms) {
    int passages = 0;
    for (auto k = static_cast<std::size_t>(debut_ms * fe / 1000) + 1; k < static_cast<std::size_t>(fin_ms * fe / 1000);
         ++k)
        if ((x[k - 1] < 0) != (x[k] < 0)) ++passages;
    return (passages + 1) / 2.0 / ((fin_ms - debut_ms) / 1000);
}

TEST(Sequences, bt_inversion_alerte_donnees_puis_double_sonnerie) {
    ChampsMessage c{.date = "01020304", .numero = "0123456789", .nom = "DUPONT"};
    const Chronologie ch = chronologie(Sequence::bt, NormeEmission::etsi);
    ParametresSignal p{.bits_prise = ch.bits_prise, .bits_marque = ch.bits_marque};
    ParametresSequence q{.sequence = Sequence::bt, .sonneries_apres = 1};
    const auto x = synthetiser_ligne(c, p, q);

    // The reversal: a step of half full scale at the start, decaying.
    EXPECT_NEAR(x[0], 0.5, 1e-3);
    EXPECT_NEAR(x[static_cast<std::size_t>(constante_inversion_ms * 8)], 0.5 * std::exp(-1.0), 1e-3);
    std::vector<float> sans_inversion = x;
    std::fill(sans_inversion.begin(), sans_inversion.begin() + static_cast<long>(ch.silence * 8), 0.0f);
    const auto m = morceaux(sans_inversion, 8000);
    // Alert, data, then the ring's two bursts.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_NEAR(m[0].first, ch.silence, 0.2);
    EXPECT_NEAR(m[0].second - m[0].first, ch.alerte, 0.3);
    EXPECT_NEAR(m[1].first - m[0].second, ch.avant_donnees, 0.3);
    EXPECT_NEAR(m[2].first - m[1].second, ch.apres_donnees, 0.3);
    const auto bt = cadence_bt();
    EXPECT_NEAR(m[2].second - m[2].first, bt.cadence[0], 1);
    EXPECT_NEAR(m[3].first - m[2].second, bt.cadence[1], 1);
    EXPECT_NEAR(m[3].second - m[3].first, bt.cadence[2], 1);
    EXPECT_NEAR(frequence(x, 8000, m[2].first, m[2].second), 25, 0.2);

    const auto e = en_entiers(x);
    EXPECT_EQ(alertes_spandsp(e.data(), e.size()), 1);
    const auto messages = recevoir_spandsp(NormeEmission::etsi, e);
    ASSERT_EQ(messages.size(), 1u);
    auto attendu = construire_trame(c);
    attendu.pop_back();
    EXPECT_EQ(messages[0], attendu);
}

TEST(Sequences, donnees_entre_deux_sonneries) {
    ChampsMessage c{.norme = NormeEmission::bellcore, .date = "03141559", .numero = "5551234567"};
    ParametresSignal p{.frequence_ech = 48000};
    ParametresSequence q{.sonneries_avant = 1, .sonneries_apres = 1, .niveau_sonnerie_dbfs = -3};
    const auto x = synthetiser_ligne(c, p, q);
    const auto m = morceaux(x, 48000);
    ASSERT_EQ(m.size(), 3u);
    const auto b = cadence_bellcore();
    EXPECT_NEAR(m[0].second - m[0].first, b.cadence[0], 1);
    EXPECT_NEAR(frequence(x, 48000, m[0].first, m[0].second), 20, 0.2);
    EXPECT_NEAR(m[1].first - m[0].second, q.apres_sonnerie_ms, 0.1);
    EXPECT_NEAR(m[2].second - m[2].first, b.cadence[0], 1);
    float crete = 0;
    for (auto k = static_cast<std::size_t>(m[0].first * 48); k < static_cast<std::size_t>(m[0].second * 48); ++k)
        crete = std::max(crete, std::abs(x[k]));
    EXPECT_NEAR(20 * std::log10(crete), -3, 0.05);
    // The ring is no caller ID: spandsp takes the one message, after a resampling to 8000 Hz.
    const auto messages = recevoir_spandsp(NormeEmission::bellcore, vers_8000({x, 48000, 0}));
    ASSERT_EQ(messages.size(), 1u);
}

TEST(Tdd, spandsp_lit_le_texte) {
    for (const std::string texte : {"HELLO GA", "CALL 555-1234 (HOME) NOW? GA", "A/B=2, $3.50 + TAX: OK"}) {
        for (int fe : {8000, 44100}) {
            ChampsMessage c{.norme = NormeEmission::tdd, .texte = texte};
            ParametresSignal p{
                .frequence_ech = fe, .bits_marque = tdd_marque_bits, .silence_avant_ms = 200, .silence_apres_ms = 300};
            const auto x = synthetiser(c, p);
            const auto messages = recevoir_spandsp(NormeEmission::tdd, vers_8000({x, fe, 0}));
            ASSERT_EQ(messages.size(), 1u) << texte;
            EXPECT_EQ(std::string(messages[0].begin(), messages[0].end()), texte) << fe;
        }
    }
}

// spandsp's FSK receiver with its Weitbrecht presets and 5-bit framing: the generator's codes at both rates.
TEST(Tdd, codes_lus_par_le_modem_de_spandsp) {
    const int presets[] = {FSK_WEITBRECHT, FSK_WEITBRECHT50};
    for (int i = 0; i < 2; ++i) {
        const std::string texte = "TTY 45/50 OK? (GA)";
        ChampsMessage c{.norme = NormeEmission::tdd, .texte = texte, .debit_tdd = tdd_debits[i]};
        ParametresSignal p{.bits_marque = tdd_marque_bits, .silence_apres_ms = 200};
        const auto x = en_entiers(synthetiser(c, p));
        std::vector<std::uint8_t> codes;
        auto recu = [](void* u, int code) {
            if (code >= 0) static_cast<std::vector<std::uint8_t>*>(u)->push_back(static_cast<std::uint8_t>(code));
        };
        fsk_rx_state_t* r =
            fsk_rx_init(nullptr, &preset_fsk_specs[presets[i]], FSK_FRAME_MODE_5N1_FRAMES, recu, &codes);
        for (std::size_t k = 0; k < x.size(); k += 160)
            fsk_rx(r, x.data() + k, static_cast<int>(std::min<std::size_t>(160, x.size() - k)));
        fsk_rx_free(r);
        EXPECT_EQ(codes, *codes_baudot(texte)) << tdd_debits[i];
    }
}

TEST(Tdd, codes_et_longueur) {
    // Letters then figures: each shift once, a blank in either case.
    EXPECT_EQ(codes_baudot("Hi 12 A"),
              (std::vector<std::uint8_t>{0x1F, 0x14, 0x06, 0x04, 0x1B, 0x17, 0x13, 0x04, 0x1F, 0x03}));
    EXPECT_FALSE(codes_baudot("A%"));
    for (double debit : tdd_debits) {
        ChampsMessage c{.norme = NormeEmission::tdd, .texte = "ABC", .debit_tdd = debit};
        ParametresSignal p{.bits_marque = tdd_marque_bits};
        // Seven mark bits, four characters of 7.5 bits, the held mark.
        const double bits = tdd_marque_bits + 4 * 7.5 + std::ceil(tdd_maintien_ms * debit / 1000);
        EXPECT_NEAR(static_cast<double>(synthetiser(c, p).size()), bits / debit * 8000, 1);
    }
}

}  // namespace
