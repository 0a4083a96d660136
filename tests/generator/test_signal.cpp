#include "exemple.h"
#include "generator/generateur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

using namespace tavolin;

namespace {

std::vector<int> tranche(const Synthetiseur& s, int debut, int n) {
    return {s.echantillons.begin() + debut, s.echantillons.begin() + debut + n};
}

using essais::selecteurs_exemple;

}  // namespace

struct CasMessage {
    const char* nom;
    Selecteurs valeurs;
    std::vector<std::uint8_t> attendu;
};
void PrintTo(const CasMessage& cas, std::ostream* os) { *os << cas.nom; }

class Message : public testing::TestWithParam<CasMessage> {};

TEST_P(Message, OctetsEtSomme) {
    // The expected bytes end with their check byte.
    EXPECT_EQ(construire_message(GetParam().valeurs), GetParam().attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Message,
    testing::Values(CasMessage{"initiales", valeurs_initiales, {0x80, 0x19, 0x01, 0x08, 0x30, 0x31, 0x30, 0x31, 0x30,
                                                                0x30, 0x30, 0x30, 0x02, 0x0A, 0x30, 0x30, 0x30, 0x30,
                                                                0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0xF0}},
                    CasMessage{"exemple", selecteurs_exemple, {0x80, 0x19, 0x01, 0x08, 0x31, 0x32, 0x32, 0x35, 0x31,
                                                               0x38, 0x33, 0x30, 0x02, 0x0A, 0x30, 0x31, 0x32, 0x33,
                                                               0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xAF}},
                    CasMessage{"zeros", Selecteurs{}, {0x80, 0x19, 0x01, 0x08, 0x30, 0x30, 0x30, 0x30, 0x30,
                                                       0x30, 0x30, 0x30, 0x02, 0x0A, 0x30, 0x30, 0x30, 0x30,
                                                       0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0xF2}},
                    CasMessage{"maximums", valeurs_max, {0x80, 0x19, 0x01, 0x08, 0x31, 0x39, 0x33, 0x39, 0x32,
                                                         0x39, 0x35, 0x39, 0x02, 0x0A, 0x39, 0x39, 0x39, 0x39,
                                                         0x39, 0x39, 0x39, 0x39, 0x39, 0x39, 0x69}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(Synthetiseur, PremiersBitsApresCreation) {
    Generateur g;
    generer(g, valeurs_initiales);
    EXPECT_EQ(tranche(g.synthetiseur, 58, 20), (std::vector<int>{127, 193, 240, 253, 229, 175, 107, 44,  6,  3,
                                                                 37,  97,  166, 223, 252, 244, 201, 136, 69, 18}));
    EXPECT_EQ(tranche(g.synthetiseur, 78, 20), (std::vector<int>{0,   7,   28,  60,  100, 143, 184, 219, 243, 253,
                                                                 249, 231, 201, 163, 120, 78,  42,  15,  1,   2}));
    EXPECT_EQ(g.synthetiseur.position_ech, 14658);
}

TEST(Synthetiseur, DeuxiemeGenerationDecaleeDe150Degres) {
    Generateur g;
    generer(g, valeurs_initiales);
    generer(g, valeurs_initiales);
    EXPECT_EQ(tranche(g.synthetiseur, 58, 20), (std::vector<int>{190, 123, 57,  12, 0,  26, 81, 150, 211, 248,
                                                                 249, 214, 153, 84, 28, 1,  10, 55,  120, 187}));
}

namespace {

// The four inputs of the message table, reused below.
const std::vector<Selecteurs> entrees = {valeurs_initiales, selecteurs_exemple, Selecteurs{}, valeurs_max};

// Position of each selector's digit byte in the message.
int position_chiffre(int selecteur) { return selecteur < 8 ? 4 + selecteur : 6 + selecteur; }

}  // namespace

TEST(MessageProprietes, ChaqueSelecteurSurToutesSaPlage) {
    const auto defaut = construire_message(valeurs_initiales);
    for (int k = 0; k < nombre_selecteurs; ++k) {
        for (int v = 0; v <= valeurs_max[k]; ++v) {
            SCOPED_TRACE(testing::Message() << "SpinEdit" << k + 1 << " = " << v);
            Selecteurs valeurs = valeurs_initiales;
            valeurs[k] = v;
            auto m = construire_message(valeurs);
            ASSERT_EQ(m.size(), 25u);
            EXPECT_EQ(m[1], 25);
            EXPECT_EQ(m[position_chiffre(k)], 48 + v);
            for (int n = 0; n < 24; ++n) {
                if (n != position_chiffre(k)) {
                    EXPECT_EQ(m[n], defaut[n]) << "octet " << n;
                }
            }
            EXPECT_EQ(std::accumulate(m.begin(), m.end(), 0) % 256, 0);
        }
    }
}

namespace {

// Tone of one bit from its 20 samples alone: 1 when they are stronger at
// 1300 Hz than at 2100 Hz.
int ton_du_bit(const Synthetiseur& s, int debut) {
    auto force = [&](double f) {
        double re = 0, im = 0;
        for (int n = 0; n < 20; ++n) {
            double x = s.echantillons[debut + n] - 127.0;
            re += x * std::cos(2 * std::numbers::pi * f * n / 24000);
            im += x * std::sin(2 * std::numbers::pi * f * n / 24000);
        }
        return re * re + im * im;
    };
    return force(1300) > force(2100) ? 1 : 0;
}

std::vector<int> bits_du_signal(const Synthetiseur& s) {
    std::vector<int> bits;
    for (int b = 0; b < 730; ++b) bits.push_back(ton_du_bit(s, 58 + 20 * b));
    return bits;
}

}  // namespace

TEST(Synthetiseur, BitsDecidesDesEchantillons) {
    for (const auto& valeurs : entrees) {
        Generateur g;
        generer(g, valeurs);
        generer(g, valeurs);  // phases carried from the first generation
        auto bits = bits_du_signal(g.synthetiseur);
        for (int b = 0; b < 300; ++b) EXPECT_EQ(bits[b], b % 2) << "préambule, bit " << b;
        for (int b = 300; b < 480; ++b) EXPECT_EQ(bits[b], 1) << "marque, bit " << b;
        for (int c = 0; c < 25; ++c) {
            const int debut = 480 + 10 * c;
            EXPECT_EQ(bits[debut], 0) << "départ du caractère " << c;
            EXPECT_EQ(bits[debut + 9], 1) << "arrêt du caractère " << c;
            int octet = 0;
            for (int b = 0; b < 8; ++b) octet |= bits[debut + 1 + b] << b;
            EXPECT_EQ(octet, g.message_cli[c]) << "caractère " << c;
        }
    }
}

TEST(Synthetiseur, PremiersBitsDuMessageParDefaut) {
    Generateur g;
    generer(g, valeurs_initiales);
    auto bits = bits_du_signal(g.synthetiseur);
    const std::vector<int> attendu = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1,
                                      1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::vector<int>(bits.begin() + 480, bits.begin() + 510), attendu);
}

// After every generation, whatever the digits and the phases reached.
TEST(Synthetiseur, InvariantsDeChaqueGeneration) {
    Generateur g;
    for (int tour = 0; tour < 3; ++tour) {
        for (const auto& valeurs : entrees) {
            generer(g, valeurs);
            const auto& e = g.synthetiseur.echantillons;
            EXPECT_EQ(g.synthetiseur.position_ech, 14658);
            EXPECT_TRUE(std::all_of(e.begin(), e.begin() + 58, [](int x) { return x == 0; }));
            EXPECT_TRUE(std::all_of(e.begin() + 14658, e.end(), [](int x) { return x == 0; }));
            EXPECT_NE(std::find(e.begin() + 58, e.begin() + 14658, 0), e.begin() + 14658);
            EXPECT_NE(std::find(e.begin() + 58, e.begin() + 14658, 254), e.begin() + 14658);
            EXPECT_TRUE(std::all_of(e.begin(), e.end(), [](int x) { return x >= 0 && x <= 254; }));
            // No phase jump, at tone changes included: a step between two
            // samples never exceeds the space tone's steepest, about 69.
            int pas_max = 0;
            for (int n = 59; n < 14658; ++n) pas_max = std::max(pas_max, std::abs(e[n] - e[n - 1]));
            EXPECT_LE(pas_max, 70);
        }
    }
}

TEST(Synthetiseur, MemeDebutPourDeuxFenetresNeuves) {
    for (std::size_t a = 0; a < entrees.size(); ++a) {
        for (std::size_t b = a + 1; b < entrees.size(); ++b) {
            Generateur ga, gb;
            generer(ga, entrees[a]);
            generer(gb, entrees[b]);
            const auto& ea = ga.synthetiseur.echantillons;
            const auto& eb = gb.synthetiseur.echantillons;
            auto ecart = std::mismatch(ea.begin() + 58, ea.begin() + 14658, eb.begin() + 58);
            EXPECT_GE(ecart.first - ea.begin(), 10458) << "entrées " << a << " et " << b;
            EXPECT_NE(ecart.first, ea.begin() + 14658) << "entrées " << a << " et " << b;
        }
    }
}

// Generation n with the default digits starts its first space bit at
// 150° × (n - 1); reference values from the sine in double precision.
TEST(Synthetiseur, PhaseDeDepartDesGenerationsSuccessives) {
    Generateur g;
    for (int n = 1; n <= 5; ++n) {
        generer(g, valeurs_initiales);
        const double depart = (150.0 * (n - 1)) * std::numbers::pi / 180;
        std::vector<int> attendu;
        for (int k = 0; k < 20; ++k)
            attendu.push_back(static_cast<int>((std::sin(depart + 2 * std::numbers::pi * 2100 * k / 24000) + 1) * 127));
        EXPECT_EQ(tranche(g.synthetiseur, 58, 20), attendu) << "génération " << n;
    }
}

TEST(ImageWav, UneGenerationRemplaceToutLEchantillonnage) {
    Generateur g;
    generer(g, valeurs_max);
    // Mark the whole sample region with a value the synthesizer never writes.
    std::fill(g.image_wav.octets.begin() + 58, g.image_wav.octets.begin() + taille_fichier, 255);
    generer(g, valeurs_initiales);
    EXPECT_EQ(g.message_cli, construire_message(valeurs_initiales));
    for (int n = 58; n < taille_fichier; ++n)
        ASSERT_EQ(g.image_wav.octets[n], g.synthetiseur.echantillons[n]) << "octet " << n;
    EXPECT_EQ(g.image_wav.octets[58], 190);  // second generation: 150°
    EXPECT_TRUE(std::all_of(g.image_wav.octets.begin() + 14658, g.image_wav.octets.begin() + taille_fichier,
                            [](int x) { return x == 0; }));
}

// Samples the rounding cannot change come from a table; checked here against
// the formula alone, sample for sample, over many generations of varied
// digits and from phases on, near and off the 240 points a sample can take.
TEST(Synthetiseur, TableEtFormuleDonnentLesMemesEchantillons) {
    const long double pas = 2 * std::numbers::pi_v<long double> / 240;
    struct Depart {
        long double un, zero;
        int generations;
    };
    const Depart departs[] = {
        {0, 0, 60},
        {pas * 1e9L, pas * 7e8L, 3},                  // far along, on the points
        {pas * 12345 + 5e-7L, pas * 777 - 5e-7L, 3},  // just off the points
        {pas * 12345 + 3e-6L, 0.3L, 3},               // off the points
        {0x1p41L, 0x1p39L + 0.1L, 3},                 // beyond 2^40
        {-pas * 100, -1.0L, 3},
    };
    for (const auto& d : departs) {
        Synthetiseur table, formule;
        formule.formule_seule = true;
        table.phase_un = formule.phase_un = d.un;
        table.phase_zero = formule.phase_zero = d.zero;
        for (int n = 0; n < d.generations; ++n) {
            const auto message = construire_message(entrees[n % entrees.size()]);
            generer_signal(table, message);
            generer_signal(formule, message);
            ASSERT_EQ(table.echantillons, formule.echantillons) << "départ " << d.un << ", génération " << n;
            ASSERT_EQ(table.phase_un, formule.phase_un);
            ASSERT_EQ(table.phase_zero, formule.phase_zero);
        }
    }
}
