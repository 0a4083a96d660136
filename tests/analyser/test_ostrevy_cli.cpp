// ostrevy-cli run as scripts run it: plain and JSON output, exit statuses.
#include "outils_analyse.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace essais;

namespace {

Sortie ostrevy_cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), CHEMIN_OSTREVY_CLI);
    return lancer(arguments);
}

std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> l;
    std::istringstream in(texte);
    for (std::string ligne; std::getline(in, ligne);) l.push_back(ligne);
    return l;
}

class Cli : public testing::Test {
protected:
    void SetUp() override {
        route = dossier.chemin / "route.wav";
        ecrire_fichier(route, fichier_generateur(selecteurs_exemple).octets);
        auto vide = entete(24000);
        vide.resize(200, 0);
        silence = dossier.chemin / "silence.wav";
        ecrire_fichier(silence, vide);
    }
    DossierTemporaire dossier;
    fs::path route, silence;
};

}  // namespace

TEST_F(Cli, TexteDuFichierDecode) {
    auto s = ostrevy_cli({route.string()});
    EXPECT_EQ(s.statut, 0);
    auto l = lignes(s.sortie);
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0], "Ostrevy     route.wav");
    EXPECT_EQ(l[2], labels_exemple[1]);
    EXPECT_EQ(l[6], labels_exemple[5]);
}

TEST_F(Cli, TexteDesErreurs) {
    auto s = ostrevy_cli({silence.string(), (dossier.chemin / "absent.wav").string()});
    EXPECT_EQ(s.statut, 1);
    EXPECT_EQ(lignes(s.sortie), (std::vector<std::string>{"Ostrevy     silence.wav", "Tonalité de marque introuvable.",
                                                          "Ostrevy     absent.wav", "Fichier introuvable."}));
}

TEST_F(Cli, JsonUnObjetParFichier) {
    auto absent = dossier.chemin / "absent.wav";
    auto s = ostrevy_cli({"--json", route.string(), absent.string(), silence.string()});
    EXPECT_EQ(s.statut, 1);
    auto l = lignes(s.sortie);
    ASSERT_EQ(l.size(), 3u);
    std::vector<nlohmann::ordered_json> o;
    for (const auto& ligne : l) o.push_back(nlohmann::ordered_json::parse(ligne));

    for (const auto& j : o) {
        std::vector<std::string> cles;
        for (const auto& [cle, valeur] : j.items()) cles.push_back(cle);
        EXPECT_EQ(cles, (std::vector<std::string>{"fichier", "freqech", "taille", "message", "labels", "progression",
                                                  "erreur"}));
        std::vector<std::string> libelles;
        for (const auto& [cle, valeur] : j["labels"].items()) libelles.push_back(cle);
        EXPECT_EQ(libelles, (std::vector<std::string>{"Label3", "Label5", "Label6", "Label7", "Label8", "Label9"}));
        EXPECT_EQ(j["message"].size(), 100u);
    }

    EXPECT_EQ(o[0]["fichier"], route.string());
    EXPECT_EQ(o[0]["freqech"], 24000);
    EXPECT_EQ(o[0]["taille"], 14678);
    EXPECT_EQ(o[0]["message"][0], 128);
    EXPECT_EQ(o[0]["message"][24], 47);
    EXPECT_EQ(o[0]["message"][25], 0);
    EXPECT_EQ(o[0]["labels"]["Label6"], labels_exemple[2]);
    EXPECT_EQ(o[0]["erreur"], nullptr);
    // The last step reads position taille - 1 from taille - 2.
    EXPECT_EQ(o[0]["progression"], (nlohmann::ordered_json{{"position", 14676}, {"maximum", 14678}}));

    EXPECT_EQ(o[1]["freqech"], nullptr);
    EXPECT_EQ(o[1]["taille"], nullptr);
    EXPECT_EQ(o[1]["labels"]["Label3"], nullptr);
    EXPECT_EQ(o[1]["progression"], (nlohmann::ordered_json{{"position", 0}, {"maximum", 100}}));
    EXPECT_EQ(o[1]["erreur"], "Fichier introuvable.");

    EXPECT_EQ(o[2]["taille"], 200);
    EXPECT_EQ(o[2]["erreur"], "Tonalité de marque introuvable.");
    EXPECT_EQ(o[2]["progression"], (nlohmann::ordered_json{{"position", 197}, {"maximum", 200}}));
}

