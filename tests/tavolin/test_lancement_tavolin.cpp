// The tavolin program's command line run as a shell runs it: --help and
// --version answer without any display, before Qt is started.
#include "processus.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Cas {
    const char* nom;
    const char* arguments;
    const char* sortie;  // start of standard output
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

const Cas cas[] = {
    {"Aide", "--help", "usage : tavolin [--normes] [--help] [--version] [options de Qt]\n"},
    {"AideDuBanc", "--normes --help", "usage : tavolin [--normes]"},
    {"Version", "--version", "tavolin " VERSION_PROJET "\n"},
    {"VersionApresQt", "-platform xcb --version", "tavolin " VERSION_PROJET "\n"},
};

class LancementTavolin : public testing::TestWithParam<Cas> {};

TEST_P(LancementTavolin, SansEcran) {
    const Cas& c = GetParam();
    const auto r = essais::lancer(
        {"/bin/sh", "-c",
         std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + CHEMIN_TAVOLIN + " " + c.arguments});
    EXPECT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(r.sortie.rfind(c.sortie, 0), 0u) << r.sortie;
    EXPECT_EQ(r.erreurs, "");
}

INSTANTIATE_TEST_SUITE_P(Cas, LancementTavolin, testing::ValuesIn(cas),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
