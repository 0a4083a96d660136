// SDL2 is opened only when sound is asked for: both command-line tools run without loading it (nor
// libasound) when they neither play nor record, load it when they do, and say in French why there is no
// sound when it cannot be loaded, before writing anything. The loader's own trace (LD_DEBUG=libs) tells
// what each run opened; a library path holding an unloadable libSDL2-2.0.so.0 stands for a missing SDL.
#include "dossier_temporaire.h"
#include "processus.h"
#include "platform/textes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

struct Cas {
    const char* nom;
    std::vector<std::string> arguments;  // after the program's path; FICHIER is replaced by the test's file
};

class ChargementSon : public testing::Test {
protected:
    void SetUp() override {
        wav_ = (dossier_.chemin / "appel.wav").string();
        const auto r = essais::lancer({CHEMIN_TAVOLIN_CLI, "-o", wav_, "12251830", "0123456789"});
        ASSERT_EQ(r.statut, 0) << r.erreurs;
        faux_ = dossier_.chemin / "sans_sdl";
        fs::create_directories(faux_);
        std::ofstream(faux_ / "libSDL2-2.0.so.0").put('\0');  // not a shared object
    }

    std::vector<std::string> ligne(const Cas& c) const {
        std::vector<std::string> a;
        for (const auto& x : c.arguments) a.push_back(x == "FICHIER" ? wav_ : x);
        return a;
    }

    // The run with the loader's trace on its standard error.
    essais::Sortie tracer(std::vector<std::string> a) const {
        return essais::lancer(a, [] { ::setenv("LD_DEBUG", "libs", 1); });
    }

    essais::Sortie sans_sdl(std::vector<std::string> a) const {
        const std::string chemin = faux_.string();
        return essais::lancer(a, [chemin] { ::setenv("LD_LIBRARY_PATH", chemin.c_str(), 1); });
    }

    essais::DossierTemporaire dossier_;
    std::string wav_;
    fs::path faux_;
};

TEST_F(ChargementSon, SansSonNiSdlNiAlsa) {
    const Cas cas[] = {
        {"ostrevy-cli --version", {CHEMIN_OSTREVY_CLI, "--version"}},
        {"ostrevy-cli --recepteur", {CHEMIN_OSTREVY_CLI, "--recepteur", "FICHIER"}},
        {"ostrevy-cli analyse", {CHEMIN_OSTREVY_CLI, "FICHIER"}},
        {"tavolin-cli --version", {CHEMIN_TAVOLIN_CLI, "--version"}},
        {"tavolin-cli -o", {CHEMIN_TAVOLIN_CLI, "-o", "FICHIER", "01020304", "0612345678"}},
        {"tavolin-cli --norme -o", {CHEMIN_TAVOLIN_CLI, "--norme", "etsi", "--numero", "0123456789", "-o", "FICHIER"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto r = tracer(ligne(c));
        EXPECT_LE(r.statut, 1);
        // The trace is there: the C library was initialised in its sight.
        EXPECT_THAT(r.erreurs, HasSubstr("libc.so.6"));
        EXPECT_THAT(r.erreurs, Not(HasSubstr("libSDL2")));
        EXPECT_THAT(r.erreurs, Not(HasSubstr("libasound")));
    }
}

TEST_F(ChargementSon, LaListeDesEntreesChargeSdl) {
    const auto r = tracer({CHEMIN_OSTREVY_CLI, "--recepteur", "--entrees"});
    EXPECT_THAT(r.erreurs, HasSubstr("libSDL2-2.0.so.0"));
    EXPECT_THAT(r.erreurs, HasSubstr("libasound.so.2"));
}

TEST_F(ChargementSon, SdlAbsentDitPourquoi) {
    struct CasSdl {
        Cas cas;
        const char* prefixe;
    };
    const std::string sortie = (dossier_.chemin / "rien.wav").string();
    const CasSdl cas[] = {
        {{"ostrevy-cli --entrees", {CHEMIN_OSTREVY_CLI, "--recepteur", "--entrees"}}, "ostrevy-cli : "},
        {{"ostrevy-cli --capture", {CHEMIN_OSTREVY_CLI, "--recepteur", "--capture"}}, "ostrevy-cli : "},
        {{"tavolin-cli --jouer", {CHEMIN_TAVOLIN_CLI, "--jouer", "-o", sortie, "01020304", "0612345678"}},
         "tavolin-cli : "},
        {{"tavolin-cli --norme --jouer", {CHEMIN_TAVOLIN_CLI, "--norme", "etsi", "--jouer", "-o", sortie}},
         "tavolin-cli : "},
    };
    for (const CasSdl& c : cas) {
        SCOPED_TRACE(c.cas.nom);
        const auto r = sans_sdl(ligne(c.cas));
        EXPECT_EQ(r.statut, 1);
        EXPECT_EQ(r.sortie, "");
        EXPECT_THAT(r.erreurs, testing::StartsWith(std::string(c.prefixe) + plateforme::textes::sdl_introuvable));
        EXPECT_THAT(r.erreurs, HasSubstr("libSDL2-2.0.so.0"));
        EXPECT_EQ(std::count(r.erreurs.begin(), r.erreurs.end(), '\n'), 1) << r.erreurs;
        EXPECT_FALSE(fs::exists(sortie));
    }
}

}  // namespace
