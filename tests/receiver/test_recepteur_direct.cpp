// ostrevy-cli --recepteur on live input: bursts told while the input is still open (text and JSON Lines),
// headerless samples from tavolin-cli and sox, the call log under kill -9 and SIGHUP, the hook with hostile
// names, a broker fed through mosquitto_pub, a day-long stream, capture through SDL's disk driver and through
// a PulseAudio server of the test's own.
#include "fichiers_essai.h"
#include "outils_recepteur.h"

#include "recepteur/textes/textes_recepteur.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace essais;

namespace {

namespace t = recepteur::textes;
using Octets = std::string;

// Raw samples from tavolin-cli --norme (s16 at 8000 Hz unless told).
Octets signal_norme(std::vector<std::string> options) {
    std::vector<std::string> a = {CHEMIN_TAVOLIN_CLI, "--norme"};
    a.insert(a.end(), options.begin(), options.end());
    a.insert(a.end(), {"-o", "-"});
    auto s = lancer(a);
    EXPECT_EQ(s.statut, 0) << s.erreurs;
    return s.sortie;
}

Octets burst_etsi(const std::string& numero, const std::string& nom = "DUPONT") {
    return signal_norme({"etsi", "--date", "12251830", "--numero", numero, "--nom", nom});
}

Octets silence_s16(double secondes, int freq = 8000) { return Octets(2 * std::size_t(secondes * freq), '\0'); }

std::string lire(const fs::path& p) {
    const auto o = essais::lire_fichier(p);
    return o ? std::string(o->begin(), o->end()) : std::string();
}

std::string champ(const nlohmann::json& salve, const char* libelle) {
    for (const auto& c : salve["champs"])
        if (c["libelle"] == libelle) return c["valeur"];
    return "";
}

// A pipe fed at real-time pace: each burst is printed while the input is open, before the next is sent.
class Flux : public testing::TestWithParam<const char*> {};

TEST_P(Flux, ChaqueSalveAvantLaFinDeLEntree) {
    const std::string forme = GetParam();
    std::vector<std::string> a = {CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16"};
    if (!forme.empty()) a.push_back(forme);
    a.push_back("-");
    EnfantInteractif cli(a);
    const Octets tranche = silence_s16(0.02);
    std::vector<std::string> vues;
    for (int k = 1; k <= 3; ++k) {
        const std::string numero = "012345678" + std::to_string(k);
        const Octets salve = burst_etsi(numero);
        ASSERT_TRUE(cli.ecrire(salve.data(), salve.size()));
        bool vue = false;
        // Silence at the line's pace until the burst is told (at most 20 s of it).
        for (int n = 0; n < 1000 && !vue; ++n) {
            ASSERT_TRUE(cli.ecrire(tranche.data(), tranche.size()));
            while (auto l = cli.ligne(n % 10 == 0 ? 20 : 0)) {
                vues.push_back(*l);
                if (l->find(numero) != std::string::npos) vue = true;
            }
            if (!vue) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(vue) << "salve " << k << " jamais écrite, entrée ouverte\n" << cli.erreurs();
    }
    std::string reste;
    EXPECT_EQ(cli.attendre(&reste), 0) << cli.erreurs();
    if (forme.empty()) {
        EXPECT_EQ(vues.front(), std::string(t::entree_standard) + " : 8000 Hz, 1 canal");
        EXPECT_EQ(reste.substr(0, std::string(t::entree_standard).size()), t::entree_standard) << reste;
        EXPECT_NE(reste.find(", 3 salve(s)\n"), std::string::npos) << reste;
    } else {
        int n = 0;
        for (const auto& l : vues) {
            auto j = nlohmann::json::parse(l);
            EXPECT_EQ(j["fichier"], "-");
            EXPECT_EQ(j["norme"], "v23");
            EXPECT_TRUE(j["controle_ok"].get<bool>());
            EXPECT_EQ(champ(j, t::p_numero_appelant), "012345678" + std::to_string(++n));
            EXPECT_EQ(j["heure"].get<std::string>().size(), std::string("2026-12-20T17:58:03.120+01:00").size());
        }
        EXPECT_EQ(n, 3);
        EXPECT_EQ(reste, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Recepteur, Flux, testing::Values("", "--jsonl"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param).empty() ? std::string("Texte") : std::string("JsonLignes");
                         });

// Ctrl-C or SIGTERM while the writer still sends: what was heard is told (a burst still open is decided),
// then the summary; the status says which signal.
class Arret : public testing::TestWithParam<int> {};

TEST_P(Arret, SignalApresCeQuiAEteEntendu) {
    EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", "-"});
    const Octets premiere = burst_etsi("0611111111") + silence_s16(0.3);
    ASSERT_TRUE(cli.ecrire(premiere.data(), premiere.size()));
    bool vue = false;
    for (int n = 0; n < 200 && !vue; ++n)
        if (auto l = cli.ligne(50)) vue = l->find("0611111111") != std::string::npos;
    ASSERT_TRUE(vue) << cli.erreurs();
    // The second burst ends with the input's last sample: no silence after it to close it.
    const Octets seconde = burst_etsi("0622222222");
    ASSERT_TRUE(cli.ecrire(seconde.data(), seconde.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cli.signaler(GetParam());
    std::string reste;
    std::optional<std::string> l;
    while ((l = cli.ligne(5000))) reste += *l + "\n";
    EXPECT_EQ(cli.attendre(), 128 + GetParam()) << cli.erreurs();
    EXPECT_NE(reste.find("  02 numéro de l'appelant : 0622222222\n"), std::string::npos) << reste;
    EXPECT_NE(reste.find(std::string(t::entree_standard) + " : "), std::string::npos) << reste;
    EXPECT_NE(reste.find(", 2 salve(s)\n"), std::string::npos) << reste;
}

INSTANTIATE_TEST_SUITE_P(Recepteur, Arret, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& i) { return i.param == SIGINT ? "Sigint" : "Sigterm"; });

// Headerless samples of every encoding, from tavolin-cli (the pipe of the usage) and from sox.
struct Brut {
    std::string nom;
    std::string fabrique;  // shell command writing raw samples on its output; $BON is a WAV file
    std::string options;   // ostrevy-cli's
    int salves;
};

void PrintTo(const Brut& b, std::ostream* o) { *o << b.nom; }

class EntreeBrute : public testing::TestWithParam<Brut> {};

TEST_P(EntreeBrute, DecodeeParTubeEtParFichier) {
    DossierTemporaire d;
    auto bon = d.chemin / "bon.wav";
    ASSERT_EQ(
        commande(std::string(CHEMIN_TAVOLIN_CLI) + " --norme etsi --date 12251830 --numero 0612345678 -o " + q(bon)),
        0);
    std::string c = GetParam().fabrique;
    for (std::size_t p; (p = c.find("$BON")) != std::string::npos;) c.replace(p, 4, q(bon));
    for (std::size_t p; (p = c.find("$TAVOLIN")) != std::string::npos;) c.replace(p, 8, CHEMIN_TAVOLIN_CLI);
    auto brut = d.chemin / "brut.raw";
    ASSERT_EQ(commande(c + " > " + q(brut)), 0) << c;
    for (const std::string& entree : std::vector<std::string>{"- < " + q(brut), q(brut), "-"}) {
        auto s = lancer_cli("--recepteur --json " + GetParam().options + " " + entree,
                            entree == "-" ? "cat " + q(brut) : "");
        EXPECT_EQ(s.statut, 0) << entree << "\n" << s.sortie << s.erreurs;
        auto j = nlohmann::json::parse(s.sortie);
        EXPECT_EQ(j["erreur"], nullptr) << entree;
        ASSERT_EQ(j["salves"].size(), std::size_t(GetParam().salves)) << entree << "\n" << s.sortie;
        for (const auto& b : j["salves"]) {
            EXPECT_TRUE(b["controle_ok"].get<bool>());
            EXPECT_EQ(champ(b, t::p_numero_appelant), "0612345678");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recepteur, EntreeBrute,
    testing::Values(
        Brut{"TavolinU8", "$TAVOLIN --norme etsi --numero 0612345678 --format u8 -o -", "--brut u8", 1},
        Brut{"TavolinS16", "$TAVOLIN --norme etsi --numero 0612345678 --nombre 2 -o -", "--brut s16", 2},
        Brut{"TavolinS24A48000", "$TAVOLIN --norme etsi --numero 0612345678 --format s24 --freq 48000 -o -",
             "--brut s24 --freq 48000", 1},
        Brut{"TavolinF32A16000", "$TAVOLIN --norme bellcore --numero 0612345678 --format f32 --freq 16000 -o -",
             "--brut=f32 --freq=16000", 1},
        Brut{"TavolinAlaw", "$TAVOLIN --norme etsi --numero 0612345678 --format alaw -o -", "--brut alaw", 1},
        Brut{"TavolinUlaw", "$TAVOLIN --norme dtmf --numero 0612345678 --format ulaw -o -", "--brut ulaw", 1},
        Brut{"SoxS8", "sox $BON -t raw -e signed -b 8 -", "--brut s8", 1},
        Brut{"SoxS32A11025", "sox $BON -t raw -e signed -b 32 -r 11025 -", "--brut s32 --freq 11025", 1},
        Brut{"SoxStereo", "sox $BON -t raw -e signed -b 16 -c 2 - remix 1 1", "--brut s16 --canaux 2", 2}),
    [](const testing::TestParamInfo<Brut>& i) { return i.param.nom; });

// Names from the line are outside input: the hook gets them intact, in its environment and on its standard
// input, and nothing of them runs.
TEST(Crochet, NomsHostilesIntactsRienNEstExecute) {
    DossierTemporaire d;
    const auto temoin = fs::path(std::getenv("HOME")) / "temoin";
    std::ofstream(temoin) << "là";
    for (const std::string nom : {"$(touch x); rm -rf ~", "\"; reboot #", "`touch y` & touch z"}) {
        auto brut = d.chemin / "brut.raw";
        std::ofstream(brut, std::ios::binary) << burst_etsi("0612345678", nom) << silence_s16(0.3);
        auto lancer_dans = [&](const std::string& crochet) {
            return lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", "--crochet", crochet, "-"}, [&] {
                if (::chdir(d.chemin.c_str()) != 0) ::_exit(120);
                const int fd = ::open(brut.c_str(), O_RDONLY);
                ::dup2(fd, 0);
            });
        };
        // The hook's standard output goes to the receiver's standard error.
        auto env = lancer_dans("printenv OSTREVY_NOM");
        EXPECT_EQ(env.statut, 0) << env.erreurs;
        EXPECT_EQ(env.erreurs, nom + "\n");
        EXPECT_NE(env.sortie.find("  07 nom de l'appelant : " + nom + "\n"), std::string::npos) << env.sortie;
        auto json = lancer_dans("cat");
        EXPECT_EQ(json.statut, 0);
        auto j = nlohmann::json::parse(json.erreurs);
        EXPECT_EQ(champ(j, t::p_nom_appelant), nom);
        EXPECT_EQ(champ(j, t::p_numero_appelant), "0612345678");
        for (const char* f : {"x", "y", "z"}) EXPECT_FALSE(fs::exists(d.chemin / f)) << nom;
        EXPECT_TRUE(fs::exists(temoin)) << nom;
    }
    auto absent = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", "--crochet", "/nulle/part/crochet", "-"},
                         [&] { ::dup2(::open((d.chemin / "brut.raw").c_str(), O_RDONLY), 0); });
    EXPECT_EQ(absent.statut, 1);
    EXPECT_NE(absent.erreurs.find("ostrevy-cli : crochet /nulle/part/crochet : "), std::string::npos) << absent.erreurs;
}

// The bursts of a log, each line whole; the wall-clock time left out (it differs from run to run).
std::vector<std::string> salves_du_journal(const fs::path& journal) {
    std::vector<std::string> v;
    const std::string texte = lire(journal);
    EXPECT_TRUE(texte.empty() || texte.back() == '\n') << "dernière ligne coupée";
    for (const auto& l : lignes(texte)) {
        auto j = nlohmann::json::parse(l);  // throws on a broken line
        j.erase("heure");
        v.push_back(j.dump());
    }
    return v;
}

// kill -9 at random moments: every line whole, none repeated, each the one the full run wrote there.
TEST(Journal, SurvitAKill9) {
    DossierTemporaire d;
    Octets flux;
    for (int k = 0; k < 12; ++k) flux += burst_etsi("06123456" + std::to_string(10 + k)) + silence_s16(0.4);
    const std::size_t tranche = 1600;  // 0.1 s
    auto recevoir = [&](const fs::path& journal, std::optional<std::size_t> tuer_apres) {
        EnfantInteractif cli(
            {CHEMIN_OSTREVY_CLI, "--recepteur", "--jsonl", "--brut", "s16", "--journal", journal.string(), "-"});
        for (std::size_t p = 0, n = 0; p < flux.size(); p += tranche, ++n) {
            if (tuer_apres && n == *tuer_apres) {
                cli.signaler(SIGKILL);
                return cli.attendre();
            }
            cli.ecrire(flux.data() + p, std::min(tranche, flux.size() - p));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cli.attendre();
    };
    auto complet = d.chemin / "complet.jsonl";
    EXPECT_EQ(recevoir(complet, std::nullopt), 0);
    const auto reference = salves_du_journal(complet);
    ASSERT_EQ(reference.size(), 12u);
    std::mt19937 alea(20261220);
    const std::size_t tranches = flux.size() / tranche;
    int partiels = 0;  // logs cut between their first and their last call
    for (int essai = 0; essai < 8; ++essai) {
        const std::size_t apres = std::uniform_int_distribution<std::size_t>(0, tranches)(alea);
        auto journal = d.chemin / ("tue" + std::to_string(essai) + ".jsonl");
        EXPECT_EQ(recevoir(journal, apres), 128 + SIGKILL);
        // Appended to: a second run adds its lines after the whole lines of the first.
        auto salves = salves_du_journal(journal);
        ASSERT_LE(salves.size(), reference.size());
        for (std::size_t k = 0; k < salves.size(); ++k) EXPECT_EQ(salves[k], reference[k]) << essai << " " << k;
        partiels += !salves.empty() && salves.size() < reference.size();
    }
    EXPECT_GE(partiels, 3);
}

// logrotate moves the log away and sends SIGHUP: the next calls go to a new file of the same name.
TEST(Journal, RouvertSurSighup) {
    DossierTemporaire d;
    auto journal = d.chemin / "appels.jsonl";
    EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", "--journal", journal.string(), "-"});
    auto envoyer = [&](const std::string& numero) {
        const Octets b = burst_etsi(numero) + silence_s16(0.5);
        ASSERT_TRUE(cli.ecrire(b.data(), b.size()));
        for (int n = 0; n < 200; ++n)
            if (auto l = cli.ligne(50); l && l->find(numero) != std::string::npos) return;
        FAIL() << numero << " jamais écrit";
    };
    envoyer("0600000001");
    fs::rename(journal, d.chemin / "appels.jsonl.1");
    cli.signaler(SIGHUP);
    envoyer("0600000002");
    EXPECT_EQ(cli.attendre(), 0) << cli.erreurs();
    auto ancien = lignes(lire(d.chemin / "appels.jsonl.1"));
    auto nouveau = lignes(lire(journal));
    ASSERT_EQ(ancien.size(), 1u);
    ASSERT_EQ(nouveau.size(), 1u);
    EXPECT_EQ(champ(nlohmann::json::parse(ancien[0]), t::p_numero_appelant), "0600000001");
    EXPECT_EQ(champ(nlohmann::json::parse(nouveau[0]), t::p_numero_appelant), "0600000002");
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

// The composition home-automation users ask for: each call to a real broker, one message each.
TEST(Courtier, MosquittoRecoitChaqueAppel) {
    auto broker = trouver_programme("mosquitto");
    if (!broker)
        broker = fs::exists("/usr/sbin/mosquitto") ? std::optional<std::string>("/usr/sbin/mosquitto") : std::nullopt;
    ASSERT_TRUE(broker && trouver_programme("mosquitto_pub") && trouver_programme("mosquitto_sub"))
        << "mosquitto et mosquitto-clients (scripts/dev.sh)";
    DossierTemporaire d;
    const int port = port_libre();
    std::ofstream(d.chemin / "mosquitto.conf") << "listener " << port << " 127.0.0.1\nallow_anonymous true\n"
                                               << "persistence false\n";
    EnfantInteractif courtier({*broker, "-c", (d.chemin / "mosquitto.conf").string()});
    const std::string p = std::to_string(port);
    // The subscriber waits for the broker and for its two messages.
    EnfantInteractif abonne({"/bin/sh", "-c",
                             "for i in $(seq 100); do mosquitto_sub -h 127.0.0.1 -p " + p +
                                 " -t ligne/appels -C 2 -W 30 && exit 0; sleep 0.1; done; exit 1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto brut = d.chemin / "brut.raw";
    std::ofstream(brut, std::ios::binary)
        << burst_etsi("0611111111") << silence_s16(0.5) << burst_etsi("0622222222") << silence_s16(0.5);
    ASSERT_EQ(
        commande("cat " + q(brut) + " | " + CHEMIN_OSTREVY_CLI +
                 " --recepteur --jsonl --brut s16 - | mosquitto_pub -h 127.0.0.1 -p " + p + " -l -t ligne/appels"),
        0);
    std::string recu;
    EXPECT_EQ(abonne.attendre(&recu), 0) << abonne.erreurs();
    auto l = lignes(recu);
    ASSERT_EQ(l.size(), 2u) << recu;
    EXPECT_EQ(champ(nlohmann::json::parse(l[0]), t::p_numero_appelant), "0611111111");
    EXPECT_EQ(champ(nlohmann::json::parse(l[1]), t::p_numero_appelant), "0622222222");
    courtier.signaler(SIGTERM);
}

// A day of line through a pipe, faster than real time: the last burst's offset and clock time are exact.
TEST(JourneeEntiere, DerniereSalveALHeureExacte) {
    const Octets salve = burst_etsi("0699999999");
    EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--jsonl", "--brut", "s16", "-"});
    const Octets heure_muette = silence_s16(3600);
    const std::vector<int> heures = {0, 7, 23};  // a burst at the start of these hours
    for (int h = 0; h < 24; ++h) {
        if (std::find(heures.begin(), heures.end(), h) != heures.end()) {
            ASSERT_TRUE(cli.ecrire(salve.data(), salve.size()));
            ASSERT_TRUE(cli.ecrire(heure_muette.data(), heure_muette.size() - salve.size()));
        } else {
            ASSERT_TRUE(cli.ecrire(heure_muette.data(), heure_muette.size()));
        }
    }
    std::string reste;
    EXPECT_EQ(cli.attendre(&reste), 0) << cli.erreurs();
    auto l = lignes(reste);
    ASSERT_EQ(l.size(), heures.size()) << reste;
    auto premiere = nlohmann::json::parse(l.front()), derniere = nlohmann::json::parse(l.back());
    // The burst starts a few samples into the generated signal, as it does at the start of the day.
    EXPECT_NEAR(derniere["debut_s"].get<double>() - 23 * 3600.0, premiere["debut_s"].get<double>(), 1e-6);
    auto secondes = [](const std::string& iso) {  // hh:mm:ss.mmm of the day, wrapped
        return std::stoi(iso.substr(11, 2)) * 3600 + std::stoi(iso.substr(14, 2)) * 60 + std::stod(iso.substr(17, 6));
    };
    double ecart = secondes(derniere["heure"]) - secondes(premiere["heure"]);
    if (ecart < 0) ecart += 86400;
    EXPECT_NEAR(ecart, 23 * 3600.0, 0.002);
}

// A file too big for the memory left: a French message naming it, the next file still read, status 1.
TEST(Memoire, FichierTropGrandPuisLeSuivant) {
    DossierTemporaire d;
    auto gros = d.chemin / "gros.wav", bon = d.chemin / "bon.wav";
    ecrire_audio(gros, Echantillons(256 * 1920, 0.0f), 192000, 256, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(commande(std::string(CHEMIN_TAVOLIN_CLI) + " --norme etsi --numero 0612345678 -o " + q(bon)), 0);
    auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", gros.string(), bon.string()}, [] {
        // The FSK demodulator works at 8000 Hz whatever the rate: 256 channels need about 110 MB, one about 60.
        rlimit l{90000 * 1024L, 90000 * 1024L};
        ::setrlimit(RLIMIT_AS, &l);
    });
    EXPECT_EQ(s.statut, 1) << s.erreurs;
    EXPECT_EQ(s.erreurs, gros.string() + " : " + t::erreur + t::memoire_insuffisante + "\n");
    EXPECT_NE(s.sortie.find("0612345678"), std::string::npos) << s.sortie;
}

TEST(Usage, AideEtUsageDuRecepteur) {
    auto aide = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--help"});
    EXPECT_EQ(aide.statut, 0);
    for (const char* option : {"--jsonl", "--brut", "--capture", "--entree-son", "--entrees", "--journal", "--crochet"})
        EXPECT_NE(aide.sortie.find(option), std::string::npos) << option;
    EXPECT_EQ(aide.sortie.substr(0, 29), "usage : ostrevy-cli --recepte");
    for (const std::vector<std::string>& a :
         std::vector<std::vector<std::string>>{{"--recepteur", "--rien", "x.wav"},
                                               {"--recepteur"},
                                               {"--recepteur", "--brut", "s12", "-"},
                                               {"--recepteur", "--json", "--jsonl", "-"},
                                               {"--recepteur", "--capture", "x.wav"},
                                               {"--recepteur", "--freq", "1000", "-"},
                                               {"--recepteur", "--crochet"}}) {
        std::vector<std::string> v = {CHEMIN_OSTREVY_CLI};
        v.insert(v.end(), a.begin(), a.end());
        auto s = lancer(v);
        EXPECT_EQ(s.statut, 2) << a.back();
        EXPECT_EQ(s.erreurs.substr(0, 14), "ostrevy-cli : ") << s.erreurs;
        EXPECT_NE(s.erreurs.find("usage : ostrevy-cli --recepteur"), std::string::npos) << s.erreurs;
        EXPECT_EQ(s.sortie, "");
    }
}

// A Bell 202 burst reads its length convention in words that fit both standards.
TEST(Texte, ConventionDeLongueurSansNorme) {
    DossierTemporaire d;
    auto f = d.chemin / "bell.wav";
    ASSERT_EQ(commande(std::string(CHEMIN_TAVOLIN_CLI) + " --norme bellcore --numero 0612345678 -o " + q(f)), 0);
    auto s = lancer_cli("--recepteur " + q(f));
    EXPECT_NE(s.sortie.find("Bell 202 (Telcordia)"), std::string::npos);
    EXPECT_NE(s.sortie.find("  contrôle : correct, longueur comptant les octets qui la suivent\n"), std::string::npos)
        << s.sortie;
    EXPECT_EQ(s.sortie.find("ETSI"), std::string::npos) << s.sortie;
}

// ---- live capture ---------------------------------------------------------------------------------------

// Waits for the burst's number on the receiver's output, then stops it with SIGTERM: the burst came while the
// input was still running, the summary after the stop.
void capture_puis_arret(EnfantInteractif& cli, const std::string& numero) {
    bool vue = false;
    std::vector<std::string> vues;
    for (int n = 0; n < 300 && !vue; ++n)
        if (auto l = cli.ligne(100)) {
            vues.push_back(*l);
            vue = l->find(numero) != std::string::npos;
        }
    std::string lu;
    for (const auto& l : vues) lu += l + "\n";
    ASSERT_TRUE(vue) << lu << cli.erreurs();
    cli.signaler(SIGTERM);
    std::string reste;
    EXPECT_EQ(cli.attendre(&reste), 0) << cli.erreurs();
    EXPECT_NE(reste.find(" salve(s)\n"), std::string::npos) << reste;
}

TEST(Capture, PiloteDisqueDeSdl) {
    DossierTemporaire d;
    auto entree = d.chemin / "entree.raw";
    ASSERT_EQ(
        commande("{ " + std::string(CHEMIN_TAVOLIN_CLI) +
                 " --norme etsi --numero 0655555555 --format f32 -o -; head -c 64000 /dev/zero; } > " + q(entree)),
        0);
    EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--capture", "--freq", "8000"},
                         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=" + entree.string(), "SDL_AUDIO_CHANNELS=1",
                          "SDL_DISKAUDIOFILE=/dev/null"});
    capture_puis_arret(cli, "0655555555");
}

// SDL's dummy driver offers one capture device: it is listed, one name a line.
TEST(Capture, ListeDesEntrees) {
    auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--entrees"}, [] { ::setenv("SDL_AUDIODRIVER", "dummy", 1); });
    EXPECT_EQ(s.statut, 0) << s.erreurs;
    auto l = lignes(s.sortie);
    ASSERT_EQ(l.size(), 1u) << s.sortie;
    EXPECT_FALSE(l[0].empty());
}

// Through a real sound server: a burst played into a null sink is read from its monitor; the server stopped,
// the receiver says so and waits; started again, the next burst is read.
TEST(Capture, ServeurPulseAudio) {
    ASSERT_TRUE(trouver_programme("pulseaudio") && trouver_programme("paplay") && trouver_programme("pactl"))
        << "pulseaudio et pulseaudio-utils (scripts/dev.sh)";
    DossierTemporaire d;
    const std::string env = "XDG_RUNTIME_DIR=" + q(d.chemin) + " HOME=" + q(d.chemin) + " ";
    auto demarrer = [&] {
        return commande(env +
                        "pulseaudio --daemonize=yes --exit-idle-time=-1 -n --disallow-exit "
                        "--load='module-null-sink sink_name=ligne' --load=module-native-protocol-unix "
                        ">/dev/null 2>&1 && " +
                        env + "pactl set-default-source ligne.monitor");
    };
    ASSERT_EQ(demarrer(), 0);
    struct Arret {
        std::string env;
        ~Arret() { commande(env + "pulseaudio --kill >/dev/null 2>&1"); }
    } arret{env};
    auto salve = d.chemin / "salve.wav";
    ASSERT_EQ(
        commande(std::string(CHEMIN_TAVOLIN_CLI) + " --norme etsi --numero 0677777777 --freq 48000 -o " + q(salve)), 0);
    EnfantInteractif cli(
        {CHEMIN_OSTREVY_CLI, "--recepteur", "--jsonl", "--capture"},
        {"SDL_AUDIODRIVER=pulseaudio", "XDG_RUNTIME_DIR=" + d.chemin.string(), "HOME=" + d.chemin.string()});
    auto entendre = [&] {
        // The receiver tells nothing of its input's opening in JSON Lines; give it a moment, then play.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(commande(env + "paplay -d ligne " + q(salve)), 0);
        for (int n = 0; n < 100; ++n)
            if (auto l = cli.ligne(100); l && l->find("0677777777") != std::string::npos) {
                auto j = nlohmann::json::parse(*l);
                EXPECT_EQ(j["fichier"], "entrée son");
                return true;
            }
        return false;
    };
    ASSERT_TRUE(entendre()) << cli.erreurs();
    ASSERT_EQ(commande(env + "pulseaudio --kill"), 0);
    bool perdue = false;
    for (int n = 0; n < 100 && !perdue; ++n, std::this_thread::sleep_for(std::chrono::milliseconds(100)))
        perdue =
            cli.erreurs().find("ostrevy-cli : entrée son perdue, nouvel essai chaque seconde\n") != std::string::npos;
    ASSERT_TRUE(perdue) << cli.erreurs();
    ASSERT_EQ(demarrer(), 0);
    ASSERT_TRUE(entendre()) << cli.erreurs();
    cli.signaler(SIGINT);
    EXPECT_EQ(cli.attendre(), 0) << cli.erreurs();
}

}  // namespace
