// ostrevy-cli --recepteur under the faults of weeks on a line: hooks that hang or fail, a reader of the output
// that stalls, a log whose path changes under it, closed standard descriptors, misplaced options.
#include "fichiers_essai.h"
#include "outils_recepteur.h"

#include "analyser/textes_ostrevy.h"
#include "platform/textes.h"
#include "recepteur/textes/textes_recepteur.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace essais;

namespace {

namespace t = recepteur::textes;
namespace tc = ostrevy::textes_cli_recepteur;
namespace tx = plateforme::textes;
using Octets = std::string;

Octets burst_etsi(const std::string& numero, const std::vector<std::string>& autres = {"--nom", "DUPONT"}) {
    std::vector<std::string> a = {CHEMIN_TAVOLIN_CLI, "--norme", "etsi", "--numero", numero};
    a.insert(a.end(), autres.begin(), autres.end());
    a.insert(a.end(), {"-o", "-"});
    auto s = lancer(a);
    EXPECT_EQ(s.statut, 0) << s.erreurs;
    return s.sortie;
}

Octets silence_s16(double secondes) { return Octets(2 * std::size_t(secondes * 8000), '\0'); }

// n calls "06000000NN", 0.4 s apart, as raw samples in a file.
fs::path appels(const fs::path& d, int n) {
    Octets flux;
    for (int k = 1; k <= n; ++k) {
        char numero[32];
        std::snprintf(numero, sizeof numero, "06000000%02d", k);
        flux += burst_etsi(numero) + silence_s16(0.4);
    }
    const auto p = d / ("appels" + std::to_string(n) + ".raw");
    std::ofstream(p, std::ios::binary) << flux;
    return p;
}

std::string lire(const fs::path& p) {
    const auto o = lire_fichier(p);
    return o ? std::string(o->begin(), o->end()) : std::string();
}

fs::path script(const fs::path& d, const std::string& nom, const std::string& corps) {
    const auto p = d / nom;
    std::ofstream(p) << "#!/bin/sh\n" << corps << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
}

// The children of a process (of all its threads), from /proc.
std::vector<std::string> enfants(pid_t pid) {
    std::vector<std::string> v;
    for (const auto& tache : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream in(tache.path() / "children");
        for (std::string p; in >> p;) v.push_back(p);
    }
    return v;
}

std::size_t occurrences(const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    for (std::size_t p = 0; (p = texte.find(motif, p)) != std::string::npos; p += motif.size()) ++n;
    return n;
}

// ---- hooks ----------------------------------------------------------------------------------------------

// A hook that never ends, 12 calls read at full speed: no more than 4 hooks at once, and SIGINT or SIGTERM
// ends the receiver at once, saying what was left.
class CrochetBloque : public testing::TestWithParam<int> {};

TEST_P(CrochetBloque, QuatreAuPlusEtArretImmediat) {
    DossierTemporaire d;
    const auto flux = appels(d.chemin, 12);
    EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", "--crochet", "sleep 1000", "-"});
    const Octets o = lire(flux);
    ASSERT_TRUE(cli.ecrire(o.data(), o.size()));
    int vues = 0;
    for (int n = 0; n < 200 && vues < 12; ++n)
        if (auto l = cli.ligne(50); l && l->find("numéro de l'appelant") != std::string::npos) ++vues;
    ASSERT_EQ(vues, 12) << cli.erreurs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(enfants(cli.pid()).size(), 4u);
    cli.signaler(GetParam());
    const auto statut = cli.attendre_pendant(5000);
    ASSERT_TRUE(statut.has_value()) << "toujours en vie après le signal\n" << cli.erreurs();
    EXPECT_EQ(*statut, 128 + GetParam());
    EXPECT_NE(cli.erreurs().find(std::string(tc::arret_crochets) + "4" + tc::en_cours_arretes + "8" +
                                 tc::en_attente_non_lances + "\n"),
              std::string::npos)
        << cli.erreurs();
}

INSTANTIATE_TEST_SUITE_P(Recepteur, CrochetBloque, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& i) { return i.param == SIGINT ? "Sigint" : "Sigterm"; });

struct CasCrochet {
    const char* nom;
    int appels;
    std::string corps;  // the hook, a shell script
    int statut;
    std::vector<std::string> messages;  // on standard error, after "ostrevy-cli : crochet PATH : salve de "
};

void PrintTo(const CasCrochet& c, std::ostream* o) { *o << c.nom; }

class EchecDeCrochet : public testing::TestWithParam<CasCrochet> {};

