// Both windows on a real X server of their own (Xvfb on a free display) with
// a window manager (openbox), driven by xdotool with the mouse and keyboard:
// a name typed into the file dialog through its completion list, then Return,
// must leave no list on the screen, and the next click must work.
#include "bureau.h"
#include "dossier_temporaire.h"
#include "fichiers_essai.h"
#include "processus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bureau::attendre;
using bureau::fenetre;
using bureau::nom_de;
using bureau::Processus;
using bureau::sortie;
using bureau::xdotool;

class Bureau : public testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"Xvfb", "openbox", "xdotool", "xwininfo"})
            if (!essais::trouver_programme(p)) GTEST_SKIP() << p << " manque";
        const std::string erreur = bureau::demarrer(dossier_, "1024x768x24", serveur_, gestionnaire_);
        ASSERT_EQ(erreur, "");
    }

    // Popups on the screen: mapped override-redirect windows (menus,
    // completion lists), the window manager's own excepted.
    static int popups() {
        const std::string ids = sortie("xwininfo -root -children 2>/dev/null | grep -o '^ *0x[0-9a-f]*'");
        std::istringstream in(ids);
        int n = 0;
        for (std::string id; in >> id;) {
            const std::string info = sortie("xwininfo -id " + id + " 2>/dev/null");
            if (info.find("Map State: IsViewable") != std::string::npos &&
                info.find("Override Redirect State: yes") != std::string::npos &&
                info.find("Width: 1\n") == std::string::npos)
                ++n;
        }
        return n;
    }

    // Types the name into the open dialog as a person does, key by key, and
    // waits for the completion list that shows the file, then Return.
    void taper_et_valider(const std::string& dialogue, const std::string& nom) {
        ASSERT_TRUE(attendre([&] { return !fenetre(dialogue).empty(); })) << "no dialog " << dialogue;
        std::this_thread::sleep_for(300ms);
        xdotool("type --delay 20 '" + nom + "'");
        EXPECT_TRUE(attendre([] { return popups() >= 1; }, 5s)) << "no completion list";
        std::this_thread::sleep_for(200ms);
        xdotool("key Return");
        ASSERT_TRUE(attendre([&] { return fenetre(dialogue).empty(); })) << "the dialog stays open";
    }

    essais::DossierTemporaire dossier_;
    Processus serveur_, gestionnaire_, programme_;
};

fs::path fichier_route(const fs::path& dossier) {
    const auto chemin = dossier / "route.wav";
    std::system((std::string(CHEMIN_TAVOLIN_CLI) + " -o " + chemin.string() + " 12251830 0123456789").c_str());
    return chemin;
}

}  // namespace

// Fichier > Analyse, the name typed, Return: the analysis runs, no list is
// left, and the next click on Fichier opens the menu. Three times in a row.
TEST_F(Bureau, OstrevyNomTapePuisFichierSOuvre) {
    const auto route = fichier_route(dossier_.chemin);
    ASSERT_TRUE(fs::exists(route));
    programme_ = Processus({CHEMIN_OSTREVY});
    std::string w;
    ASSERT_TRUE(attendre([&] { return !(w = fenetre("Ostrevy")).empty(); })) << "no window";
    std::this_thread::sleep_for(300ms);
    for (int tour = 0; tour < 3; ++tour) {
        SCOPED_TRACE(tour);
        xdotool("mousemove --window " + w + " 20 10 click 1");
        ASSERT_TRUE(attendre([] { return popups() == 1; })) << "the Fichier menu did not open";
        xdotool("mousemove --window " + w + " 30 33 click 1");
        taper_et_valider("Ouvrir", route.string());
        ASSERT_TRUE(attendre([&] { return nom_de(w) == "Ostrevy     route.wav"; })) << nom_de(w);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(popups(), 0) << "a list is left on the screen";
        xdotool("mousemove --window " + w + " 20 10 click 1");
        EXPECT_TRUE(attendre([] { return popups() == 1; }, 3s)) << "the click on Fichier was swallowed";
        xdotool("key Escape");
        ASSERT_TRUE(attendre([] { return popups() == 0; }));
    }
}

// "enregistrer CLI" three times onto the name of an existing file, typed:
// each click brings the dialog, each save replaces the file.
TEST_F(Bureau, TavolinTroisEnregistrementsSurUnNomExistant) {
    const auto cible = fichier_route(dossier_.chemin);
    programme_ = Processus({CHEMIN_TAVOLIN});
    std::string w;
    ASSERT_TRUE(attendre([&] { return !(w = fenetre("Tavolin")).empty(); })) << "no window";
    std::this_thread::sleep_for(300ms);
    for (int tour = 0; tour < 3; ++tour) {
        SCOPED_TRACE(tour);
        struct stat avant {};
        ASSERT_EQ(::stat(cible.c_str(), &avant), 0);
        xdotool("mousemove --window " + w + " 84 320 click 1");  // Button2
        taper_et_valider("Enregistrer", cible.string());
        struct stat apres {};
        ASSERT_TRUE(attendre([&] { return ::stat(cible.c_str(), &apres) == 0 && apres.st_ino != avant.st_ino; }))
            << "the file was not replaced";
        EXPECT_EQ(apres.st_size, 14678);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(popups(), 0) << "a list is left on the screen";
    }
}

