// Inputs kept from fuzzing the reader and the receiver, replayed as whole files: each ends with a result or
// a French error, never a crash.
#include "outils_recepteur.h"

#include "receiver/lecteur_audio.h"
#include "receiver/recepteur.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

TEST(Regressions, EntreesDuFuzzing) {
    namespace fs = std::filesystem;
    int vues = 0;
    for (const auto& e : fs::directory_iterator(DOSSIER_REGRESSIONS_RECEPTEUR)) {
        if (e.path().extension() != ".bin") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<std::uint8_t> octets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto r = recepteur::recevoir_memoire(octets);
        if (r.erreur) {
            EXPECT_FALSE(r.erreur->empty()) << e.path();
        } else {
            EXPECT_GE(r.freq_ech, recepteur::freq_ech_min) << e.path();
        }
        ++vues;
    }
    EXPECT_GT(vues, 0);
}
