// The labels from message_clip: which ones an analysis rewrites, and what
// they say at the edges (length 0, short identity, type 4, codes below 48).
#include "outils_analyse.h"

#include "analyser/interpretation.h"

#include <gtest/gtest.h>

using namespace essais;

namespace {

using Positions = std::vector<std::pair<int, std::int32_t>>;

struct CasLibelles {
    const char* nom;
    Positions positions;  // over the worked example's values
    int entrees;          // how many values Label3 lists
    // Expected texts; nullopt where the label is not rewritten.
    std::optional<std::string> Label5, Label6, Label7, Label8, Label9;
    std::optional<std::string> erreur;
};
void PrintTo(const CasLibelles& c, std::ostream* os) { *os << c.nom; }

const std::array<std::int32_t, 26> exemple = {0, 128, 25, 1,  8,  49, 50, 50, 53, 49, 56, 51, 48,
                                              2, 10,  48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 47};

const std::string l5 = labels_exemple[1];
const std::string l6 = labels_exemple[2];
const std::string l7 = labels_exemple[3];
const std::string l8 = labels_exemple[4];
const std::string l9 = labels_exemple[5];

// Values 1 to n, each followed by two blanks.
std::string liste(const std::array<std::int32_t, 101>& m, int n) {
    std::string t;
    for (int k = 1; k <= n; ++k) t += std::to_string(m[static_cast<std::size_t>(k)]) + "  ";
    return t;
}

}  // namespace

class Libelles : public testing::TestWithParam<CasLibelles> {};

TEST_P(Libelles, Reecrits) {
    ostrevy::Progression barre;
    ostrevy::EtatAnalyse a(barre);
    std::copy(exemple.begin(), exemple.end(), a.message_clip.begin());
    for (auto [k, v] : GetParam().positions) a.message_clip[static_cast<std::size_t>(k)] = v;
    std::optional<std::string> erreur;
    try {
        ostrevy::afficher_resultat(a);
    } catch (const plateforme::Erreur& e) {
        erreur = e.texte();
    }
    const auto& l = a.libelles;
    EXPECT_EQ(erreur, GetParam().erreur);
    EXPECT_EQ(l.Label3, liste(a.message_clip, GetParam().entrees));
    EXPECT_EQ(l.Label5, GetParam().Label5);
    EXPECT_EQ(l.Label6, GetParam().Label6);
    EXPECT_EQ(l.Label7, GetParam().Label7);
    EXPECT_EQ(l.Label8, GetParam().Label8);
    EXPECT_EQ(l.Label9, GetParam().Label9);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Libelles,
    testing::Values(
        CasLibelles{"exemple", {}, 25, l5, l6, l7, l8, l9, {}},
        CasLibelles{"type_4", {{1, 4}}, 25, "4: ?", {}, {}, {}, {}, {}},
        CasLibelles{"sans_date_heure", {{3, 5}}, 25, l5, {}, {}, l8, l9, {}},
        CasLibelles{"sans_identite", {{13, 7}}, 25, l5, l6, l7, {}, {}, {}},
        CasLibelles{"longueur_0", {{2, 0}}, 0, "128 0: message d appel de longueur 0 octets", l6, l7, l8, " :   ", {}},
        CasLibelles{
            "longueur_15", {{2, 15}}, 15, "128 15: message d appel de longueur 15 octets", l6, l7, l8, " :   ", {}},
        CasLibelles{"longueur_16",
                    {{2, 16}},
                    16,
                    "128 16: message d appel de longueur 16 octets",
                    l6,
                    l7,
                    l8,
                    "  48:     0",
                    {}},
        CasLibelles{"code_sous_48",
                    {{5, 32}, {20, 47}},
                    25,
                    l5,
                    l6,
                    "  32 50 50 53 49 56 51 48:     -16  2  2  5  1  8  3  0",
                    l8,
                    "  48 49 50 51 52 47 54 55 56 57:     0  1  2  3  4  -1  6  7  8  9",
                    {}},
        CasLibelles{"longueur_101",
                    {{2, 101}},
                    100,
                    {},
                    {},
                    {},
                    {},
                    {},
                    std::string(plateforme::textes::verification_etendue)}),
    [](const auto& info) { return std::string(info.param.nom); });
