// The result type: a success reads true and gives its value, a failure reads false and gives its reason, and
// asking either for what it does not hold throws instead of reading past it.
#include "platform/resultat.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace {

using plateforme::Echec;
using plateforme::Resultat;

Resultat<int> moitie(int n) {
    if (n % 2) return Echec{"impair : " + std::to_string(n)};
    return n / 2;
}

TEST(Resultat, ValeurOuRaison) {
    const auto bon = moitie(8);
    ASSERT_TRUE(bon);
    EXPECT_TRUE(bon.reussi());
    EXPECT_EQ(*bon, 4);
    EXPECT_THROW((void)bon.raison(), std::bad_variant_access);

    const auto mauvais = moitie(7);
    ASSERT_FALSE(mauvais);
    EXPECT_EQ(mauvais.raison(), "impair : 7");
    EXPECT_THROW((void)mauvais.valeur(), std::bad_variant_access);
}

// A value of zero, or an empty text, is a success like any other.
TEST(Resultat, ValeurVideReussie) {
    EXPECT_TRUE(moitie(0));
    EXPECT_TRUE(Resultat<std::string>(std::string()));
    EXPECT_FALSE(Resultat<std::string>(Echec{""}));
}

TEST(Resultat, SansValeur) {
    const Resultat<> fait = plateforme::reussite();
    EXPECT_TRUE(fait);
    EXPECT_THROW((void)fait.raison(), std::bad_optional_access);
    const Resultat<> refus = Echec{"fichier introuvable"};
    ASSERT_FALSE(refus);
    EXPECT_EQ(refus.raison(), "fichier introuvable");
    // A failure passed on keeps its reason.
    const Resultat<int> suite = refus.echec();
    EXPECT_EQ(suite.raison(), "fichier introuvable");
}

}  // namespace
