// Files that the generator saves, decoded step by step and whole.
#include "outils_analyse.h"

#include "analyser/chargeur.h"
#include "analyser/decodeur.h"
#include "analyser/interpretation.h"
#include "analyser/suivi_niveau.h"

#include <gtest/gtest.h>

using namespace essais;

TEST(AllerRetour, ValeursDeLExempleEtapeParEtape) {
    auto f = fichier_generateur(selecteurs_exemple);
    Etat e(f.octets);
    auto& a = e.a;
    ASSERT_EQ(a.freqech, 24000);
    ASSERT_EQ(a.taille, 14678);
    EXPECT_EQ(a.i, 100);
    EXPECT_EQ(e.barre.maximum, 14678);

    ostrevy::preparer_suivi(a);
    ostrevy::chercher_marque(a);
    EXPECT_EQ(a.i, 6084);
    ostrevy::chercher_depart(a);
    EXPECT_EQ(a.i, 9601);
    EXPECT_EQ(a.nombre_niveau, 5);
    EXPECT_EQ(a.bufferout_trans[9601], 255);
    EXPECT_EQ(a.bufferout_trans[9600], 0);

    a.message_clip[2] = 25;
    a.carac = 0;
    EXPECT_TRUE(ostrevy::decoder_caractere(a));
    EXPECT_EQ(a.i, 9804);
    EXPECT_TRUE(ostrevy::decoder_caractere(a));
    EXPECT_EQ(a.i, 10006);
    while (ostrevy::decoder_caractere(a)) {
    }
    EXPECT_EQ(a.carac, 25);

    const std::vector<std::int32_t> attendu = {128, 25, 1,  8,  49, 50, 50, 53, 49, 56, 51, 48, 2,
                                               10,  48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 47};
    EXPECT_EQ(std::vector<std::int32_t>(a.message_clip.begin() + 1, a.message_clip.begin() + 26), attendu);
    for (std::size_t k = 26; k < a.message_clip.size(); ++k) EXPECT_EQ(a.message_clip[k], 0) << k;

    ostrevy::afficher_resultat(a);
    const auto& l = a.libelles;
    EXPECT_EQ(l.Label3, labels_exemple[0]);
    EXPECT_EQ(l.Label5, labels_exemple[1]);
    EXPECT_EQ(l.Label6, labels_exemple[2]);
    EXPECT_EQ(l.Label7, labels_exemple[3]);
    EXPECT_EQ(l.Label8, labels_exemple[4]);
    EXPECT_EQ(l.Label9, labels_exemple[5]);
}

TEST(AllerRetour, ChargementDuFichierGenere) {
    auto f = fichier_generateur(selecteurs_exemple);
    Etat e(f.octets);
    for (int k = 0; k < 14620; ++k) ASSERT_EQ(e.a.Bufferout[k], f.octets[58 + static_cast<std::size_t>(k)]) << k;
    for (int k = 14620; k < 14678; ++k) EXPECT_EQ(e.a.Bufferout[k], 0) << k;
    for (int k = 0; k < 14678; ++k) ASSERT_EQ(e.a.bufferout_trans[k], e.a.Bufferout[k] >= 128 ? 255 : 0) << k;
}

struct CasGeneration {
    const char* nom;
    tavolin::Selecteurs valeurs;
    int generations;
};
void PrintTo(const CasGeneration& cas, std::ostream* os) { *os << cas.nom; }

class Generations : public testing::TestWithParam<CasGeneration> {};

// Positions 1 and 2 whole, 3 to 24 as sent (all below 64), 25 the check
// byte on its six low bits; the labels show the digits.
TEST_P(Generations, DecodeLeMessageEnvoye) {
    auto f = fichier_generateur(GetParam().valeurs, GetParam().generations);
    ostrevy::Progression barre;
    auto r = ostrevy::analyser_octets(f.octets, barre);
    ASSERT_FALSE(r.erreur) << *r.erreur;
    for (std::size_t k = 0; k < 25; ++k) {
        int attendu = k < 24 ? f.message[k] : f.message[k] % 64;
        EXPECT_EQ(r.message_clip[k + 1], attendu) << "position " << k + 1;
    }
    std::string chiffres_date, chiffres_numero;
    for (int k = 0; k < 8; ++k) chiffres_date += "  " + std::to_string(GetParam().valeurs[static_cast<std::size_t>(k)]);
    for (int k = 8; k < 18; ++k)
        chiffres_numero += "  " + std::to_string(GetParam().valeurs[static_cast<std::size_t>(k)]);
    ASSERT_TRUE(r.libelles.Label7 && r.libelles.Label9);
    EXPECT_TRUE(r.libelles.Label7->ends_with(":   " + chiffres_date)) << *r.libelles.Label7;
    EXPECT_TRUE(r.libelles.Label9->ends_with(":   " + chiffres_numero)) << *r.libelles.Label9;
    EXPECT_EQ(r.freqech, 24000);
    EXPECT_EQ(r.taille, 14678);
}

INSTANTIATE_TEST_SUITE_P(
    Chiffres, Generations,
    testing::Values(
        CasGeneration{"exemple_1", selecteurs_exemple, 1}, CasGeneration{"exemple_2", selecteurs_exemple, 2},
        CasGeneration{"exemple_5", selecteurs_exemple, 5}, CasGeneration{"initiales_1", tavolin::valeurs_initiales, 1},
        CasGeneration{"maximums_1", tavolin::valeurs_max, 1}, CasGeneration{"maximums_3", tavolin::valeurs_max, 3},
        CasGeneration{"zeros_2", tavolin::Selecteurs{}, 2},
        CasGeneration{"chiffres_4", {0, 9, 2, 8, 2, 3, 5, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 4},
        CasGeneration{"chiffres_7", {1, 0, 0, 1, 0, 0, 0, 1, 0, 6, 1, 2, 0, 0, 9, 9, 1, 7}, 7}),
    [](const auto& info) { return std::string(info.param.nom); });
