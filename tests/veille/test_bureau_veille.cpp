// The watcher on a desktop as a person has it: Xvfb with openbox, a tray (trayer), a D-Bus session bus and a
// notification service (dunst) started by the test, SDL's disk capture feeding three calls (one named from the
// vCard, one by the network, one withheld), and one whose name is markup. Each notification comes with the
// right number and name (read back with dunstctl), the markup shown as text; the tray icon's menu, opened with a right
// click, opens the history; started again over a silent input, the watcher shows the history and announces nothing new.
#include "bureau.h"
#include "dossier_temporaire.h"
#include "processus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bureau::attendre;
using bureau::fenetre;
using bureau::Processus;
using bureau::sortie;
using bureau::xdotool;

int compte(const char* quoi) {
    const std::string s = sortie(std::string("dunstctl count ") + quoi + " 2>/dev/null");
    return s.empty() ? -1 : std::atoi(s.c_str());
}

Processus veille(const fs::path& dossier, const fs::path& entree, const std::vector<std::string>& options) {
    std::vector<std::string> a = {CHEMIN_OSTREVY, "--veille",
                                  "--carnet",     (dossier / "carnet.vcf").string(),
                                  "--historique", (dossier / "historique.sqlite").string()};
    a.insert(a.end(), options.begin(), options.end());
    return Processus(a, [entree, dossier] {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILEIN", entree.c_str(), 1);
        ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        ::setenv("SDL_AUDIO_CHANNELS", "1", 1);
        const auto journal = (dossier / "veille.log").string();
        std::freopen(journal.c_str(), "a", stderr);
    });
}

void arreter(Processus& p) {
    ::kill(p.pid, SIGTERM);
    int statut;
    ::waitpid(p.pid, &statut, 0);
    p.pid = -1;
}

