// ostrevy-cli --recepteur --carnet and --mqtt: the book's name beside the network's in the text, the JSON,
// JSON Lines, the call log and the hook's variables; a withheld number named by nobody; each call on a real
// broker; a wrong address or country refused as a usage error.
#include "../receiver/outils_recepteur.h"
#include "fichiers_essai.h"

#include "analyser/appels/appel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace essais;

namespace {

std::string lire(const fs::path& p) {
    const auto o = essais::lire_fichier(p);
    return o ? std::string(o->begin(), o->end()) : std::string();
}

struct Ligne {
    DossierTemporaire d;
    fs::path wav, carnet;
    // Three calls on one line: one in the book (written otherwise), one the network names, one withheld.
    Ligne() {
        wav = d.chemin / "ligne.wav";
        carnet = d.chemin / "carnet.vcf";
        std::ofstream(carnet) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jean Dupont\r\nTEL;TYPE=CELL:+33 6 12 34 56 78\r\n"
                                 "END:VCARD\r\n";
        const std::string tav = CHEMIN_TAVOLIN_CLI;
        EXPECT_EQ(commande("{ " + tav + " --norme etsi --numero 0612345678 --nom RESEAU1 --format s16 -o -; " +
                           "head -c 16000 /dev/zero; " + tav +
                           " --norme etsi --numero 0698765432 --nom MARTIN --format s16 -o -; " +
                           "head -c 16000 /dev/zero; " + tav + " --norme etsi --absence-numero P --format s16 -o -; " +
                           "head -c 16000 /dev/zero; } | sox -t raw -e signed -b 16 -r 8000 -c 1 - " + q(wav)),
                  0);
    }
};

TEST(CliCarnet, NomATouteSortie) {
    Ligne l;
    auto texte = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--carnet", l.carnet.string(), l.wav.string()});
    ASSERT_EQ(texte.statut, 0) << texte.erreurs;
    EXPECT_NE(texte.sortie.find("  nom dans le carnet : Jean Dupont (mobile)\n"), std::string::npos) << texte.sortie;
    EXPECT_EQ(texte.sortie.find("nom dans le carnet"), texte.sortie.rfind("nom dans le carnet")) << texte.sortie;

    auto json = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--json", "--carnet", l.carnet.string(), l.wav.string()});
    ASSERT_EQ(json.statut, 0) << json.erreurs;
    const auto o = nlohmann::json::parse(json.sortie);
    ASSERT_EQ(o["salves"].size(), 3u) << json.sortie;
    EXPECT_EQ(o["salves"][0]["nom_carnet"], "Jean Dupont (mobile)");
    EXPECT_TRUE(o["salves"][1]["nom_carnet"].is_null());
    EXPECT_TRUE(o["salves"][2]["nom_carnet"].is_null());

    const auto journal = l.d.chemin / "appels.jsonl", env = l.d.chemin / "env.txt";
    std::ofstream(l.d.chemin / "crochet.sh")
        << "#!/bin/sh\necho \"$OSTREVY_NUMERO|$OSTREVY_NOM|$OSTREVY_NOM_CARNET\" >> " << q(env) << "\n";
    fs::permissions(l.d.chemin / "crochet.sh", fs::perms::owner_all);
    auto jsonl = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--jsonl", "--carnet", l.carnet.string(), "--journal",
                         journal.string(), "--crochet", (l.d.chemin / "crochet.sh").string(), l.wav.string()});
    ASSERT_EQ(jsonl.statut, 0) << jsonl.erreurs;
    EXPECT_EQ(jsonl.sortie, lire(journal));
    const auto appels = lignes(jsonl.sortie);
    ASSERT_EQ(appels.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(appels[0])["nom_carnet"], "Jean Dupont (mobile)");
    EXPECT_TRUE(nlohmann::json::parse(appels[1])["nom_carnet"].is_null());
    auto vues = lignes(lire(env));
    std::sort(vues.begin(), vues.end());
    EXPECT_EQ(vues, (std::vector<std::string>{"0612345678|RESEAU1|Jean Dupont (mobile)", "0698765432|MARTIN|", "||"}));
}

// Inherited OSTREVY_* variables are cleared before the hook runs; those the receiver sets for a call stay,
// the address book's name among them (empty where the book has no name).
TEST(CliCarnet, VariablesHeriteesEffaceesNomDuCarnetGarde) {
    Ligne l;
    const auto env = l.d.chemin / "env.txt";
    std::ofstream(l.d.chemin / "crochet.sh")
        << "#!/bin/sh\necho \"$OSTREVY_NUMERO|$OSTREVY_NOM|${OSTREVY_NOM_CARNET-absent}\" >> " << q(env) << "\n";
    fs::permissions(l.d.chemin / "crochet.sh", fs::perms::owner_all);
    auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--carnet", l.carnet.string(), "--crochet",
                     (l.d.chemin / "crochet.sh").string(), l.wav.string()},
                    [] {
                        ::setenv("OSTREVY_NOM_CARNET", "FAUX CARNET", 1);
                        ::setenv("OSTREVY_NOM", "FAUX NOM", 1);
                    });
    ASSERT_EQ(s.statut, 0) << s.erreurs;
    auto vues = lignes(lire(env));  // the hooks run side by side: in any order
    std::sort(vues.begin(), vues.end());
    EXPECT_EQ(vues, (std::vector<std::string>{"0612345678|RESEAU1|Jean Dupont (mobile)", "0698765432|MARTIN|", "||"}));
}