// Each failure said on standard error with its call and its cause; the status 1 whenever one failed.
TEST_P(EchecDeCrochet, DitEtCompte) {
    DossierTemporaire d;
    const auto flux = appels(d.chemin, GetParam().appels);
    const auto crochet = script(d.chemin, "crochet", GetParam().corps);
    auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", "--crochet", crochet.string(), flux.string()});
    EXPECT_EQ(s.statut, GetParam().statut) << s.erreurs;
    const std::string debut = std::string("ostrevy-cli : ") + tc::crochet + crochet.string() + " : " + tc::salve_de;
    EXPECT_EQ(occurrences(s.erreurs, debut), GetParam().messages.size()) << s.erreurs;
    for (const auto& m : GetParam().messages) EXPECT_NE(s.erreurs.find(m + "\n"), std::string::npos) << m << "\n" << s.erreurs;
    EXPECT_NE(s.sortie.find("0600000001"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Recepteur, EchecDeCrochet,
    testing::Values(CasCrochet{"TousReussis", 3, "exit 0", 0, {}},
                    CasCrochet{"UnSurCinq", 5, "[ \"$OSTREVY_NUMERO\" = 0600000004 ] && exit 3; exit 0", 1,
                               {std::string(" s) : ") + tc::code_de_retour + "3"}},
                    CasCrochet{"FauxSurUnAppel", 1, "exit 1", 1, {std::string(tc::code_de_retour) + "1"}},
                    CasCrochet{"TueParUnSignal", 2, "[ \"$OSTREVY_NUMERO\" = 0600000002 ] && kill -9 $$; exit 0", 1,
                               {std::string(tc::arrete_par_signal) + "9 (SIGKILL)"}}),
    [](const testing::TestParamInfo<CasCrochet>& i) { return std::string(i.param.nom); });

// The receiver's own environment: an OSTREVY_* variable set when it starts never reaches the hook.
TEST(Crochet, VariablesOstrevyHeriteesEffacees) {
    DossierTemporaire d;
    std::ofstream(d.chemin / "sans_nom.raw", std::ios::binary) << burst_etsi("0612345678", {}) << silence_s16(0.4);
    const auto crochet = script(d.chemin, "crochet", "echo \"nom=${OSTREVY_NOM-absent} chiffres=${OSTREVY_CHIFFRES-absent} "
                                                     "numero=$OSTREVY_NUMERO autre=$AUTRE\"");
    auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", "--crochet", crochet.string(),
                     (d.chemin / "sans_nom.raw").string()},
                    [] {
                        ::setenv("OSTREVY_NOM", "FAUX NOM", 1);
                        ::setenv("OSTREVY_CHIFFRES", "666", 1);
                        ::setenv("AUTRE", "garde", 1);
                    });
    EXPECT_EQ(s.statut, 0) << s.erreurs;
    EXPECT_EQ(s.erreurs, "nom=absent chiffres=absent numero=0612345678 autre=garde\n");
}

// ---- output and the log -----------------------------------------------------------------------------------

// Every line of a log parses and none holds two calls.
std::vector<nlohmann::json> lignes_json(const std::string& texte) {
    std::vector<nlohmann::json> v;
    for (const auto& l : lignes(texte)) {
        try {
            v.push_back(nlohmann::json::parse(l));
        } catch (const std::exception&) {
            ADD_FAILURE() << "ligne qui n'est pas du JSON : " << l;
        }
        EXPECT_EQ(occurrences(l, "{\"fichier\""), 1u) << l;
    }
    return v;
}

// Standard output or error closed when the receiver starts: the log takes neither's place.
class DescripteurFerme : public testing::TestWithParam<int> {};

TEST_P(DescripteurFerme, LeJournalNeRecoitQueDesAppels) {
    DossierTemporaire d;
    const auto flux = appels(d.chemin, 2);
    const auto journal = d.chemin / "appels.jsonl";
    const int fd = GetParam();
    auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--journal", journal.string(), "--crochet", "echo bonjour",
                     "--brut", "s16", flux.string(), "absent.raw"},
                    [fd] { ::close(fd); });
    EXPECT_EQ(s.statut, 1);  // absent.raw, or the closed output
    const auto l = lignes_json(lire(journal));
    EXPECT_EQ(l.size(), 2u) << lire(journal);
    // A write to the output closed at start still fails as such.
    if (fd == 1) {
        EXPECT_NE(s.erreurs.find(tx::descripteur_ferme), std::string::npos) << s.erreurs;
    }
}