TEST(BureauVeille, TroisNotificationsMenuEtHistorique) {
    essais::DossierTemporaire d;
    Processus serveur, gestionnaire;
    ASSERT_EQ(bureau::demarrer(d, "1024x768x24", serveur, gestionnaire), "");
    const fs::path bus = d.chemin / "bus";
    Processus dbus({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus.string()},
                   [] { std::freopen("/dev/null", "w", stderr); });
    ASSERT_TRUE(attendre([&] { return fs::exists(bus); }));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.string()).c_str(), 1);
    Processus dunst({"dunst"}, [] { std::freopen("/dev/null", "w", stderr); });
    ASSERT_TRUE(attendre([] { return compte("displayed") == 0; })) << "dunst";
    Processus plateau({"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "100",
                       "--height", "24", "--SetDockType", "true"});
    ASSERT_TRUE(attendre([] { return !sortie("xdotool search --class trayer 2>/dev/null").empty(); })) << "trayer";

    std::ofstream(d.chemin / "carnet.vcf")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jean Dupont\r\nTEL;TYPE=CELL:+33 6 12 34 56 78\r\nEND:VCARD\r\n";
    const fs::path entree = d.chemin / "entree.raw", silence = d.chemin / "silence.raw";
    const std::string tav = CHEMIN_TAVOLIN_CLI;
    const std::string c =
        "{ " + tav + " --norme etsi --numero 0612345678 --nom RESEAU1 --format s16 -o -; head -c 16000 /dev/zero; " +
        tav + " --norme etsi --numero 0698765432 --nom MARTIN --format s16 -o -; head -c 16000 /dev/zero; " + tav +
        " --norme etsi --absence-numero P --absence-nom P --format s16 -o -; head -c 16000 /dev/zero; " + tav +
        " --norme etsi --numero 0611111111 --nom '<i>A&B</i>' --format s16 -o -; head -c 32000 /dev/zero; } | sox -t "
        "raw "
        "-e signed -b 16 -r 8000 -c 1 - -t raw -e float -b 32 -r 48000 -c 1 '" +
        entree.string() + "'";
    ASSERT_EQ(std::system(c.c_str()), 0);
    ASSERT_EQ(std::system(("head -c 1920000 /dev/zero > '" + silence.string() + "'").c_str()), 0);

    auto v = veille(d.chemin, entree, {});
    ASSERT_TRUE(attendre([] { return compte("displayed") + compte("history") >= 4; }, 30s))
        << sortie("cat '" + (d.chemin / "veille.log").string() + "'");
    std::this_thread::sleep_for(300ms);
    (void)sortie("import -window root '" + std::string(DOSSIER_CAPTURE) + "/veille_notifications.png'");

    // The tray icon, right-clicked: its menu; its first entry opens the history.
    xdotool("mousemove 12 12 click 3");
    std::this_thread::sleep_for(700ms);
    (void)sortie("import -window root '" + std::string(DOSSIER_CAPTURE) + "/veille_menu.png'");
    xdotool("mousemove 60 21 click 1");
    EXPECT_TRUE(attendre([] { return !fenetre("Historique des appels").empty(); })) << "menu : historique";
    // Its "Fermer" button, at the foot of its right side.
    const std::string h1 = fenetre("Historique des appels");
    const auto geometrie =
        sortie("xdotool getwindowgeometry --shell " + h1 + " | grep -E '^(WIDTH|HEIGHT)=' | cut -d= -f2");
    const int largeur = std::atoi(geometrie.c_str()),
              hauteur = std::atoi(geometrie.substr(geometrie.find('\n') + 1).c_str());
    xdotool("mousemove --window " + h1 + " " + std::to_string(largeur - 50) + " " + std::to_string(hauteur - 22) +
            " click 1");
    EXPECT_TRUE(attendre([] { return fenetre("Historique des appels").empty(); }));
    // A second start while it watches: the first shows its history, the second ends at once.
    {
        auto deuxieme = veille(d.chemin, silence, {"--montrer-historique"});
        int statut = -1;
        EXPECT_TRUE(attendre([&] { return ::waitpid(deuxieme.pid, &statut, WNOHANG) == deuxieme.pid; }));
        deuxieme.pid = -1;
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
        EXPECT_TRUE(attendre([] { return !fenetre("Historique des appels").empty(); })) << "second start";
    }
    arreter(v);

    (void)sortie("dunstctl close-all");
    const auto h = nlohmann::json::parse(sortie("dunstctl history"), nullptr, false);
    ASSERT_FALSE(h.is_discarded());
    std::vector<std::pair<std::string, std::string>> vues;
    for (const auto& n : h["data"][0]) vues.emplace_back(n["summary"]["data"], n["body"]["data"]);
    ASSERT_EQ(vues.size(), 4u);
    std::sort(vues.begin(), vues.end());
    // The name is text, never markup: dunst reads the body as markup and is sent its entities.
    EXPECT_EQ(vues[0].first, "Appel : 06 11 11 11 11");
    EXPECT_EQ(vues[0].second.substr(0, vues[0].second.find('\n')), "&lt;i&gt;A&amp;B&lt;/i&gt;");
    vues.erase(vues.begin());
    EXPECT_EQ(vues[0].first, "Appel : 06 12 34 56 78");
    EXPECT_EQ(vues[0].second.substr(0, vues[0].second.find('\n')), "Jean Dupont (mobile)");
    EXPECT_NE(vues[0].second.find("nom du réseau : RESEAU1"), std::string::npos) << vues[0].second;
    EXPECT_EQ(vues[1].first, "Appel : 06 98 76 54 32");
    EXPECT_EQ(vues[1].second.substr(0, vues[1].second.find('\n')), "MARTIN");
    EXPECT_EQ(vues[2].first, "Appel : numéro masqué");
    EXPECT_EQ(vues[2].second.substr(0, vues[2].second.find('\n')), "nom masqué");

    // Started again over silence: the history window shows what the file kept, no call is announced.
    auto w = veille(d.chemin, silence, {"--montrer-historique"});
    std::string id;
    ASSERT_TRUE(attendre([&] { return !(id = fenetre("Historique des appels")).empty(); }));
    std::this_thread::sleep_for(1s);
    (void)sortie("import -window " + id + " '" + std::string(DOSSIER_CAPTURE) + "/veille_historique.png'");
    EXPECT_EQ(compte("displayed"), 0);
    arreter(w);
}

}  // namespace
