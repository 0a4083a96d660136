// MQTT through a real mosquitto broker started by the test on a free loopback port: the discovery message
// (retained) and each call received by mosquitto_sub; the publisher started before the broker, the broker
// stopped and started again while calls arrive: every call comes.
#include "analyser/appels/mqtt.h"

#include "dossier_temporaire.h"
#include "processus.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace appels;
using namespace std::chrono_literals;

namespace {

TEST(AdresseMqtt, TableDesFormes) {
    auto a = lire_adresse_mqtt("mqtt://maison.local:1884/ligne/appels");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->hote, "maison.local");
    EXPECT_EQ(a->port, 1884);
    EXPECT_EQ(a->sujet, "ligne/appels");
    a = lire_adresse_mqtt("mqtt://moi:secret@127.0.0.1");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->utilisateur, "moi");
    EXPECT_EQ(a->mot_de_passe, "secret");
    EXPECT_EQ(a->port, 1883);
    EXPECT_EQ(a->sujet, "ostrevy/appels");
    for (const char* faux :
         {"http://x/y", "mqtt://", "mqtt://h:0", "mqtt://h:99999", "mqtt://h:x", "mqtt://h/a/#", "mqtt://h/+"})
        EXPECT_FALSE(lire_adresse_mqtt(faux)) << faux;
}