TEST_F(Cli, PositionAuDelaDuMaximumMontreeAuMaximum) {
    // The mark ends at 211, the start bit's short run is 211 to 215, data
    // bit 4 begins at 291 and the file has 303 positions: its correlation
    // sets the bar up to 310.
    std::vector<int> runs(11, 10);
    runs.insert(runs.end(), {4, 30});
    auto f = wav_niveaux(24000, runs, 0);
    auto chemin = dossier.chemin / "bord.wav";
    ecrire_fichier(chemin, f);
    ostrevy::Progression barre;
    auto r = ostrevy::analyser_fichier(chemin.string(), barre);
    ASSERT_EQ(barre.maximum, 303);
    ASSERT_EQ(barre.position, 310);
    auto s = ostrevy_cli({"--json", chemin.string()});
    auto j = nlohmann::json::parse(s.sortie);
    EXPECT_EQ(j["progression"]["position"], barre.maximum);
    EXPECT_EQ(j["progression"]["maximum"], barre.maximum);
    EXPECT_EQ(s.statut, r.erreur ? 1 : 0);
}

// A file name that is no UTF-8 is still analysed and reported.
TEST_F(Cli, JsonNomQuiNEstPasUtf8) {
    const auto chemin = dossier.chemin / "\xe9t\xe9.wav";
    ecrire_fichier(chemin, fichier_generateur(selecteurs_exemple).octets);
    auto s = ostrevy_cli({"--json", chemin.string()});
    EXPECT_EQ(s.statut, 0);
    auto j = nlohmann::json::parse(s.sortie);
    EXPECT_EQ(j["fichier"], (dossier.chemin / "\xef\xbf\xbdt\xef\xbf\xbd.wav").string());
    EXPECT_EQ(j["message"][0], 128);
    EXPECT_TRUE(j["erreur"].is_null());
}

TEST_F(Cli, ErreursDUsage) {
    const std::pair<std::vector<std::string>, std::string> cas[] = {
        {{}, "ostrevy-cli : aucun fichier"},
        {{"--json"}, "ostrevy-cli : aucun fichier"},
        {{"-x", route.string()}, "ostrevy-cli : option inconnue : -x"},
        {{"--aide", route.string()}, "ostrevy-cli : option inconnue : --aide"},
    };
    for (const auto& [arguments, message] : cas) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        auto s = ostrevy_cli(arguments);
        EXPECT_EQ(s.sortie, "");
        EXPECT_EQ(s.statut, 2);
        EXPECT_EQ(lignes(s.erreurs),
                  (std::vector<std::string>{message, "usage : ostrevy-cli [--json] FICHIER.wav [FICHIER.wav ...]"}));
    }
    // After "--" a name that begins with a dash is a file.
    auto s = ostrevy_cli({"--", "-absent.wav"});
    EXPECT_EQ(s.statut, 1);
    ASSERT_GE(lignes(s.sortie).size(), 2u);
    EXPECT_EQ(lignes(s.sortie)[1], "Fichier introuvable.");
}

// --version prints the project's version, analyses nothing; after "--" it is a file name.
TEST_F(Cli, VersionDuProjet) {
    for (const auto& arguments : {std::vector<std::string>{"--version"}, {"--version", route.string()}}) {
        auto s = ostrevy_cli(arguments);
        EXPECT_EQ(s.statut, 0) << arguments.size();
        EXPECT_EQ(s.sortie, std::string("ostrevy-cli ") + VERSION_PROJET + "\n") << arguments.size();
        EXPECT_EQ(s.erreurs, "") << arguments.size();
    }
    auto s = ostrevy_cli({"--", "--version"});
    EXPECT_EQ(s.statut, 1);
    EXPECT_EQ(lignes(s.sortie), (std::vector<std::string>{"Ostrevy     --version", "Fichier introuvable."}));
}

