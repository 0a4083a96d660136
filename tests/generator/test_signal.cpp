#include "generator/generateur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace tavolin;

namespace {

std::vector<int> tranche(const Synthetiseur& s, int debut, int n) {
    return {s.echantillons.begin() + debut, s.echantillons.begin() + debut + n};
}

constexpr Selecteurs selecteurs_route = {1, 2, 2, 5, 1, 8, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

}  // namespace

struct CasMessage {
    Selecteurs valeurs;
    std::vector<std::uint8_t> attendu;
};

class Message : public testing::TestWithParam<CasMessage> {};

TEST_P(Message, OctetsEtSomme) {
    auto m = construire_message(GetParam().valeurs);
    EXPECT_EQ(m, GetParam().attendu);
    EXPECT_EQ(std::accumulate(m.begin(), m.end(), 0) % 256, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Message,
    testing::Values(
        CasMessage{valeurs_initiales, {0x80, 0x19, 0x01, 0x08, 0x30, 0x31, 0x30, 0x31, 0x30, 0x30, 0x30, 0x30, 0x02,
                                       0x0A, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0xF0}},
        CasMessage{selecteurs_route, {0x80, 0x19, 0x01, 0x08, 0x31, 0x32, 0x32, 0x35, 0x31, 0x38, 0x33, 0x30, 0x02,
                                      0x0A, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xAF}},
        CasMessage{Selecteurs{}, {0x80, 0x19, 0x01, 0x08, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x02,
                                  0x0A, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0xF2}},
        CasMessage{valeurs_max, {0x80, 0x19, 0x01, 0x08, 0x31, 0x39, 0x33, 0x39, 0x32, 0x39, 0x35, 0x39, 0x02,
                                 0x0A, 0x39, 0x39, 0x39, 0x39, 0x39, 0x39, 0x39, 0x39, 0x39, 0x39, 0x69}}));

TEST(Synthetiseur, PremiersBitsApresCreation) {
    Generateur g;
    generer(g, valeurs_initiales);
    EXPECT_EQ(tranche(g.synthetiseur, 58, 20),
              (std::vector<int>{127, 193, 240, 253, 229, 175, 107, 44, 6, 3, 37, 97, 166, 223, 252, 244, 201, 136, 69, 18}));
    EXPECT_EQ(tranche(g.synthetiseur, 78, 20),
              (std::vector<int>{0, 7, 28, 60, 100, 143, 184, 219, 243, 253, 249, 231, 201, 163, 120, 78, 42, 15, 1, 2}));
    EXPECT_EQ(g.synthetiseur.position_ech, 14658);
}

TEST(Synthetiseur, DeuxiemeGenerationDecaleeDe150Degres) {
    Generateur g;
    generer(g, valeurs_initiales);
    generer(g, valeurs_initiales);
    EXPECT_EQ(tranche(g.synthetiseur, 58, 20), (std::vector<int>{190, 123, 57, 12, 0, 26, 81, 150, 211, 248, 249, 214, 153,
                                                                  84, 28, 1, 10, 55, 120, 187}));
}