INSTANTIATE_TEST_SUITE_P(Recepteur, DescripteurFerme, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& i) {
                             return i.param == 1 ? std::string("SortieStandard") : std::string("SortieErreur");
                         });

struct Remplacement {
    const char* nom;
    void (*faire)(const fs::path& chemin);  // what the log's path becomes after the rotation
    std::string raison;
};

void PrintTo(const Remplacement& r, std::ostream* o) { *o << r.nom; }

class RouvertureRefusee : public testing::TestWithParam<Remplacement> {};

// The path becomes something else than a regular file before SIGHUP: the reason said, the decoding goes on,
// the call goes to the old file (said so); the path freed, the next call goes to a new file.
TEST_P(RouvertureRefusee, AncienFichierGardeEtDit) {
    DossierTemporaire d;
    const auto journal = d.chemin / "appels.jsonl", ancien = d.chemin / "appels.jsonl.1";
    EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", "--journal", journal.string(), "-"});
    auto envoyer = [&](const std::string& numero) {
        const Octets b = burst_etsi(numero) + silence_s16(0.5);
        if (!cli.ecrire(b.data(), b.size())) return false;
        for (int n = 0; n < 100; ++n)
            if (auto l = cli.ligne(50); l && l->find(numero) != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(envoyer("0600000001"));
    fs::rename(journal, ancien);
    GetParam().faire(journal);
    cli.signaler(SIGHUP);
    ASSERT_TRUE(envoyer("0600000002")) << "décodage arrêté\n" << cli.erreurs();
    EXPECT_NE(cli.erreurs().find(std::string("ostrevy-cli : ") + tc::journal + journal.string() + " : " +
                                 GetParam().raison + tc::ancien_garde + "\n"),
              std::string::npos)
        << cli.erreurs();
    fs::remove(journal);
    ASSERT_TRUE(envoyer("0600000003"));
    const auto statut = cli.attendre_pendant(10000);
    EXPECT_EQ(statut, std::optional<int>(0)) << cli.erreurs();
    EXPECT_NE(cli.erreurs().find(tc::journal_rouvert), std::string::npos) << cli.erreurs();
    const auto a = lignes_json(lire(ancien)), n = lignes_json(lire(journal));
    ASSERT_EQ(a.size(), 2u) << lire(ancien);
    ASSERT_EQ(n.size(), 1u) << lire(journal);
    EXPECT_NE(a[1].dump().find("0600000002"), std::string::npos);
    EXPECT_NE(n[0].dump().find("0600000003"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Recepteur, RouvertureRefusee,
    testing::Values(Remplacement{"Fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, tx::journal_special},
                    Remplacement{"Dossier", [](const fs::path& p) { fs::create_directory(p); }, tx::journal_dossier},
                    Remplacement{"LienSymbolique",
                                 [](const fs::path& p) {
                                     std::ofstream(p.string() + ".ailleurs");
                                     fs::create_symlink(p.string() + ".ailleurs", p);
                                 },
                                 tx::journal_lien}),
    [](const testing::TestParamInfo<Remplacement>& i) { return std::string(i.param.nom); });

TEST(Journal, DossierAbsentDit) {
    auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--journal", "/nulle/part/appels.jsonl", "-"});
    EXPECT_EQ(s.statut, 1);
    EXPECT_EQ(s.erreurs, std::string("ostrevy-cli : ") + tc::journal + "/nulle/part/appels.jsonl : " +
                             tx::dossier_introuvable + "/nulle/part\n");
}

// Capture into an output whose reader has stopped: the log and the hook still get each call as it comes, and
// SIGTERM still ends the receiver.
TEST(Capture, SortieBloqueeJournalEtCrochetServis) {
    DossierTemporaire d;
    const auto entree = d.chemin / "entree.raw", journal = d.chemin / "appels.jsonl", vus = d.chemin / "vus";
    ASSERT_EQ(commande("{ for n in 1 2 3; do " + std::string(CHEMIN_TAVOLIN_CLI) +
                       " --norme etsi --numero 060000000$n --format f32 -o -; head -c 16000 /dev/zero; done; } > " +
                       q(entree)),
              0);
    const auto crochet = script(d.chemin, "crochet", "echo $OSTREVY_NUMERO >> " + q(vus));
    // The output: a FIFO filled up, held open here and never read.
    const auto sortie = d.chemin / "sortie";
    ASSERT_EQ(::mkfifo(sortie.c_str(), 0600), 0);
    const int fifo = ::open(sortie.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    const std::string plein(4096, 'x');
    while (::write(fifo, plein.data(), plein.size()) > 0) {
    }
    EnfantInteractif cli({"/bin/sh", "-c", "exec \"$0\" \"$@\" > " + q(sortie), CHEMIN_OSTREVY_CLI, "--recepteur",
                          "--jsonl", "--capture", "--freq", "8000", "--journal", journal.string(), "--crochet",
                          crochet.string()},
                         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=" + entree.string(), "SDL_AUDIO_CHANNELS=1",
                          "SDL_DISKAUDIOFILE=/dev/null"});
    std::size_t n = 0;
    for (int k = 0; k < 300 && n < 3; ++k, std::this_thread::sleep_for(std::chrono::milliseconds(100)))
        n = lignes(lire(journal)).size();
    EXPECT_EQ(n, 3u) << cli.erreurs();
    for (int k = 0; k < 50 && lignes(lire(vus)).size() < 3; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(lignes(lire(vus)), (std::vector<std::string>{"0600000001", "0600000002", "0600000003"}));
    cli.signaler(SIGTERM);
    const auto statut = cli.attendre_pendant(5000);
    ::close(fifo);
    ASSERT_TRUE(statut.has_value()) << cli.erreurs();
    EXPECT_EQ(*statut, 0) << cli.erreurs();
    EXPECT_NE(cli.erreurs().find(tx::textes_abandonnes), std::string::npos) << cli.erreurs();
}

// ---- hostile inputs ------------------------------------------------------------------------------------------

// Every input kept from fuzzing, through the command line: standard output holds nothing but the program's
// own JSON, whatever libsndfile does with the C library's (its MIDI SDS reader prints there).
TEST(EntreesHostiles, SortieJsonToujoursLisible) {
    int fichiers = 0;
    for (const auto& e : fs::directory_iterator(DOSSIER_REGRESSIONS_RECEPTEUR)) {
        if (e.path().extension() != ".bin") continue;
        ++fichiers;
        for (const char* forme : {"--json", "--jsonl"}) {
            auto s = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", forme, e.path().string()});
            for (const auto& l : lignes(s.sortie))
                EXPECT_TRUE(nlohmann::json::accept(l)) << e.path() << " " << forme << "\n" << l.substr(0, 200);
            if (std::string(forme) == "--json") {
                EXPECT_EQ(lignes(s.sortie).size(), 1u) << e.path();
            }
        }
    }
    EXPECT_GT(fichiers, 0);
}

// A FIFO named by path whose writer stalls after a burst: SIGINT or SIGTERM ends the reading at once, as
// through standard input; what was decided is told.
class FifoBloquee : public testing::TestWithParam<int> {};

TEST_P(FifoBloquee, ArretImmediat) {
    DossierTemporaire d;
    const auto fifo = d.chemin / "ligne";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", fifo.string()});
    const int ecrivain = ::open(fifo.c_str(), O_WRONLY);  // waits for the receiver's open
    ASSERT_GE(ecrivain, 0);
    const Octets b = burst_etsi("0612345678") + silence_s16(0.5);
    ASSERT_EQ(::write(ecrivain, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    bool vue = false;
    for (int n = 0; n < 100 && !vue; ++n)
        if (auto l = cli.ligne(50)) vue = l->find("0612345678") != std::string::npos;
    ASSERT_TRUE(vue) << cli.erreurs();
    cli.signaler(GetParam());  // the writer stays open and silent
    std::string reste;
    const auto statut = cli.attendre_pendant(5000, &reste);
    ::close(ecrivain);
    ASSERT_TRUE(statut.has_value()) << "toujours en lecture après le signal";
    EXPECT_EQ(*statut, 128 + GetParam());
    EXPECT_NE(reste.find(", 1 salve(s)\n"), std::string::npos) << reste;
}

// The signal comes while the open still waits for a writer: a French reason, no system text in English.
TEST_P(FifoBloquee, ArretAvantLEcrivainEnFrancais) {
    DossierTemporaire d;
    const auto fifo = d.chemin / "ligne";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", fifo.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cli.signaler(GetParam());
    const auto statut = cli.attendre_pendant(5000);
    ASSERT_TRUE(statut.has_value());
    EXPECT_EQ(*statut, 128 + GetParam());
    EXPECT_EQ(cli.erreurs(), fifo.string() + " : " + t::erreur + t::ouverture_interrompue + "\n");
}

INSTANTIATE_TEST_SUITE_P(Recepteur, FifoBloquee, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& i) { return i.param == SIGINT ? "Sigint" : "Sigterm"; });

// A live stream whose writer stalls for 4 s between two calls: the second call's time is the wall clock it
// came at (its offset into the input kept beside it), and the stall is told in the output.
class Interruption : public testing::TestWithParam<const char*> {};

TEST_P(Interruption, HeureDeLHorlogeEtInterruptionDite) {
    const bool jsonl = std::string(GetParam()) == "--jsonl";
    std::vector<std::string> a = {CHEMIN_OSTREVY_CLI, "--recepteur", "--brut", "s16", "-"};
    if (jsonl) a.insert(a.begin() + 2, "--jsonl");
    EnfantInteractif cli(a);
    std::vector<std::string> vues;
    std::size_t envoyes = 0;  // bytes before the second call
    auto envoyer = [&](const std::string& numero) {
        const Octets b = burst_etsi(numero) + silence_s16(0.5);
        if (!cli.ecrire(b.data(), b.size())) return false;
        if (envoyes == 0) envoyes = b.size();
        for (int n = 0; n < 100; ++n)
            if (auto l = cli.ligne(50)) {
                vues.push_back(*l);
                if (l->find(numero) != std::string::npos) return true;
            }
        return false;
    };
    ASSERT_TRUE(envoyer("0600000001"));
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ASSERT_TRUE(envoyer("0600000002"));
    std::string reste;
    EXPECT_EQ(cli.attendre(&reste), 0) << cli.erreurs();
    auto secondes = [](const std::string& iso) {  // hh:mm:ss.mmm of the day
        return std::stoi(iso.substr(11, 2)) * 3600 + std::stoi(iso.substr(14, 2)) * 60 + std::stod(iso.substr(17, 6));
    };
    if (jsonl) {
        std::vector<nlohmann::json> appels, interruptions;
        for (const auto& l : vues) {
            auto j = nlohmann::json::parse(l);
            (j.contains("interruption") ? interruptions : appels).push_back(j);
        }
        ASSERT_EQ(appels.size(), 2u);
        ASSERT_EQ(interruptions.size(), 1u) << vues.size();
        EXPECT_GT(interruptions[0]["interruption"]["retard_s"].get<double>(), 2.0);
        const double avant_s = double(envoyes) / 16000;
        EXPECT_NEAR(interruptions[0]["interruption"]["debut_s"].get<double>(), avant_s, 0.2);
        // The offsets follow the samples; the times, the clock.
        EXPECT_NEAR(appels[1]["debut_s"].get<double>() - appels[0]["debut_s"].get<double>(), avant_s, 0.01);
        double ecart = secondes(appels[1]["heure"]) - secondes(appels[0]["heure"]);
        if (ecart < 0) ecart += 86400;
        EXPECT_GT(ecart, 3.5);
        EXPECT_LT(ecart, 6.0);
    } else {
        std::string texte;
        for (const auto& l : vues) texte += l + "\n";
        EXPECT_NE(texte.find(std::string(t::entree_standard) + t::interruption), std::string::npos) << texte;
        EXPECT_LT(texte.find(t::interruption), texte.find("0600000002")) << texte;
    }
}

INSTANTIATE_TEST_SUITE_P(Recepteur, Interruption, testing::Values("", "--jsonl"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param).empty() ? std::string("Texte") : std::string("JsonLignes");
                         });

// ---- usage ---------------------------------------------------------------------------------------------

// --freq and --canaux belong to headerless samples (--freq to a capture too): refused elsewhere.
TEST(Usage, FreqEtCanauxSansBrutRefuses) {
    struct Cas {
        std::vector<std::string> arguments;
        const char* message;
    };
    for (const auto& c : std::vector<Cas>{{{"--freq", "16000", "x.wav"}, tc::freq_sans_brut},
                                          {{"--canaux", "2", "x.wav"}, tc::canaux_sans_brut},
                                          {{"--capture", "--canaux", "2"}, tc::canaux_sans_brut},
                                          {{"--json", "--freq=8000", "-"}, tc::freq_sans_brut}}) {
        std::vector<std::string> a = {CHEMIN_OSTREVY_CLI, "--recepteur"};
        a.insert(a.end(), c.arguments.begin(), c.arguments.end());
        auto s = lancer(a, [] { ::alarm(20); });  // a capture taken up would never end
        EXPECT_EQ(s.statut, 2) << c.arguments[0];
        EXPECT_EQ(s.erreurs.substr(0, s.erreurs.find('\n') + 1), std::string("ostrevy-cli : ") + c.message + "\n")
            << s.erreurs;
        EXPECT_EQ(s.sortie, "");
    }
}

}  // namespace