TEST(CliCarnet, SansLOptionRienNeChange) {
    Ligne l;
    for (const char* forme : {"--json", "--jsonl"}) {
        auto sans = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", forme, l.wav.string()});
        EXPECT_EQ(sans.sortie.find("nom_carnet"), std::string::npos) << sans.sortie;
    }
}

TEST(CliCarnet, ErreursDUsageEtDeFichier) {
    Ligne l;
    const std::pair<std::vector<std::string>, int> cas[] = {
        {{"--carnet", "/nonexistent.vcf"}, 1},
        {{"--mqtt", "http://hote/sujet"}, 2},
        {{"--mqtt", "mqtt://hote:0"}, 2},
        {{"--carnet", "CARNET", "--pays", "ZZ"}, 2},
        {{"--carnet"}, 2},
    };
    for (const auto& [options, statut] : cas) {
        std::vector<std::string> a = {CHEMIN_OSTREVY_CLI, "--recepteur"};
        for (const auto& o : options) a.push_back(o == "CARNET" ? l.carnet.string() : o);
        if (options.size() > 1) a.push_back(l.wav.string());
        auto s = lancer(a);
        EXPECT_EQ(s.statut, statut) << options[0] << s.erreurs;
        EXPECT_EQ(s.sortie, "");
        EXPECT_EQ(s.erreurs.rfind("ostrevy-cli : ", 0), 0u) << s.erreurs;
    }
}

// What each standard says of a missing number, read back from the receiver's own JSON Lines.
TEST(CliCarnet, AbsencesDeChaqueNorme) {
    const std::pair<const char*, const char*> cas[] = {
        {"etsi --absence-numero O", "numéro indisponible"},
        {"etsi --absence-numero P", "numéro masqué"},
        {"bellcore --trame sdmf --absence-numero O", "numéro indisponible"},
        {"bellcore --absence-numero P", "numéro masqué"},
        {"dtmf --absence-numero O", "numéro indisponible"},
        {"dtmf --absence-numero P", "numéro masqué"},
        {"etsi --numero 0612345678", ""},
    };
    for (const auto& [options, attendu] : cas) {
        auto s = lancer({"/bin/sh", "-c",
                         std::string(CHEMIN_TAVOLIN_CLI) + " --norme " + options + " --format s16 -o - | " +
                             CHEMIN_OSTREVY_CLI + " --recepteur --jsonl --brut s16 -"});
        const auto l = lignes(s.sortie);
        ASSERT_EQ(l.size(), 1u) << options << s.erreurs;
        const auto a = appels::appel_de_json(nlohmann::json::parse(l[0]));
        ASSERT_TRUE(a) << options;
        EXPECT_EQ(appels::absence_numero_affichee(*a), attendu) << options;
    }
}

int port_libre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// No broker on the port: the results are written as ever, the calls not published are told, the status is 1.
TEST(CliMqtt, CourtierAbsentDit) {
    Ligne l;
    const std::string p = std::to_string(port_libre());
    auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--mqtt", "mqtt://127.0.0.1:" + p, l.wav.string()});
    EXPECT_EQ(s.statut, 1);
    EXPECT_NE(s.sortie.find("0698765432"), std::string::npos) << s.sortie;
    EXPECT_EQ(s.erreurs, "ostrevy-cli : MQTT : 3 appel(s) non publiés, le courtier n'a pas répondu\n");
}

TEST(CliMqtt, ChaqueAppelAuCourtier) {
    const std::string courtier = fs::exists("/usr/sbin/mosquitto") ? "/usr/sbin/mosquitto" : "mosquitto";
    Ligne l;
    const int port = port_libre();
    const std::string p = std::to_string(port);
    std::ofstream(l.d.chemin / "m.conf") << "listener " << port
                                         << " 127.0.0.1\nallow_anonymous true\npersistence false\n";
    EnfantInteractif broker({courtier, "-c", (l.d.chemin / "m.conf").string()});
    EnfantInteractif abonne({"/bin/sh", "-c",
                             "for i in $(seq 100); do mosquitto_sub -h 127.0.0.1 -p " + p +
                                 " -t ligne/appels -C 3 -W 30 && exit 0; sleep 0.1; done; exit 1"});
    ::usleep(500000);
    auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--carnet", l.carnet.string(), "--mqtt",
                     "mqtt://127.0.0.1:" + p + "/ligne/appels", l.wav.string()});
    EXPECT_EQ(s.statut, 0) << s.erreurs;
    std::string recu;
    EXPECT_EQ(abonne.attendre(&recu), 0) << abonne.erreurs();
    const auto m = lignes(recu);
    ASSERT_EQ(m.size(), 3u) << recu;
    const auto a = nlohmann::json::parse(m[0]), b = nlohmann::json::parse(m[1]), c = nlohmann::json::parse(m[2]);
    EXPECT_EQ(a["numero_e164"], "+33612345678");
    EXPECT_EQ(a["nom"], "Jean Dupont (mobile)");
    EXPECT_EQ(a["nom_reseau"], "RESEAU1");
    EXPECT_EQ(b["nom"], "MARTIN");
    EXPECT_TRUE(c["numero"].is_null());
    EXPECT_EQ(c["absence_numero"], "secret");
    broker.signaler(SIGTERM);
}

}  // namespace
