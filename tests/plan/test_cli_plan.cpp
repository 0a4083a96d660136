// tavolin-cli --plan run as a program, with the project's own receiver as the device under test: the ETSI,
// Bellcore and BT plans made from their limits, written one file per trial and heard by ostrevy-cli through the
// command way; a run killed in the middle and resumed (no trial lost, none twice); a simulated voice modem on a
// pseudo-terminal that hears the sound output and prints the modem lines, one digit wrong on purpose; the
// usage refusals.
#include "dossier_temporaire.h"
#include "fichiers_essai.h"
#include "processus.h"

#include "generator/plan/journal_plan.h"
#include "generator/plan/lecture_appareil.h"
#include "generator/plan/plan_essai.h"
#include "recepteur/noyau/recepteur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <pty.h>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace essais;

namespace {

const std::string cli = CHEMIN_TAVOLIN_CLI;
const std::string ostrevy = CHEMIN_OSTREVY_CLI;

std::string lire_texte(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void ecrire_texte(const fs::path& p, const std::string& t) { std::ofstream(p, std::ios::binary) << t; }

std::vector<plan::Envoi> envois_du_journal(const fs::path& chemin) {
    std::vector<plan::Envoi> r;
    std::ifstream f(chemin);
    for (std::string l; std::getline(f, l);)
        if (auto e = plan::depuis_json(l)) r.push_back(*e);
    return r;
}

// The cases of a bilan CSV: step → verdict; the last line's verdict under "".
std::map<std::string, std::string> verdicts(const fs::path& bilan) {
    std::map<std::string, std::string> r;
    std::ifstream f(bilan);
    std::string l;
    std::getline(f, l);
    while (std::getline(f, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        const auto v = l.substr(l.rfind(',') + 1);
        const auto groupe = l.substr(0, l.find(','));
        const auto reste = l.substr(l.find(',') + 1);
        const auto etape = reste.substr(0, reste.find(','));
        r[etape.empty() ? "groupe " + groupe : etape] = v;
    }
    return r;
}

const std::string commande_recepteur = ostrevy + " --recepteur --jsonl \"$TAVOLIN_FICHIER\"";

class PlanDesNormes : public testing::TestWithParam<const char*> {};

// The plan made from the standard's limits, each trial in its own file, the receiver's decoding of each file
// as the device's answer: every case inside the limits passes; the step under the refusal level is judged by
// what it must do, nothing shown.
TEST_P(PlanDesNormes, LeRecepteurDuProjetPasseLesCasDansLesLimites) {
    DossierTemporaire d;
    const auto plan = d.chemin / "plan.txt";
    ASSERT_EQ(lancer({cli, "--plan-type", GetParam(), "-o", plan.string()}).statut, 0);
    const auto r = lancer({cli, "--plan", plan.string(), "-o", (d.chemin / "essais").string(), "--journal",
                           (d.chemin / "j.jsonl").string(), "--reponse-commande", commande_recepteur, "--rapport",
                           (d.chemin / "rapport").string()});
    ASSERT_TRUE(r.statut == 0 || r.statut == 1) << r.erreurs;
    const plan::Plan p = plan::lire_plan(lire_texte(plan));
    const auto envois = envois_du_journal(d.chemin / "j.jsonl");
    int prevus = 0;
    for (const auto& e : p.etapes) prevus += e.fois;
    ASSERT_EQ(static_cast<int>(envois.size()), prevus);
    const auto v = verdicts(d.chemin / "rapport-bilan.csv");
    bool tout = true;
    for (std::size_t i = 0; i < p.etapes.size(); ++i) {
        const auto& e = p.etapes[i];
        const std::string verdict = v.at(std::to_string(i + 1));
        if (e.attendu == plan::Attendu::champs) {
            EXPECT_EQ(verdict, "CONFORME") << "ligne " << e.ligne << " : " << e.limite;
        } else {
            // Under the refusal level: passed exactly when no trial showed a field.
            bool vu = false;
            for (const auto& x : envois) vu = vu || (x.etape == static_cast<int>(i + 1) && !x.lecture.champs.vide());
            EXPECT_EQ(verdict, vu ? "NON CONFORME" : "CONFORME") << e.limite;
        }
        tout = tout && verdict == "CONFORME";
    }
    EXPECT_EQ(v.at("groupe "), tout ? "CONFORME" : "NON CONFORME");
    EXPECT_EQ(r.statut, tout ? 0 : 1);
    EXPECT_NE(r.sortie.find(tout ? "Verdict : CONFORME" : "Verdict : NON CONFORME"), std::string::npos);
    // Each trial's file is the signal the log names.
    for (const auto& e : envois) ASSERT_TRUE(fs::exists(e.fichier)) << e.fichier;
    const std::string page = lire_texte(d.chemin / "rapport.html");
    if (p.etapes.size() > 1) {
        EXPECT_NE(page.find("<svg"), std::string::npos);  // a swept parameter's curve
    }
    for (const auto& e : p.etapes) EXPECT_NE(page.find(e.groupe), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Normes, PlanDesNormes, testing::Values("etsi", "bellcore", "bt", "ntt"));

// Stopped in the middle (SIGKILL as a crash, SIGINT as Ctrl-C, which ends the current trial first), then
// resumed from its log: every trial is in the log once.
class PlanReprise : public testing::TestWithParam<int> {};

TEST_P(PlanReprise, UnArretNePerdNiNeDoubleAucunEnvoi) {
    DossierTemporaire d;
    const auto plan = d.chemin / "plan.txt";
    ecrire_texte(plan,
                 "# reprise\n"
                 "--fois 8 --groupe a --norme etsi --date 01021230 --numero 0123456789 --bruit 30\n"
                 "--fois 8 --groupe b --norme bellcore --date 01021230 --numero 5551234567 --niveau-dbm0 -30\n"
                 "--fois 8 --groupe c --attendu rien --norme etsi --date 01021230 --numero 1 --niveau -60 "
                 "--bruit -10\n");
    const auto journal = d.chemin / "j.jsonl";
    const std::string lente = "sleep 0.05; " + commande_recepteur;
    const std::vector<std::string> base = {cli, "--plan", plan.string(), "-o", (d.chemin / "essais").string()};
    {
        auto a = base;
        a.insert(a.end(), {"--journal", journal.string(), "--reponse-commande", lente});
        EnfantInteractif enfant(a);
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (envois_du_journal(journal).size() < 7 && std::chrono::steady_clock::now() < fin)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        enfant.signaler(GetParam());
        std::string reste;
        EXPECT_EQ(enfant.attendre(&reste), GetParam() == SIGKILL ? 128 + SIGKILL : 1);
        if (GetParam() == SIGINT) {
            EXPECT_NE(reste.find("Verdict : "), std::string::npos) << reste;  // the report of what was sent
        }
    }
    const auto avant = envois_du_journal(journal);
    ASSERT_GE(avant.size(), 7u);
    ASSERT_LT(avant.size(), 24u) << "le plan a fini avant l'arrêt";
    auto a = base;
    a.insert(a.end(), {"--reprendre", journal.string(), "--reponse-commande", commande_recepteur, "--rapport",
                       (d.chemin / "r").string()});
    const auto r = lancer(a);
    EXPECT_EQ(r.statut, 1) << r.erreurs;  // 8 trials of a case: the rule asks for 10
    const auto apres = envois_du_journal(journal);
    std::map<std::pair<int, int>, int> vus;
    for (const auto& e : apres) ++vus[{e.etape, e.essai}];
    EXPECT_EQ(apres.size(), 24u);
    for (int etape = 1; etape <= 3; ++etape)
        for (int essai = 1; essai <= 8; ++essai) EXPECT_EQ((vus[{etape, essai}]), 1) << etape << "/" << essai;
    // The trials sent before the kill kept their place; every trial was read and passed.
    for (std::size_t i = 0; i < avant.size(); ++i) EXPECT_EQ(apres[i].heure, avant[i].heure);
    for (const auto& e : apres) EXPECT_EQ(e.reussi, true) << e.etape << "/" << e.essai << " " << e.lecture.ecarts;
    // A resumed log that is complete sends nothing more and still gives its report.
    const auto encore = lancer({cli, "--plan", plan.string(), "--reprendre", journal.string(), "--rapport",
                                (d.chemin / "r2").string()});
    EXPECT_EQ(encore.statut, 1) << encore.erreurs;
    EXPECT_EQ(envois_du_journal(journal).size(), 24u);
    EXPECT_EQ(lire_texte(d.chemin / "r2.csv"), lire_texte(d.chemin / "r.csv"));
}

INSTANTIATE_TEST_SUITE_P(Signaux, PlanReprise, testing::Values(SIGKILL, SIGINT),
                         [](const auto& i) { return i.param == SIGKILL ? std::string("Kill") : std::string("Int"); });

TEST(PlanSon, UneSortieSonInconnueArreteLePlanSansRienConsigner) {
    DossierTemporaire d;
    ecrire_texte(d.chemin / "plan.txt", "--norme etsi --numero 1\n");
    const auto r = lancer({cli, "--plan", (d.chemin / "plan.txt").string(), "--jouer", "--sortie-son",
                           "sortie qui n'existe pas", "--journal", (d.chemin / "j.jsonl").string()});
    EXPECT_EQ(r.statut, 1);
    EXPECT_NE(r.erreurs.find("tavolin-cli : aucune sortie son utilisable"), std::string::npos) << r.erreurs;
    EXPECT_TRUE(lire_texte(d.chemin / "j.jsonl").empty());
}

// A voice modem simulated on a pseudo-terminal: it hears what the sound output plays (SDL's disk driver writes
// it to a file in real time), decodes it with the project's receiver and prints the modem lines; on the third
// burst it prints one digit wrong on purpose. The plan reads the lines from the serial device.
TEST(PlanModem, LesLignesDuModemSontComparéesChampParChamp) {
    DossierTemporaire d;
    const auto plan = d.chemin / "plan.txt";
    ecrire_texte(plan,
                 "--pause 1 --groupe g --norme etsi --date 01021230 --numero 0123456789 --nom 'DUPONT JEAN'\n"
                 "--pause 1 --groupe g --norme bellcore --date 03141559 --numero 5551234567 --nom 'SMITH JOHN'\n"
                 "--pause 1 --groupe g --norme etsi --date 12251830 --numero 0987654321\n"
                 "--pause 1 --groupe g --norme bt --date 12251830 --numero 01632960123 --nom 'BLOGGS JOE'\n"
                 "--pause 1 --groupe g --attendu rien --norme etsi --numero 1 --niveau -60 --bruit -20\n");
    int maitre = -1, esclave = -1;
    char nom[128];
    ASSERT_EQ(::openpty(&maitre, &esclave, nom, nullptr, nullptr), 0);
    const auto son = d.chemin / "son.raw";
    std::atomic<bool> fin{false};
    std::string commandes;  // what the plan wrote to the modem
    std::thread modem([&] {
        int salves = 0;
        recepteur::FluxRecepteur flux(8000, 1, [&](const recepteur::Salve& s) {
            std::string lignes = "\r\nRING\r\n\r\n" + plan::lignes_modem(s);
            if (++salves == 3) lignes[lignes.rfind("1\r\n")] = '2';  // 0987654321 shown as 0987654322
            (void)!::write(maitre, lignes.data(), lignes.size());
        });
        std::ifstream f;
        std::vector<char> octets(4096);
        ::fcntl(maitre, F_SETFL, ::fcntl(maitre, F_GETFL) | O_NONBLOCK);
        while (!fin) {
            // The modem's commands, each answered OK as a modem does.
            char c[256];
            for (ssize_t n; (n = ::read(maitre, c, sizeof c)) > 0;)
                for (ssize_t i = 0; i < n; ++i) {
                    commandes += c[i];
                    if (c[i] == '\r') (void)!::write(maitre, "\r\nOK\r\n", 6);
                }
            if (!f.is_open()) f.open(son, std::ios::binary);
            if (!f.is_open()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            f.read(octets.data(), static_cast<std::streamsize>(octets.size()) & ~std::streamsize{1});
            const auto n = f.gcount();
            f.clear();
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            std::vector<float> x(static_cast<std::size_t>(n) / 2);
            for (std::size_t i = 0; i < x.size(); ++i) {
                std::int16_t v;
                std::memcpy(&v, &octets[2 * i], 2);
                x[i] = v / 32768.0f;
            }
            flux.pousser(x.data(), x.size());
        }
    });
    const auto r = lancer({cli, "--plan", plan.string(), "--jouer", "--journal", (d.chemin / "j.jsonl").string(),
                           "--reponse-serie", nom, "--init-modem", "ATZ AT+VCID=1", "--rapport",
                           (d.chemin / "r").string()},
                          [&] {
                              ::setenv("SDL_AUDIODRIVER", "disk", 1);
                              ::setenv("SDL_DISKAUDIOFILE", son.c_str(), 1);
                          });
    fin = true;
    modem.join();
    ::close(maitre);
    ::close(esclave);
    EXPECT_EQ(r.statut, 1) << r.erreurs;  // one trial of each case, and one failed
    const auto envois = envois_du_journal(d.chemin / "j.jsonl");
    ASSERT_EQ(envois.size(), 5u) << r.sortie << r.erreurs;
    for (const auto& e : envois) {
        EXPECT_EQ(e.reussi, e.etape != 3) << e.etape << " " << e.lecture.lignes << e.lecture.ecarts;
        EXPECT_EQ(e.lecture.vu, e.etape == 3 ? plan::Vu::faux : e.etape == 5 ? plan::Vu::rien : plan::Vu::correct)
            << e.etape;
    }
    EXPECT_EQ(commandes, "ATZ\rAT+VCID=1\r");
    EXPECT_EQ(envois[0].lecture.lignes.find("OK"), std::string::npos) << envois[0].lecture.lignes;
    EXPECT_EQ(envois[2].lecture.ecarts, "NMBR : 0987654321 ≠ 0987654322");
    EXPECT_EQ(envois[0].lecture.sonneries, 1);
    const std::string page = lire_texte(d.chemin / "r.html");
    EXPECT_NE(page.find("NMBR : 0987654321 ≠ 0987654322"), std::string::npos);
    EXPECT_NE(page.find("<tr class=\"echec\"><td>3</td>"), std::string::npos);
}

std::string q(const fs::path& p) {
    std::string r(1, '\'');
    r += p.string();
    r += '\'';
    return r;
}

int shell(const std::string& c) { return lancer({"/bin/sh", "-c", c}).statut; }

// Through a real sound server, as on a bench: tavolin-cli plays each trial into a PulseAudio null sink and
// ostrevy-cli --recepteur --capture listens on its monitor, its JSON Lines read as the device's answers (the
// command's stream). Each case once, so that the run stays short: every trial that expects the fields shows
// them, exactly.
class PlanPulseAudio : public testing::TestWithParam<const char*> {};

TEST_P(PlanPulseAudio, LeRecepteurEcouteLaSortieSon) {
    ASSERT_TRUE(trouver_programme("pulseaudio") && trouver_programme("pactl"))
        << "pulseaudio et pulseaudio-utils (scripts/dev.sh)";
    DossierTemporaire d;
    const std::string env = "XDG_RUNTIME_DIR=" + q(d.chemin) + " HOME=" + q(d.chemin) + " ";
    ASSERT_EQ(shell(env +
                    "pulseaudio --daemonize=yes --exit-idle-time=-1 -n --disallow-exit "
                    "--load='module-null-sink sink_name=ligne' --load=module-native-protocol-unix "
                    ">/dev/null 2>&1 && " +
                    env + "pactl set-default-sink ligne && " + env + "pactl set-default-source ligne.monitor"),
              0);
    struct Arret {
        std::string env;
        ~Arret() { shell(env + "pulseaudio --kill >/dev/null 2>&1"); }
    } arret{env};
    const auto plan = d.chemin / "plan.txt";
    ASSERT_EQ(lancer({cli, "--plan-type", GetParam(), "-o", plan.string()}).statut, 0);
    std::string texte = lire_texte(plan);
    for (const char* fois : {"--fois 100 ", "--fois 10 "})
        for (auto i = texte.find(fois); i != std::string::npos; i = texte.find(fois, i))
            texte.replace(i, std::strlen(fois), "--fois 1 ");
    for (auto i = texte.find("--pause 2 "); i != std::string::npos; i = texte.find("--pause 2 ", i))
        texte.replace(i, 10, "--pause 1.5 ");
    ecrire_texte(plan, texte);
    const auto r = lancer({cli, "--plan", plan.string(), "--jouer", "--journal", (d.chemin / "j.jsonl").string(),
                           "--reponse-flux", ostrevy + " --recepteur --capture --jsonl", "--rapport",
                           (d.chemin / "r").string()},
                          [&] {
                              ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
                              // Room for a loaded machine: a glitch of the bench would be read as the
                              // device's failure.
                              ::setenv("PULSE_LATENCY_MSEC", "150", 1);
                              ::setenv("XDG_RUNTIME_DIR", d.chemin.c_str(), 1);
                              ::setenv("HOME", d.chemin.c_str(), 1);
                          });
    EXPECT_EQ(r.statut, 1) << r.erreurs;  // one trial a case: the rule asks for ten
    const plan::Plan p = plan::lire_plan(texte);
    const auto envois = envois_du_journal(d.chemin / "j.jsonl");
    ASSERT_EQ(envois.size(), p.etapes.size()) << r.sortie << r.erreurs;
    for (const auto& e : envois) {
        const auto& etape = p.etapes[e.etape - 1];
        if (etape.attendu == plan::Attendu::champs) {
            EXPECT_EQ(e.lecture.vu, plan::Vu::correct) << etape.limite << " : " << e.lecture.ecarts << e.lecture.lignes;
        } else {
            EXPECT_EQ(e.reussi, e.lecture.champs.vide()) << etape.limite;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Normes, PlanPulseAudio, testing::Values("etsi", "bellcore", "bt"));

struct CasUsage {
    const char* nom;
    std::vector<std::string> arguments;  // "@" stands for the plan file
    const char* texte;
};
void PrintTo(const CasUsage& c, std::ostream* os) { *os << c.nom; }

const CasUsage cas_usage[] = {
    {"SansSortie", {"--plan", "@"}, "--jouer ou -o DOSSIER manquant"},
    {"JouerEtDossier", {"--plan", "@", "--jouer", "-o", "x"}, "--jouer et -o ensemble"},
    {"OptionInconnue", {"--plan", "@", "--vite"}, "option inconnue : --vite"},
    {"DeuxSources", {"--plan", "@", "-o", "x", "--reponse-commande", "a", "--reponse-serie", "b"},
     "une seule source de réponses"},
    {"InitSansSerie", {"--plan", "@", "-o", "x", "--init-modem", "ATZ"}, "--init-modem demande --reponse-serie"},
    {"JournalEtReprise", {"--plan", "@", "-o", "x", "--journal", "a", "--reprendre", "b"},
     "--journal et --reprendre ensemble"},
    {"PlanAbsent", {"--plan", "/nulle/part/plan.txt", "-o", "x"}, "plan illisible : /nulle/part/plan.txt"},
    {"LigneRefusee", {"--plan", "@", "-o", "x"}, "plan.txt : ligne 2 : --niveau : nombre incorrect : fort"},
    {"GroupeInconnu", {"--plan-type", "etsi", "--groupe", "tous"}, "groupe inconnu"},
    {"NormeSansPlan", {"--plan-type", "dtmf"}, "pas de plan type pour cette norme"},
};

class PlanUsage : public testing::TestWithParam<CasUsage> {};

TEST_P(PlanUsage, RefuseAvecSonTexteEtLeStatut2) {
    DossierTemporaire d;
    const auto plan = d.chemin / "plan.txt";
    ecrire_texte(plan, "# c\n--norme etsi --numero 1 --niveau fort\n");
    std::vector<std::string> a = {cli};
    for (const auto& x : GetParam().arguments) a.push_back(x == "@" ? plan.string() : x);
    const auto r = lancer(a);
    EXPECT_EQ(r.statut, 2);
    EXPECT_NE(r.erreurs.find(GetParam().texte), std::string::npos) << r.erreurs;
    EXPECT_NE(r.erreurs.find("usage : tavolin-cli --plan"), std::string::npos);
    EXPECT_FALSE(fs::exists(d.chemin / "x"));
}

INSTANTIATE_TEST_SUITE_P(Cas, PlanUsage, testing::ValuesIn(cas_usage),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(PlanUsage, AideOuQuElleSoit) {
    for (const std::vector<std::string>& a : {std::vector<std::string>{cli, "--plan", "--help"},
                                              std::vector<std::string>{cli, "--plan-type", "etsi", "--help"}}) {
        const auto r = lancer(a);
        EXPECT_EQ(r.statut, 0) << r.erreurs;
        EXPECT_EQ(r.sortie.rfind("usage : tavolin-cli --plan PLAN", 0), 0u) << r.sortie;
        EXPECT_NE(r.sortie.find("--reprendre JOURNAL"), std::string::npos);
    }
}

// The names that --sortie-son takes; the first one plays.
TEST(PlanSon, LesSortiesSonNommeesSontCellesQueLePlanPrend) {
    const auto r = lancer({cli, "--sorties-son"});
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    ASSERT_FALSE(r.sortie.empty());  // SDL's dummy driver offers one
    const std::string nom = r.sortie.substr(0, r.sortie.find('\n'));
    DossierTemporaire d;
    ecrire_texte(d.chemin / "plan.txt", "--pause 0 --norme etsi --numero 1\n");
    const auto j = lancer({cli, "--plan", (d.chemin / "plan.txt").string(), "--jouer", "--sortie-son", nom,
                           "--journal", (d.chemin / "j.jsonl").string()});
    EXPECT_EQ(j.statut, 1) << j.erreurs;  // played, not read: the verdict is not conforme
    EXPECT_EQ(envois_du_journal(d.chemin / "j.jsonl").size(), 1u) << j.erreurs;
}

TEST(PlanUsage, UnJournalExistantNEstPasEcrase) {
    DossierTemporaire d;
    ecrire_texte(d.chemin / "plan.txt", "--norme etsi --numero 1\n");
    ecrire_texte(d.chemin / "j.jsonl", "{}\n");
    const auto r = lancer({cli, "--plan", (d.chemin / "plan.txt").string(), "-o", (d.chemin / "x").string(),
                           "--journal", (d.chemin / "j.jsonl").string()});
    EXPECT_EQ(r.statut, 1);
    EXPECT_NE(r.erreurs.find("le journal existe déjà"), std::string::npos) << r.erreurs;
    EXPECT_EQ(lire_texte(d.chemin / "j.jsonl"), "{}\n");
}

}  // namespace
