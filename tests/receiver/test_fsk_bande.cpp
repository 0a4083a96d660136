// The FSK receiver at every sampling rate: with the same noise density (its power in 0..4000 Hz fixed, spread
// over the whole band of the file), bursts near the 8000 Hz sensitivity limit decode at every rate, since the noise
// above the telephone band costs nothing; and the SNR estimate reads what was sent, from 0 to 40 dB, over the
// file's band. The bursts and the noise come from the standards' modulator (what tavolin-cli --norme writes).
#include "test_fsk_normes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using recepteur::Salve;
using recepteur::essai::appel_normes;
using recepteur::essai::recevoir_normes;

struct CasBande {
    int frequence;
    normes::NormeEmission norme;
};

void PrintTo(const CasBande& c, std::ostream* os) {
    *os << c.frequence << (c.norme == normes::NormeEmission::etsi ? " etsi" : " bellcore");
}

class BandeTelephonique : public ::testing::TestWithParam<CasBande> {};

// 4 dB in 0..4000 Hz: above the 90 % point at 8000 Hz, and 3 dB under the one that 48000 Hz had without a low-pass.
TEST_P(BandeTelephonique, salves_a_4_db_dans_la_bande_decodees_a_toute_frequence) {
    const CasBande& c = GetParam();
    const auto champs = appel_normes(c.norme);
    for (std::uint64_t graine = 1; graine <= 4; ++graine) {
        normes::ParametresSignal p;
        p.frequence_ech = c.frequence;
        p.silence_avant_ms = 200;
        p.silence_apres_ms = 200;
        p.rsb_db = 4 - 10 * std::log10(c.frequence / 8000.0);
        p.graine = graine;
        const std::vector<Salve> s = recevoir_normes(champs, p);
        ASSERT_EQ(s.size(), 1u) << graine;
        EXPECT_TRUE(s[0].controle_ok) << graine;
        EXPECT_EQ(s[0].octets, normes::construire_trame(champs)) << graine;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fsk, BandeTelephonique,
    ::testing::Values(CasBande{11025, normes::NormeEmission::etsi}, CasBande{16000, normes::NormeEmission::bellcore},
                      CasBande{22050, normes::NormeEmission::etsi}, CasBande{44100, normes::NormeEmission::bellcore},
                      CasBande{48000, normes::NormeEmission::etsi}, CasBande{48000, normes::NormeEmission::bellcore},
                      CasBande{96000, normes::NormeEmission::etsi}),
    [](const auto& i) {
        return std::to_string(i.param.frequence) + (i.param.norme == normes::NormeEmission::etsi ? "Etsi" : "Bellcore");
    });

struct CasRsb {
    int frequence;
    double rsb_db;  // over the file's band
};

void PrintTo(const CasRsb& c, std::ostream* os) { *os << c.frequence << " Hz " << c.rsb_db << " dB"; }

class EstimationRsb : public ::testing::TestWithParam<CasRsb> {};

TEST_P(EstimationRsb, rsb_lu_comme_envoye) {
    const CasRsb& c = GetParam();
    const auto champs = appel_normes();
    normes::ParametresSignal p;
    p.frequence_ech = c.frequence;
    p.silence_avant_ms = 100;
    p.rsb_db = c.rsb_db;
    p.graine = 3;
    const std::vector<Salve> s = recevoir_normes(champs, p);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].controle_ok);
    EXPECT_NEAR(s[0].rsb_db, c.rsb_db, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Fsk, EstimationRsb,
                         ::testing::Values(CasRsb{8000, 10}, CasRsb{8000, 20}, CasRsb{8000, 30}, CasRsb{8000, 40},
                                           CasRsb{11025, 30}, CasRsb{22050, 20}, CasRsb{48000, 10}, CasRsb{48000, 25},
                                           CasRsb{48000, 40}),
                         [](const auto& i) {
                             return std::to_string(i.param.frequence) + "Hz" + std::to_string(int(i.param.rsb_db)) +
                                    "dB";
                         });

}  // namespace
