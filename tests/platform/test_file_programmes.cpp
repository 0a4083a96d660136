// The queue of programs run for events: a few at once, each once and in order, ended past its time limit,
// every failure told with its cause, the caller's own variables of the cleared prefix kept from them, and a
// stop that does not wait.
#include "dossier_temporaire.h"
#include "fichiers_essai.h"

#include "platform/file_programmes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using namespace essais;
namespace fs = std::filesystem;
using plateforme::CauseEchec;
using plateforme::EchecProgramme;
using plateforme::FileProgrammes;
using plateforme::ReglesFile;

namespace {

std::vector<std::string> lignes_de(const fs::path& p) {
    const auto o = lire_fichier(p);
    std::vector<std::string> v;
    std::istringstream in(o ? std::string(o->begin(), o->end()) : std::string());
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

struct Echecs {
    std::mutex verrou;
    std::vector<EchecProgramme> vus;
    std::function<void(const EchecProgramme&)> rappel() {
        return [this](const EchecProgramme& e) {
            std::lock_guard<std::mutex> l(verrou);
            vus.push_back(e);
        };
    }
};

// Each program notes its start and its end: never more than the bound running, all of them run once.
TEST(FileProgrammes, JamaisPlusQueLaBorneChacunUneFois) {
    DossierTemporaire d;
    const auto trace = d.chemin / "trace";
    ReglesFile r;
    r.simultanes = 3;
    Echecs e;
    {
        FileProgrammes f({"sh", "-c", "echo +$N >> \"$TRACE\"; sleep 0.2; echo -$N >> \"$TRACE\""}, r, e.rappel());
        for (int k = 1; k <= 9; ++k) f.ajouter(std::to_string(k), {{"N", std::to_string(k)}, {"TRACE", trace}}, "");
        f.vider({});
        EXPECT_EQ(f.echecs(), 0u);
    }
    int en_cours = 0, plus = 0;
    std::set<std::string> debuts;
    for (const auto& l : lignes_de(trace)) {
        en_cours += l[0] == '+' ? 1 : -1;
        plus = std::max(plus, en_cours);
        if (l[0] == '+') debuts.insert(l.substr(1));
    }
    EXPECT_LE(plus, 3);
    EXPECT_GE(plus, 2);  // they do run side by side
    EXPECT_EQ(debuts.size(), 9u);
    EXPECT_EQ(lignes_de(trace).size(), 18u);
}

// One at a time: in the order of the events, each on its own input.
TEST(FileProgrammes, UnAUnDansLOrdre) {
    DossierTemporaire d;
    const auto trace = d.chemin / "trace";
    ReglesFile r;
    r.simultanes = 1;
    FileProgrammes f({"sh", "-c", "cat >> \"$TRACE\""}, r, {});
    for (int k = 1; k <= 6; ++k) f.ajouter(std::to_string(k), {{"TRACE", trace}}, "appel " + std::to_string(k) + "\n");
    f.vider({});
    EXPECT_EQ(lignes_de(trace),
              (std::vector<std::string>{"appel 1", "appel 2", "appel 3", "appel 4", "appel 5", "appel 6"}));
}

struct CasEchec {
    const char* nom;
    std::vector<std::string> argv;
    CauseEchec cause;
    int valeur;
};

void PrintTo(const CasEchec& c, std::ostream* o) { *o << c.nom; }

class EchecDeProgramme : public testing::TestWithParam<CasEchec> {};

TEST_P(EchecDeProgramme, CauseEtValeurDites) {
    ReglesFile r;
    r.delai = std::chrono::milliseconds(300);
    Echecs e;
    FileProgrammes f(GetParam().argv, r, e.rappel());
    f.ajouter("appel 1", {}, "");
    f.vider({});
    ASSERT_EQ(e.vus.size(), 1u);
    EXPECT_EQ(f.echecs(), 1u);
    EXPECT_EQ(e.vus[0].etiquette, "appel 1");
    EXPECT_EQ(e.vus[0].cause, GetParam().cause);
    if (GetParam().cause == CauseEchec::lancement) {
        EXPECT_FALSE(e.vus[0].raison.empty());
    } else {
        EXPECT_EQ(e.vus[0].valeur, GetParam().valeur);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plateforme, EchecDeProgramme,
    testing::Values(CasEchec{"Statut", {"sh", "-c", "exit 3"}, CauseEchec::statut, 3},
                    CasEchec{"Signal", {"sh", "-c", "kill -9 $$"}, CauseEchec::signal, 9},
                    CasEchec{"Introuvable", {"/nulle/part/programme"}, CauseEchec::lancement, 0},
                    CasEchec{"Delai", {"sleep", "30"}, CauseEchec::delai, 0},
                    // SIGTERM ignored: SIGKILL a second later.
                    CasEchec{"DelaiSigtermIgnore", {"sh", "-c", "trap '' TERM; sleep 30 & wait"}, CauseEchec::delai, 0}),
    [](const testing::TestParamInfo<CasEchec>& i) { return std::string(i.param.nom); });

// Variables of the caller's own environment under the cleared prefix never reach the program; the event's do.
TEST(FileProgrammes, VariablesHeriteesDuPrefixeEffacees) {
    DossierTemporaire d;
    const auto sortie = d.chemin / "env";
    ::setenv("ESSAI_FILE_NOM", "FAUX NOM", 1);
    ::setenv("ESSAI_AUTRE", "garde", 1);
    ReglesFile r;
    r.prefixe_efface = "ESSAI_FILE_";
    FileProgrammes f({"sh", "-c", "echo \"${ESSAI_FILE_NOM-absent}|${ESSAI_FILE_NUMERO}|$ESSAI_AUTRE\" > \"$SORTIE\""},
                     r, {});
    ::unsetenv("ESSAI_FILE_NOM");
    f.ajouter("1", {{"ESSAI_FILE_NUMERO", "0612345678"}, {"SORTIE", sortie}}, "");
    f.vider({});
    EXPECT_EQ(lignes_de(sortie), std::vector<std::string>{"absent|0612345678|garde"});
}

// A stop with programs that hang: it returns at once with what was running and what waited.
TEST(FileProgrammes, ArretSansAttendreAvecLesComptes) {
    ReglesFile r;
    r.simultanes = 2;
    FileProgrammes f({"sleep", "1000"}, r, {});
    for (int k = 0; k < 5; ++k) f.ajouter(std::to_string(k), {}, "");
    bool vide = false;
    f.vider([&] { return !(vide = true); });  // asked once, stops
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto avant = std::chrono::steady_clock::now();
    const auto restants = f.arreter();
    EXPECT_LT(std::chrono::steady_clock::now() - avant, std::chrono::seconds(5));
    EXPECT_EQ(restants.en_cours, 2u);
    EXPECT_EQ(restants.en_attente, 3u);
}

// More waiting than the bound: the oldest is given up, said as such.
TEST(FileProgrammes, AttenteBorneeLaPlusAncienneAbandonnee) {
    ReglesFile r;
    r.simultanes = 1;
    r.attente_max = 2;
    Echecs e;
    FileProgrammes f({"sleep", "1000"}, r, e.rappel());
    f.ajouter("0", {}, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // "0" runs
    for (int k = 1; k <= 3; ++k) f.ajouter(std::to_string(k), {}, "");
    const auto restants = f.arreter();
    ASSERT_EQ(e.vus.size(), 1u);
    EXPECT_EQ(e.vus[0].etiquette, "1");
    EXPECT_EQ(e.vus[0].cause, CauseEchec::abandon);
    EXPECT_EQ(restants.en_attente, 2u);
    EXPECT_EQ(restants.en_cours, 1u);
}

}  // namespace
