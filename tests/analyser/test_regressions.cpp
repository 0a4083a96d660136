// Inputs kept from fuzzing (fuzz/regressions/), replayed as whole files: each
// must end with a result or with one of the analysis's error texts.
#include "outils_analyse.h"

#include "analyser/textes_ostrevy.h"
#include "platform/textes.h"

#include <gtest/gtest.h>

#include <set>

using namespace essais;
namespace textes = plateforme::textes;
namespace textes_ostrevy = ostrevy::textes_ostrevy;

TEST(Regressions, EntreesDuFuzzing) {
    const std::set<std::string> connus = {textes::debordement_entier,         textes::memoire_insuffisante,
                                          textes::verification_etendue,       textes::virgule_flottante_incorrecte,
                                          textes_ostrevy::marque_introuvable,         textes_ostrevy::depart_introuvable};
    std::vector<fs::path> entrees;
    for (const auto& f : fs::directory_iterator(DOSSIER_REGRESSIONS))
        if (f.is_regular_file() && f.path().filename() != "LISEZMOI") entrees.push_back(f.path());
    ASSERT_FALSE(entrees.empty());
    for (const auto& chemin : entrees) {
        auto octets = lire_fichier(chemin);
        ostrevy::Progression barre;
        auto r = ostrevy::analyser_octets(octets, barre);
        if (r.erreur) {
            EXPECT_TRUE(connus.contains(*r.erreur)) << chemin << " : " << *r.erreur;
        } else {
            EXPECT_TRUE(r.libelles.Label3 && r.libelles.Label5) << chemin;
        }
        for (std::size_t k = 1; k <= 100; ++k) EXPECT_LE(r.message_clip[k], 255) << chemin;
        // The rate's overflow ends the loading before the size is taken.
        if (r.erreur == textes::debordement_entier)
            EXPECT_FALSE(r.taille) << chemin;
        else
            EXPECT_EQ(r.taille, static_cast<std::int32_t>(octets.size())) << chemin;
    }
}