// The test-bench window at the keyboard: the number typed into the field that
// has the focus, Tab twice to the name, typed; Alt+E sends, Alt+G saves under
// a typed name, Alt+E sends again. The saved file reads back with both
// fields, and what the sound driver received holds its samples.
TEST_F(Bureau, TavolinNormesAuClavier) {
    const auto son = dossier_.chemin / "son.raw";
    const auto cible = dossier_.chemin / "banc.wav";
    programme_ = Processus({CHEMIN_TAVOLIN, "--normes"}, [&] {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", son.c_str(), 1);
    });
    std::string w;
    ASSERT_TRUE(attendre([&] { return !(w = fenetre("Tavolin .*banc")).empty(); })) << "no window";
    std::this_thread::sleep_for(500ms);
    xdotool("windowactivate --sync " + w);
    xdotool("type --delay 30 '0123456789'");
    xdotool("key Tab Tab");
    xdotool("type --delay 30 'DUPONT JEAN'");
    std::this_thread::sleep_for(400ms);
    xdotool("key alt+e");
    ASSERT_TRUE(attendre([&] { return fs::exists(son) && fs::file_size(son) > 8000; })) << "nothing was played";

    // Saved over an old file, whose name the dialog's completion offers.
    std::system(("echo ancien > '" + cible.string() + "'").c_str());
    xdotool("key alt+g");
    taper_et_valider("Enregistrer", cible.string());
    ASSERT_TRUE(attendre([&] { return fs::file_size(cible) > 1000; })) << "no file saved";
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(popups(), 0) << "a list is left on the screen";
    if (essais::trouver_programme("xwd"))
        (void)sortie("xwd -root -silent -out '" DOSSIER_CAPTURE "/bureau_normes.xwd'");

    const auto r = essais::lancer({CHEMIN_OSTREVY_CLI, "--recepteur", cible.string()});
    EXPECT_EQ(r.statut, 0) << r.sortie << r.erreurs;
    EXPECT_NE(r.sortie.find("0123456789"), std::string::npos) << r.sortie;
    EXPECT_NE(r.sortie.find("DUPONT JEAN"), std::string::npos) << r.sortie;

    // Sent again: the driver's file is rewritten with the same samples.
    std::this_thread::sleep_for(500ms);
    fs::remove(son);
    xdotool("windowactivate --sync " + w);
    xdotool("key alt+e");
    const auto wav = essais::lire_fichier(cible);
    ASSERT_TRUE(wav && wav->size() > 100);
    const std::string texte(wav->begin(), wav->end());
    const auto donnees = texte.find("data");
    ASSERT_NE(donnees, std::string::npos);
    const std::string echantillons = texte.substr(donnees + 8, 4000);
    EXPECT_TRUE(attendre([&] {
        const auto capture = essais::lire_fichier(son);
        return capture && std::string(capture->begin(), capture->end()).find(echantillons) != std::string::npos;
    })) << "the second sending was not heard";
}

namespace {

struct CasBureau {
    const char* nom;
    std::vector<std::string> arguments;  // after the program
    const char* titre;                   // start of the window's name
    const char* entree;                  // its desktop entry, resources/ENTREE.desktop
};

const CasBureau cas_bureau[] = {
    {"Tavolin", {CHEMIN_TAVOLIN}, "Tavolin$", "tavolin"},
    {"TavolinNormes", {CHEMIN_TAVOLIN, "--normes"}, "Tavolin .*banc", "tavolin-normes"},
    {"Ostrevy", {CHEMIN_OSTREVY}, "Ostrevy $", "ostrevy"},
    {"OstrevyRecepteur", {CHEMIN_OSTREVY, "--recepteur"}, "Ostrevy .*cepteur", "ostrevy-recepteur"},
};

// One line of a desktop entry, "" when it has none.
std::string cle_entree(const std::string& entree, const std::string& cle) {
    const auto texte = essais::lire_fichier(fs::path(DOSSIER_RESSOURCES) / (entree + ".desktop"));
    if (!texte) return "";
    std::istringstream in(std::string(texte->begin(), texte->end()));
    for (std::string l; std::getline(in, l);)
        if (l.rfind(cle + "=", 0) == 0) return l.substr(cle.size() + 1);
    return "";
}

}  // namespace

