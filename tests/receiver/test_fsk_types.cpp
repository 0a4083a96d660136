// Message types the framing does not know: a bench that sends any type byte sees it back, with the bytes it
// sent, whether the type is one of the standards' or not. The bursts come from the standards' modulator (what
// tavolin-cli --norme --message 0xNN writes), at 8000 and 48000 Hz, with a little noise.
#include "test_fsk_normes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct CasType {
    int type;
    int frequence;
};

class TypeDeMessage : public ::testing::TestWithParam<CasType> {};

TEST_P(TypeDeMessage, salve_rendue_avec_son_type_et_ses_octets) {
    normes::ChampsMessage champs = recepteur::essai::appel_normes();
    champs.type_message = GetParam().type;
    normes::ParametresSignal p;
    p.frequence_ech = GetParam().frequence;
    p.silence_avant_ms = 150;
    p.silence_apres_ms = 150;
    p.rsb_db = 25;
    p.graine = 11;
    const auto s = recepteur::essai::recevoir_normes(champs, p);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].octets, normes::construire_trame(champs));
    EXPECT_EQ(s[0].octets.front(), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Fsk, TypeDeMessage,
                         ::testing::Values(CasType{0x11, 8000}, CasType{0x40, 8000}, CasType{0xFF, 8000},
                                           CasType{0x00, 8000}, CasType{0x01, 8000}, CasType{0x80, 8000},
                                           CasType{0x40, 48000}, CasType{0xFF, 48000}),
                         [](const auto& i) {
                             char nom[32];
                             std::snprintf(nom, sizeof nom, "Type%02X_%d", i.param.type, i.param.frequence);
                             return std::string(nom);
                         });

}  // namespace
