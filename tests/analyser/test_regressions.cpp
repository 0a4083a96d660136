// Inputs kept from fuzzing (fuzz/regressions/), replayed as whole files: each
// must end as it did when it was kept, the way its name says.
#include "outils_analyse.h"

#include "analyser/textes_ostrevy.h"
#include "erreurs_analyse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace essais;

namespace {

namespace textes = plateforme::textes;
namespace textes_ostrevy = ostrevy::textes_ostrevy;

struct Entree {
    const char* fichier;
    std::optional<std::string> erreur;  // nothing: decoded
    std::optional<std::int32_t> freqech, taille;
    std::int32_t type, longueur, centieme;  // message_clip at 1, 2 and 100
    int entrees_label3;                     // -1: Label3 not written
    std::optional<std::string> Label5, Label6, Label7;
    std::int32_t position, maximum;  // where the progress ends
};

std::string e(const char* texte) { return texte; }

const Entree entrees[] = {
    {"cent_unieme_caractere.bin",
     e(textes::verification_etendue),
     24000,
     22517,
     78,
     152,
     61,
     -1,
     {},
     {},
     {},
     22450,
     22517},
    {"date_heure.bin",
     {},
     24000,
     863,
     128,
     3,
     0,
     3,
     "128 3: message d appel de longueur 3 octets",
     "1 0: parametre \"Date-heure\" (format MMJJhhmm) les 0 octets suivants",
     "  0 0 0 0 0 0 0 0:     -48  -48  -48  -48  -48  -48  -48  -48",
     785,
     863},
    {"debordement_entier.bin", e(textes::debordement_entier), {}, {}, 0, 0, 0, -1, {}, {}, {}, 0, 100},
    {"depart_introuvable.bin", e(textes_ostrevy::depart_introuvable), 0, 214, 0, 0, 0, -1, {}, {}, {}, 211, 214},
    {"longueur_au_dela_de_100.bin",
     e(textes::verification_etendue),
     24000,
     543,
     223,
     121,
     0,
     100,
     {},
     {},
     {},
     550,
     543},
    {"nbech_bit_nul.bin", e(textes::virgule_flottante_incorrecte), 0, 200, 0, 25, 0, -1, {}, {}, {}, 198, 200},
    {"type_inconnu_barre_au_dela.bin", {}, 24000, 265, 3, 25, 0, 25, "3: ?", {}, {}, 265, 265},
    {"un_octet.bin", e(textes_ostrevy::marque_introuvable), 0, 1, 0, 0, 0, -1, {}, {}, {}, 0, 1},
};

// Entries of Label3: each value is followed by two blanks.
int entrees_de(const std::string& label) {
    int n = 0;
    for (std::size_t at = 0; (at = label.find("  ", at)) != std::string::npos; at += 2) ++n;
    return n;
}

}  // namespace

TEST(Regressions, EntreesDuFuzzing) {
    for (const Entree& attendu : entrees) {
        SCOPED_TRACE(attendu.fichier);
        const auto octets = lire_fichier(fs::path(DOSSIER_REGRESSIONS) / attendu.fichier);
        ASSERT_TRUE(octets);
        ostrevy::Progression barre;
        const auto r = ostrevy::analyser_octets(*octets, barre);
        EXPECT_EQ(r.erreur, attendu.erreur);
        EXPECT_EQ(r.freqech, attendu.freqech);
        EXPECT_EQ(r.taille, attendu.taille);
        EXPECT_EQ(r.message_clip[1], attendu.type);
        EXPECT_EQ(r.message_clip[2], attendu.longueur);
        EXPECT_EQ(r.message_clip[100], attendu.centieme);
        if (attendu.entrees_label3 < 0) {
            EXPECT_FALSE(r.libelles.Label3);
        } else {
            ASSERT_TRUE(r.libelles.Label3);
            EXPECT_EQ(entrees_de(*r.libelles.Label3), attendu.entrees_label3);
        }
        EXPECT_EQ(r.libelles.Label5, attendu.Label5);
        EXPECT_EQ(r.libelles.Label6, attendu.Label6);
        EXPECT_EQ(r.libelles.Label7, attendu.Label7);
        // No kept input reaches the identity parameter.
        EXPECT_FALSE(r.libelles.Label8);
        EXPECT_FALSE(r.libelles.Label9);
        EXPECT_EQ(barre.position, attendu.position);
        EXPECT_EQ(barre.maximum, attendu.maximum);
    }
}

// Every file in the folder is in the table, and every way an analysis ends,
// but for memory running out, has its kept input.
TEST(Regressions, ChaqueIssueASonEntree) {
    std::vector<std::string> fichiers;
    for (const auto& f : fs::directory_iterator(DOSSIER_REGRESSIONS))
        if (f.is_regular_file() && f.path().filename() != "LISEZMOI") fichiers.push_back(f.path().filename());
    std::vector<std::string> connus;
    for (const Entree& e : entrees) connus.push_back(e.fichier);
    std::sort(fichiers.begin(), fichiers.end());
    std::sort(connus.begin(), connus.end());
    EXPECT_EQ(fichiers, connus);

    for (const char* erreur : erreurs_analyse) {
        if (std::string(erreur) == textes::memoire_insuffisante) continue;
        EXPECT_TRUE(std::any_of(std::begin(entrees), std::end(entrees), [&](const Entree& e) {
            return e.erreur == erreur;
        })) << erreur;
    }
}
