// Inputs kept from fuzzing the reader and the receiver, replayed as whole files: each ends with its bursts or
// the French error its name says, never a crash.
#include "outils_recepteur.h"

#include "receiver/lecteur_audio.h"
#include "receiver/recepteur.h"
#include "receiver/textes_recepteur.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

namespace t = recepteur::textes;

// How each kept input ends: the beginning of its error, or "" when it reads to its end.
const std::map<std::string, std::string> attendus = {
    {"donnees_annoncees_absentes", t::fichier_tronque},
    {"en_tete_endommage", t::fichier_endommage},
    {"en_tete_tronque", t::fichier_endommage},
    {"flac_perte_de_synchronisation", t::fichier_endommage},
    {"frequence_hors_plage", t::frequence_hors_plage},
    {"frequence_nulle", t::frequence_nulle},
    {"frequence_nulle_fuzz", t::frequence_nulle},
    {"lu_sans_salve", ""},
    {"pas_audio", t::pas_audio},
    {"quatre_vingt_seize_canaux", t::fichier_tronque},
    {"salve_en_echec", t::fichier_tronque},
    {"tronque_77_octets", t::fichier_tronque},
    {"trop_de_canaux", t::trop_de_canaux},
    {"ulaw_tronque_salve_correcte", t::fichier_tronque},
    {"zero_canal", t::fichier_endommage},
};

}  // namespace

TEST(Regressions, EntreesDuFuzzing) {
    namespace fs = std::filesystem;
    std::set<std::string> vues;
    for (const auto& e : fs::directory_iterator(DOSSIER_REGRESSIONS_RECEPTEUR)) {
        if (e.path().extension() != ".bin") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<std::uint8_t> octets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto r = recepteur::recevoir_memoire(octets);
        // Through a pipe a cut can go unseen (no length ahead), so only a clean end is asked of it.
        auto par_tube = recepteur::recevoir_tube_simule(octets);
        EXPECT_TRUE(!par_tube.erreur || !par_tube.erreur->empty()) << e.path();
        auto a = attendus.find(e.path().stem().string());
        if (a == attendus.end()) {  // kept for a crash: any clean end will do
            EXPECT_TRUE(!r.erreur || !r.erreur->empty()) << e.path();
        } else if (a->second.empty()) {
            EXPECT_EQ(r.erreur, std::nullopt) << e.path();
            EXPECT_GE(r.freq_ech, recepteur::freq_ech_min) << e.path();
        } else {
            ASSERT_TRUE(r.erreur.has_value()) << e.path();
            EXPECT_EQ(r.erreur->substr(0, a->second.size()), a->second) << e.path();
        }
        for (const auto& s : r.salves) EXPECT_LT(s.canal, r.canaux) << e.path();
        vues.insert(e.path().stem().string());
    }
    for (const auto& [nom, erreur] : attendus) EXPECT_TRUE(vues.count(nom)) << nom;
}
