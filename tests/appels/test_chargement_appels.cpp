// The calls' module (address book, MQTT) is opened only when its options are given: ostrevy-cli runs without
// loading it nor libphonenumber, protobuf, ICU, libmosquitto or SQLite otherwise, loads them when --carnet or
// --pays asks, and says in French why these options cannot serve when the module cannot be opened, before
// writing anything. The loader's own trace (LD_DEBUG=libs) tells what each run opened; a copy of the program
// in a folder of its own stands for a package that lost its module.
#include "dossier_temporaire.h"
#include "processus.h"

#include "analyser/appels/module_appels.h"
#include "analyser/textes_ostrevy.h"
#include "platform/textes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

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

// What the module brings in with it.
const char* const bibliotheques_appels[] = {
    appels::fichier_module, "libphonenumber", "libprotobuf", "libicuuc", "libmosquitto", "libsqlite3",
};

class ChargementAppels : public testing::Test {
protected:
    void SetUp() override {
        wav_ = (dossier_.chemin / "appel.wav").string();
        const auto r = essais::lancer({CHEMIN_TAVOLIN_CLI, "--norme", "etsi", "--numero", "0612345678", "-o", wav_});
        ASSERT_EQ(r.statut, 0) << r.erreurs;
        carnet_ = (dossier_.chemin / "carnet.csv").string();
        std::ofstream(carnet_) << "Jean Dupont,+33 6 12 34 56 78\n";
    }

    std::vector<std::string> ligne(const std::string& programme, const std::vector<std::string>& arguments) const {
        std::vector<std::string> a = {programme};
        for (const auto& x : arguments) a.push_back(x == "FICHIER" ? wav_ : x == "CARNET" ? carnet_ : x);
        return a;
    }

    // The run with the loader's trace on its standard error.
    static essais::Sortie tracer(const std::vector<std::string>& a) {
        return essais::lancer(a, [] { ::setenv("LD_DEBUG", "libs", 1); });
    }

    // ostrevy-cli copied alone into a folder of its own, with `voisin` beside it under the module's name.
    std::string seul(const std::string& nom, const fs::path& voisin = {}) const {
        const fs::path d = dossier_.chemin / nom;
        fs::create_directories(d);
        fs::copy_file(CHEMIN_OSTREVY_CLI, d / "ostrevy-cli");
        if (!voisin.empty()) fs::copy_file(voisin, d / appels::fichier_module);
        return (d / "ostrevy-cli").string();
    }

    essais::DossierTemporaire dossier_;
    std::string wav_, carnet_;
};

TEST_F(ChargementAppels, SansSesOptionsRienNeSeCharge) {
    const std::vector<std::string> cas[] = {
        {"--version"},
        {"FICHIER"},
        {"--recepteur", "FICHIER"},
        {"--recepteur", "--jsonl", "--mesures", "FICHIER"},
        {"--recepteur", "--journal", (dossier_.chemin / "appels.jsonl").string(), "FICHIER"},
    };
    for (const auto& arguments : cas) {
        SCOPED_TRACE(arguments.front());
        const auto r = tracer(ligne(CHEMIN_OSTREVY_CLI, arguments));
        // The analysis of a file it did not make may fail; the trace is there.
        EXPECT_LE(r.statut, 1);
        EXPECT_THAT(r.erreurs, HasSubstr("libc.so.6"));
        for (const char* b : bibliotheques_appels) EXPECT_THAT(r.erreurs, Not(HasSubstr(b)));
    }
}

TEST_F(ChargementAppels, SesOptionsLeChargent) {
    const std::vector<std::string> cas[] = {
        {"--recepteur", "--carnet", "CARNET", "FICHIER"},
        {"--recepteur", "--pays", "BE", "FICHIER"},
    };
    for (const auto& arguments : cas) {
        SCOPED_TRACE(arguments[1]);
        const auto r = tracer(ligne(CHEMIN_OSTREVY_CLI, arguments));
        EXPECT_EQ(r.statut, 0);
        EXPECT_THAT(r.erreurs, HasSubstr(appels::fichier_module));
        EXPECT_THAT(r.erreurs, HasSubstr("libphonenumber"));
        EXPECT_THAT(r.erreurs, Not(HasSubstr("libsqlite3")));  // the history is the window's
    }
    const auto r = essais::lancer(ligne(CHEMIN_OSTREVY_CLI, {"--recepteur", "--carnet", "CARNET", "FICHIER"}));
    EXPECT_THAT(r.sortie, HasSubstr("  nom dans le carnet : Jean Dupont\n"));
}

// A module missing, not a shared object, or of another build (a library without the entry point): each said
// in one line, status 1, nothing written; the same copy runs as before without the options.
TEST_F(ChargementAppels, ModuleIndisponibleDitPourquoi) {
    const fs::path faux = dossier_.chemin / "pas_un_module.so";
    std::ofstream(faux) << "rien";
    // A real shared object that ostrevy-cli does not load otherwise, without the module's entry point.
    void* zlib = ::dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(zlib, nullptr) << ::dlerror();
    link_map* carte = nullptr;
    ASSERT_EQ(::dlinfo(zlib, RTLD_DI_LINKMAP, &carte), 0);
    const fs::path autre = carte->l_name;
    const struct {
        const char* nom;
        fs::path voisin;
        const char* raison;
    } cas[] = {
        {"absent", {}, plateforme::textes::module_introuvable},
        {"illisible", faux, plateforme::textes::module_illisible},
        {"autre_version", autre, plateforme::textes::module_incomplet},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const std::string programme = seul(c.nom, c.voisin);
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{"--carnet", "CARNET"}, {"--mqtt", "mqtt://127.0.0.1:1"}, {"--pays", "FR"}}) {
            std::vector<std::string> arguments = {"--recepteur"};
            arguments.insert(arguments.end(), options.begin(), options.end());
            arguments.push_back("FICHIER");
            const auto r = essais::lancer(ligne(programme, arguments));
            EXPECT_EQ(r.statut, 1) << options[0];
            EXPECT_EQ(r.sortie, "");
            EXPECT_THAT(r.erreurs, testing::StartsWith(std::string("ostrevy-cli : ") +
                                                       ostrevy::textes_cli_recepteur::appels_indisponibles + c.raison));
            EXPECT_EQ(std::count(r.erreurs.begin(), r.erreurs.end(), '\n'), 1) << r.erreurs;
        }
        const auto sans = essais::lancer(ligne(programme, {"--recepteur", "FICHIER"}));
        const auto avec = essais::lancer(ligne(CHEMIN_OSTREVY_CLI, {"--recepteur", "FICHIER"}));
        EXPECT_EQ(sans.statut, 0) << sans.erreurs;
        EXPECT_EQ(sans.sortie, avec.sortie);
    }
}

}  // namespace