TEST(AdresseMqtt, MessageDUnAppelMasque) {
    Appel a;
    a.heure = "2027-01-01T10:00:00.000+01:00";
    a.absence_numero = Absence::secret;
    a.norme = "v23";
    const auto j = message_appel(a, "FR");
    EXPECT_TRUE(j["numero"].is_null());
    EXPECT_EQ(j["absence_numero"], "secret");
    EXPECT_EQ(j["affichage"], "numéro masqué");
    a.numero = "0612345678";
    a.absence_numero = Absence::aucune;
    a.nom_reseau = "DUPONT";
    const auto k = message_appel(a, "FR");
    EXPECT_EQ(k["numero_e164"], "+33612345678");
    EXPECT_EQ(k["affichage"], "06 12 34 56 78");
    EXPECT_EQ(k["nom"], "DUPONT");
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

std::string courtier() {
    if (auto p = essais::trouver_programme("mosquitto")) return *p;
    return std::filesystem::exists("/usr/sbin/mosquitto") ? "/usr/sbin/mosquitto" : "";
}

// The numbers seen in "topic payload" lines, read until all of `attendus` came or 30 s passed.
std::set<std::string> recevoir(essais::EnfantInteractif& abonne, const std::string& sujet,
                               const std::set<std::string>& attendus, std::set<std::string> vus, bool& decouverte,
                               std::string& tout) {
    for (int n = 0;
         n < 300 && (!std::includes(vus.begin(), vus.end(), attendus.begin(), attendus.end()) || !decouverte); ++n)
        while (auto l = abonne.ligne(100)) {
            tout += *l + "\n";
            const auto espace = l->find(' ');
            if (espace == std::string::npos) continue;
            const auto j = nlohmann::json::parse(l->substr(espace + 1), nullptr, false);
            if (j.is_discarded()) continue;
            if (l->substr(0, espace) == sujet && j.contains("numero")) vus.insert(j["numero"].get<std::string>());
            if (l->rfind("homeassistant/sensor/", 0) == 0) decouverte = j.value("state_topic", "") == sujet;
        }
    return vus;
}

TEST(Courtier, DecouverteEtAppelsMalgreLArretDuCourtier) {
    const std::string mosquitto = courtier();
    ASSERT_FALSE(mosquitto.empty() || !essais::trouver_programme("mosquitto_sub")) << "mosquitto (scripts/dev.sh)";
    essais::DossierTemporaire d;
    const int port = port_libre();
    const std::string p = std::to_string(port), sujet = "essai/appels";
    // Persistence: the subscriber's session and the retained discovery outlive the broker's restart.
    std::ofstream(d.chemin / "mosquitto.conf")
        << "listener " << port << " 127.0.0.1\nallow_anonymous true\n"
        << "persistence true\npersistence_location " << d.chemin.string() << "/\nautosave_interval 1\n";
    // Run as root, the broker becomes the user mosquitto before it writes its database.
    std::filesystem::permissions(d.chemin, std::filesystem::perms::all);
    const std::vector<std::string> lancer_courtier = {mosquitto, "-c", (d.chemin / "mosquitto.conf").string()};

    // Started before the broker: its first connection is refused, it tries again.
    auto adresse = lire_adresse_mqtt("mqtt://127.0.0.1:" + p + "/" + sujet);
    ASSERT_TRUE(adresse);
    PublieurMqtt publieur(*adresse);
    auto appel = [&](int k) {
        Appel a;
        a.heure = "2027-01-01T10:00:00.000+01:00";
        a.numero = "06" + std::to_string(20000000 + k);
        a.norme = "v23";
        a.controle_ok = true;
        publieur.publier(message_appel(a, "FR").dump());
        return a.numero;
    };
    std::set<std::string> attendus;
    attendus.insert(appel(0));

    auto c1 = std::make_unique<essais::EnfantInteractif>(lancer_courtier);
    // A durable subscriber (its own id, QoS 1, no clean session), started again whenever it ends.
    essais::EnfantInteractif abonne({"/bin/sh", "-c",
                                     "while :; do mosquitto_sub -h 127.0.0.1 -p " + p + " -i abonne_" + p +
                                         " -c -q 1 -v -t '" + sujet +
                                         "' -t 'homeassistant/sensor/+/config' 2>/dev/null; sleep 0.2; done"});
    // Until the subscriber's session exists, what is sent may pass it by: a probe says when it is there.
    bool pret = false;
    for (int n = 0; n < 100 && !pret; ++n) {
        essais::lancer({"/usr/bin/mosquitto_pub", "-h", "127.0.0.1", "-p", p, "-t", sujet, "-m", "sonde"});
        while (auto l = abonne.ligne(100)) pret = pret || *l == sujet + " sonde";
    }
    ASSERT_TRUE(pret);
    for (int k = 1; k <= 5; ++k) attendus.insert(appel(k));
    bool decouverte = false;
    std::string tout;
    auto vus = recevoir(abonne, sujet, attendus, {}, decouverte, tout);
    EXPECT_TRUE(decouverte) << tout;
    EXPECT_TRUE(std::includes(vus.begin(), vus.end(), attendus.begin(), attendus.end())) << tout;

    // The broker stops while calls arrive, and comes back.
    for (int k = 6; k <= 8; ++k) {
        attendus.insert(appel(k));
        std::this_thread::sleep_for(30ms);
    }
    c1->signaler(SIGTERM);
    EXPECT_EQ(c1->attendre(), 0);
    c1.reset();
    for (int k = 9; k <= 14; ++k) {
        attendus.insert(appel(k));
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_FALSE(publieur.connecte());
    auto c2 = std::make_unique<essais::EnfantInteractif>(lancer_courtier);
    for (int k = 15; k <= 20; ++k) {
        attendus.insert(appel(k));
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(publieur.vider(60s), 0u);
    decouverte = false;
    vus = recevoir(abonne, sujet, attendus, vus, decouverte, tout);
    for (const auto& n : attendus) EXPECT_TRUE(vus.count(n)) << "appel " << n << " perdu\n" << tout;

    // The discovery message is retained: a new subscriber gets it at once.
    auto retenu = essais::lancer({"/usr/bin/mosquitto_sub", "-h", "127.0.0.1", "-p", p, "-t",
                                  "homeassistant/sensor/+/config", "-C", "1", "-W", "10"});
    EXPECT_EQ(retenu.statut, 0) << retenu.erreurs;
    const auto j = nlohmann::json::parse(retenu.sortie, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << retenu.sortie;
    EXPECT_EQ(j["state_topic"], sujet);
    EXPECT_EQ(j["json_attributes_topic"], sujet);
    abonne.signaler(SIGKILL);
    c2->signaler(SIGTERM);
}

}  // namespace