// The four windows side by side as a dock sees them: each with the WM_CLASS
// instance that its desktop entry names in StartupWMClass, each with an icon
// of its own.
TEST_F(Bureau, ChaqueFenetreSaClasseEtSonIcone) {
    std::vector<Processus> programmes;
    std::map<std::string, std::string> icones;  // pixels' digest, desktop entry
    for (const CasBureau& c : cas_bureau) {
        SCOPED_TRACE(c.nom);
        const std::string classe = cle_entree(c.entree, "StartupWMClass");
        EXPECT_EQ(classe, c.entree);
        programmes.emplace_back(c.arguments);
        std::string w;
        ASSERT_TRUE(attendre([&] { return !(w = fenetre(c.titre)).empty(); })) << "no window";
        EXPECT_EQ(sortie("xprop -id " + w + " WM_CLASS | sed 's/^[^\"]*\"//; s/\".*//'"), classe);
        const std::string icone = sortie("xprop -id " + w + " -notype _NET_WM_ICON | md5sum | cut -c1-32");
        const auto [i, nouvelle] = icones.emplace(icone, c.entree);
        EXPECT_TRUE(nouvelle) << c.entree << " shows the icon of " << i->second;
    }
}

namespace {

// The screen (or one window, `id`) as a PNG in the build folder, to be looked at.
void capturer_ecran(const std::string& nom, const std::string& id = "") {
    if (!essais::trouver_programme("xwd") || !essais::trouver_programme("convert")) return;
    const std::string xwd = std::string(DOSSIER_CAPTURE "/") + nom + ".xwd";
    (void)sortie("xwd " + (id.empty() ? std::string("-root") : "-id " + id) + " -silent -out '" + xwd +
                 "' && convert '" + xwd + "' '" DOSSIER_CAPTURE "/" + nom + ".png' && rm -f '" + xwd + "'");
}

int fenetres_nommees(const std::string& nom) {
    std::string compte(1, '0');  // "0" before the count, for an empty answer
    compte += sortie("xdotool search --onlyvisible --name '^" + nom + "' 2>/dev/null | wc -l");
    return std::stoi(compte);
}

}  // namespace

// As a person meets them: a damaged settings file loaded from the bench's button (Alt+C, its name typed) is
// refused in a box that names its line, and nothing of it is kept; two recordings named to the receiver open
// as two tabs of one window, with one box for the one that cannot be read.
TEST_F(Bureau, ReglageAbimeRefuseEtFichiersEnOnglets) {
    const auto abime = dossier_.chemin / "abime.tavolin";
    std::system(("printf -- '--norme\\nfoo\\n' > '" + abime.string() + "'").c_str());
    programme_ = Processus({CHEMIN_TAVOLIN, "--normes"});
    std::string w;
    ASSERT_TRUE(attendre([&] { return !(w = fenetre("Tavolin .*banc")).empty(); })) << "no window";
    std::this_thread::sleep_for(500ms);
    xdotool("windowactivate --sync " + w);
    xdotool("key alt+c");
    taper_et_valider("Ouvrir", abime.string());
    std::string boite;
    ASSERT_TRUE(attendre([&] { return !(boite = fenetre("Tavolin$")).empty(); })) << "no error box";
    std::this_thread::sleep_for(1500ms);  // painted
    capturer_ecran("bureau_reglage_abime");
    capturer_ecran("bureau_reglage_abime_boite", boite);
    xdotool("key Return");
    ASSERT_TRUE(attendre([&] { return fenetre("Tavolin$").empty(); })) << "the box stays";
    const auto conf = essais::lire_fichier(dossier_.chemin / "clip-outils" / "tavolin-normes.conf");
    ASSERT_TRUE(conf);
    EXPECT_EQ(std::string(conf->begin(), conf->end()).find("foo"), std::string::npos);
    programme_ = Processus();

    const auto route = fichier_route(dossier_.chemin);
    programme_ = Processus({CHEMIN_OSTREVY, "--recepteur", route.string(), (dossier_.chemin / "absent.wav").string()});
    ASSERT_TRUE(attendre([&] { return !fenetre("Ostrevy — récepteur — 2 fichiers").empty(); })) << "no window";
    ASSERT_TRUE(attendre([&] { return !(boite = fenetre("Ostrevy$")).empty(); })) << "no error box";
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(fenetres_nommees("Ostrevy"), 2);  // the tabs' window and one box
    capturer_ecran("bureau_onglets");
    capturer_ecran("bureau_onglets_boite", boite);
    xdotool("key Return");
    EXPECT_TRUE(attendre([&] { return fenetre("Ostrevy$").empty(); })) << "the box stays";
}