namespace {

// A shell command's standard output and status; its standard error too when
// `erreurs` is set.
Sortie shell(const std::string& commande, bool erreurs = false) {
    return lancer({"/bin/sh", "-c", commande + (erreurs ? " 2>&1" : " 2>/dev/null")});
}

const std::string cli = CHEMIN_OSTREVY_CLI;

}  // namespace

// Standard input, a pipe: the WAV it carries, taille the bytes read.
TEST_F(Cli, TireteLitLEntreeStandard) {
    auto fichier = lignes(ostrevy_cli({route.string()}).sortie);
    auto s = shell("cat " + route.string() + " | " + cli + " -");
    EXPECT_EQ(s.statut, 0);
    auto l = lignes(s.sortie);
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0], "Ostrevy     -");
    EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.end()),
              std::vector<std::string>(fichier.begin() + 1, fichier.end()));

    auto j = nlohmann::json::parse(shell("cat " + route.string() + " | " + cli + " --json -").sortie);
    EXPECT_EQ(j["fichier"], "-");
    EXPECT_EQ(j["taille"], 14678);
    EXPECT_EQ(j["progression"], (nlohmann::json{{"position", 14676}, {"maximum", 14678}}));
    // Redirected from the file itself, standard input is a regular file.
    EXPECT_EQ(nlohmann::json::parse(shell(cli + " --json - < " + route.string()).sortie)["taille"], 14678);
}

// A FIFO with a writer gives what is written into it; without one it reads
// as empty at once instead of waiting; a character device is read to its end.
TEST_F(Cli, FifoEtPeripherique) {
    const auto tube = dossier.chemin / "tube.wav";
    ASSERT_EQ(::mkfifo(tube.c_str(), 0644), 0);
    auto s = shell("(cat " + route.string() + " > " + tube.string() + " &) ; " + cli + " --json " + tube.string());
    EXPECT_EQ(s.statut, 0);
    auto j = nlohmann::json::parse(s.sortie);
    EXPECT_EQ(j["taille"], 14678);
    EXPECT_EQ(j["message"][24], 47);

    s = shell("timeout 20 " + cli + " " + tube.string());
    EXPECT_EQ(s.statut, 1) << "124: it waited for a writer";
    EXPECT_EQ(lignes(s.sortie), (std::vector<std::string>{"Ostrevy     tube.wav", "Tonalité de marque introuvable."}));

    j = nlohmann::json::parse(shell("timeout 20 " + cli + " --json /dev/null").sortie);
    EXPECT_EQ(j["taille"], 0);
    EXPECT_EQ(j["freqech"], 0);
}

// A failed write to standard output is an error, told on standard error.
TEST_F(Cli, SortiePleineStatut1) {
    for (const std::string& arguments : {"--json " + route.string(), route.string(), std::string("--help")}) {
        auto s = shell("{ " + cli + " " + arguments + " > /dev/full; }", true);
        EXPECT_EQ(s.statut, 1) << arguments;
        EXPECT_EQ(s.sortie, "ostrevy-cli : sortie standard : Disque plein\n") << arguments;
    }
}

TEST_F(Cli, AideEtFinDesOptions) {
    for (const std::string& arguments :
         {std::string("--help"), std::string("--help -x"), "--json --help " + route.string()}) {
        auto s = shell(cli + " " + arguments, true);
        EXPECT_EQ(s.statut, 0) << arguments;
        auto l = lignes(s.sortie);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l[0], "usage : ostrevy-cli [--json] FICHIER.wav [FICHIER.wav ...]");
        EXPECT_NE(s.sortie.find("  -         lit le fichier sur l'entrée standard"), std::string::npos);
    }
    // After "--", --help and names that begin with a dash are files.
    fs::copy_file(route, dossier.chemin / "-r.wav");
    auto s = shell("cd " + dossier.chemin.string() + " && " + cli + " -- -r.wav --help");
    EXPECT_EQ(s.statut, 1);
    auto l = lignes(s.sortie);
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[0], "Ostrevy     -r.wav");
    EXPECT_EQ(l[2], "128 25: message d appel de longueur 25 octets");
    EXPECT_EQ(l[7], "Ostrevy     --help");
    EXPECT_EQ(l[8], "Fichier introuvable.");
}
