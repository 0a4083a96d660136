// Inputs kept from fuzzing the reader and the receiver, replayed as whole files: each ends with its bursts or
// the French error its name says, never a crash.
#include "outils_recepteur.h"

#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/noyau/recepteur.h"
#include "recepteur/textes/textes_recepteur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

namespace t = recepteur::textes;

// How each kept input ends: the beginning of its error, or "" when it reads to its end.
const std::map<std::string, std::string> attendus = {
    {"deux_wav_a_la_suite", t::suite_non_lue},
    {"donnees_annoncees_absentes", t::fichier_tronque},
    {"en_tete_endommage", t::fichier_endommage},
    {"en_tete_tronque", t::fichier_endommage},
    {"flac_perte_de_synchronisation", t::fichier_endommage},
    {"frequence_hors_plage", t::frequence_hors_plage},
    {"frequence_nulle", t::frequence_nulle},
    {"frequence_nulle_fuzz", t::frequence_nulle},
    {"ima_adpcm_moitie", t::fichier_tronque},
    {"lu_sans_salve", ""},
    {"ms_adpcm_un_gio_annonce", t::fichier_tronque},
    {"ogg_opus_tronque", t::fichier_endommage},
    {"ogg_vorbis_tronque", t::fichier_endommage},
    {"pas_audio", t::pas_audio},
    {"quatre_vingt_seize_canaux", t::fichier_tronque},
    {"salve_en_echec", t::fichier_tronque},
    {"sds_messages_de_libsndfile", ""},
    {"tronque_77_octets", t::fichier_tronque},
    {"trop_de_canaux", t::trop_de_canaux},
    {"tube_8svx_sox", ""},
    {"tube_htk", ""},
    {"tube_sds", ""},
    {"tube_w64_gsm", ""},
    {"ulaw_tronque_salve_correcte", t::fichier_tronque},
    {"w64_gsm_longueur_enorme", t::fichier_tronque},
    {"wav_deux_blocs_data", t::en_tete_incoherent},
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
        // Through a pipe that ends within its prefix: the same answer.
        auto par_tube = recepteur::recevoir_tube_simule(octets);
        EXPECT_EQ(par_tube.erreur, r.erreur) << e.path();
        EXPECT_EQ(par_tube.trames, r.trames) << e.path();
        EXPECT_EQ(par_tube.salves.size(), r.salves.size()) << e.path();
        // Past a prefix of 256 bytes, streaming: an end, with a reason if any.
        {
            recepteur::LecteurAudio l;
            const auto ouverture = recepteur::ouvrir_tube_simule(l, octets, 256);
            std::vector<float> bloc(4096 * static_cast<std::size_t>(std::max(1, l.info.channels)));
            std::int64_t trames = 0;
            if (ouverture)
                while (true) {
                    const auto lues = recepteur::lire_trames(l, bloc.data(), 4096);
                    if (!lues || *lues == 0) break;
                    trames += std::int64_t(*lues);
                }
            EXPECT_TRUE(ouverture || !ouverture.raison().empty()) << e.path();
            // No more than the whole file gives, or than the bytes hold at eight frames a byte, give or take
            // the last blocks of a compressed coding.
            EXPECT_LE(trames, std::max<std::int64_t>(r.trames, 8 * std::int64_t(octets.size())) + 2048) << e.path();
        }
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
