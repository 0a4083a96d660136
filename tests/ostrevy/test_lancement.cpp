// The ostrevy program's command line run as a shell runs it: --help and
// --version answer without any display, usage errors end with status 2
// before a window opens.
#include "processus.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Cas {
    const char* nom;
    const char* arguments;
    int statut;
    const char* sortie;   // start of standard output
    const char* erreurs;  // the line before the usage on standard error
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

const Cas cas[] = {
    {"Version", "--version", 0, "ostrevy " VERSION_PROJET "\n", ""},
    {"VersionAvantUnFichier", "--version route.wav", 0, "ostrevy " VERSION_PROJET "\n", ""},
    {"Aide", "--help", 0, "usage : ostrevy [--help] [--version] [--] [FICHIER.wav]\n", ""},
    {"OptionInconnue", "-x route.wav", 2, "", "ostrevy : option inconnue : -x"},
    {"DeuxFichiers", "a.wav b.wav", 2, "", "ostrevy : un seul fichier à la fois"},
    {"DeuxFichiersApresTirets", "-- a.wav --b.wav", 2, "", "ostrevy : un seul fichier à la fois"},
    {"RecepteurOptionInconnue", "--recepteur a.wav -x", 2, "", "ostrevy : option inconnue : -x"},
};

class Lancement : public testing::TestWithParam<Cas> {};

TEST_P(Lancement, StatutEtTextes) {
    const Cas& c = GetParam();
    // No display at all for the options that only print; offscreen Qt for the others.
    const std::string env =
        c.statut == 0 ? "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " : "env QT_QPA_PLATFORM=offscreen ";
    const std::string programme = env + CHEMIN_OSTREVY + std::string(" ") + c.arguments;
    const auto r = essais::lancer({"/bin/sh", "-c", programme});
    const std::string& sortie = r.sortie;
    const std::string& erreurs = r.erreurs;
    EXPECT_EQ(r.statut, c.statut);
    EXPECT_EQ(sortie.rfind(c.sortie, 0), 0u) << sortie;
    if (*c.sortie == '\0') {
        EXPECT_EQ(sortie, "");
    }
    if (*c.erreurs == '\0') {
        EXPECT_EQ(erreurs, "");
    } else {
        // Qt may print a line of its own first.
        EXPECT_NE(erreurs.find(std::string(c.erreurs) + "\nusage : ostrevy "), std::string::npos) << erreurs;
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, Lancement, testing::ValuesIn(cas),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
