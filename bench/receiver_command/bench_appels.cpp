// The receiver as it runs for weeks on a line, with a log and a hook (a plain program: it prints a table).
//   appels [H]    H hours (24 unless told) of stream at 100 calls a minute, as fast as the receiver takes it,
//                 through `ostrevy-cli --recepteur --jsonl --brut s16 --journal F --crochet HOOK -`: its
//                 resident memory every ten minutes of stream, the calls seen on the output, in the log and
//                 by the hook, and whether every line of the output and of the log is one JSON object.
//   signaux [N]   N runs (24 unless told) of a few minutes of the same stream at random pace, each under
//                 random SIGHUPs (the log moved away first, as logrotate does) and ended by SIGTERM or SIGINT
//                 at a random moment: every line of every output and log file must be one JSON object, and
//                 every call shown must be in a log.
#include "dossier_temporaire.h"
#include "processus.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace essais;
namespace fs = std::filesystem;

namespace {

constexpr int fe = 8000;
constexpr std::size_t periode = 2 * std::size_t(fe * 0.6);  // bytes: a call every 0.6 s

// A minute of line: 100 short calls (no seizure, 80 mark bits), each padded to 0.6 s.
std::string minute() {
    std::string m;
    for (int k = 0; k < 100; ++k) {
        char numero[32];
        std::snprintf(numero, sizeof numero, "06%08d", 1000 + k);
        auto s = lancer({CHEMIN_TAVOLIN_CLI, "--norme", "etsi", "--numero", numero, "--prise", "0", "--marque", "80",
                         "-o", "-"});
        if (s.statut != 0 || s.sortie.size() >= periode) {
            std::fprintf(stderr, "tavolin-cli : %s", s.erreurs.c_str());
            std::exit(1);
        }
        s.sortie.resize(periode, '\0');
        m += s.sortie;
    }
    return m;
}

long memoire_ko(pid_t pid, const char* cle) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind(cle, 0) == 0) return std::atol(l.c_str() + std::strlen(cle));
    return -1;
}

std::string lire(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines that are not one JSON object each; the numbers of the calls among the others go to `numeros`.
int lignes_fausses(const std::string& texte, std::multiset<std::string>* numeros, bool finie = true) {
    int fausses = 0;
    std::istringstream in(texte);
    for (std::string l; std::getline(in, l);) {
        if (!nlohmann::json::accept(l)) {
            ++fausses;
            continue;
        }
        const auto j = nlohmann::json::parse(l);
        if (!j.is_object()) ++fausses;
        if (numeros && j.contains("champs"))
            for (const auto& c : j["champs"])
                if (c["type"] == 2) numeros->insert(c["valeur"].get<std::string>());
    }
    if (finie && !texte.empty() && texte.back() != '\n') ++fausses;  // a cut last line
    return fausses;
}

fs::path crochet(const fs::path& d) {
    const auto p = d / "crochet";
    std::ofstream(p) << "#!/bin/sh\nread ligne\necho \"$OSTREVY_NUMERO\" >> \"" << (d / "vus").string() << "\"\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
}

int appels(int heures) {
    DossierTemporaire d;
    const auto journal = d.chemin / "appels.jsonl";
    const std::string m = minute();
    EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--jsonl", "--brut", "s16", "--journal",
                          journal.string(), "--crochet", crochet(d.chemin).string(), "-"});
    std::string sortie;
    const auto debut = std::chrono::steady_clock::now();
    std::printf("minutes  VmRSS (ko)  VmHWM (ko)\n");
    // The stream from a thread of its own, the output read here meanwhile (its pipe must not fill up).
    std::atomic<bool> fini{false};
    std::thread ecrivain([&] {
        for (int k = 1; k <= heures * 60; ++k) {
            cli.ecrire(m.data(), m.size());
            cli.erreurs();  // its pipe must not fill up either
            if (k % 10 == 0)
                std::printf("%7d  %10ld  %10ld\n", k, memoire_ko(cli.pid(), "VmRSS:"), memoire_ko(cli.pid(), "VmHWM:"));
        }
        fini = true;
    });
    while (!fini)
        while (auto l = cli.ligne(20)) sortie += *l + '\n';
    ecrivain.join();
    std::string reste;
    const int statut = cli.attendre(&reste);
    sortie += reste;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    std::multiset<std::string> vus_sortie, vus_journal;
    const int fausses_sortie = lignes_fausses(sortie, &vus_sortie), fausses_journal = lignes_fausses(lire(journal), &vus_journal);
    std::size_t vus_crochet = 0;
    {
        std::ifstream in(d.chemin / "vus");
        for (std::string l; std::getline(in, l);) ++vus_crochet;
    }
    const std::size_t attendus = std::size_t(heures) * 6000;
    std::printf("%d h de flux en %.1f s, statut %d : appels %zu attendus, %zu sur la sortie, %zu au journal, %zu "
                "vus du crochet ; lignes qui ne sont pas du JSON : sortie %d, journal %d\n",
                heures, s, statut, attendus, vus_sortie.size(), vus_journal.size(), vus_crochet, fausses_sortie,
                fausses_journal);
    const std::string erreurs = cli.erreurs();
    std::size_t lignes_erreur = 0;
    for (char c : erreurs) lignes_erreur += c == '\n';
    std::printf("sortie d'erreur : %zu lignes\n", lignes_erreur);
    if (!erreurs.empty()) std::printf("(début) :\n%s\n", erreurs.substr(0, 600).c_str());
    return fausses_sortie || fausses_journal ? 1 : 0;
}

int signaux(int essais_n) {
    const std::string m = minute();
    std::mt19937 alea(20270101);
    int fausses = 0, absents = 0, rouvertures = 0;
    std::size_t appels_vus = 0;
    for (int e = 0; e < essais_n; ++e) {
        DossierTemporaire d;
        const auto journal = d.chemin / "appels.jsonl";
        EnfantInteractif cli({CHEMIN_OSTREVY_CLI, "--recepteur", "--jsonl", "--brut", "s16", "--journal",
                              journal.string(), "--crochet", crochet(d.chemin).string(), "-"});
        std::string sortie;
        std::atomic<bool> fini{false};
        std::thread lecteur([&] {
            while (!fini)
                while (auto l = cli.ligne(20)) sortie += *l + '\n';
        });
        const int tranches = std::uniform_int_distribution<int>(20, 200)(alea);  // of 0.6 s of line
        const int arret = std::uniform_int_distribution<int>(1, tranches)(alea);
        int deplaces = 0;
        for (int k = 0; k < tranches && k < arret; ++k) {
            const std::size_t p = std::size_t(k % 100) * periode;
            cli.ecrire(m.data() + p, periode);
            cli.erreurs();
            if (std::uniform_int_distribution<int>(0, 30)(alea) == 0) {
                // The new file comes with the next call: two rotations in a row move only the first.
                std::error_code absent;
                fs::rename(journal, d.chemin / ("appels.jsonl." + std::to_string(++deplaces)), absent);
                cli.signaler(SIGHUP);
                ++rouvertures;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(alea)));
        }
        fini = true;
        lecteur.join();
        cli.signaler(std::uniform_int_distribution<int>(0, 1)(alea) ? SIGTERM : SIGINT);
        std::string reste;
        cli.attendre(&reste);
        sortie += reste;
        std::multiset<std::string> montres, journalises;
        fausses += lignes_fausses(sortie, &montres);
        for (const auto& f : fs::directory_iterator(d.chemin))
            if (f.path().filename().string().rfind("appels.jsonl", 0) == 0)
                fausses += lignes_fausses(lire(f.path()), &journalises);
        // Logged before shown: each call shown is in a log (as many times).
        for (const auto& n : std::set<std::string>(montres.begin(), montres.end()))
            if (journalises.count(n) < montres.count(n)) ++absents;
        appels_vus += montres.size();
    }
    std::printf("%d essais, %d réouvertures (SIGHUP), %zu appels montrés : lignes qui ne sont pas du JSON %d, "
                "appels montrés absents du journal %d\n",
                essais_n, rouvertures, appels_vus, fausses, absents);
    return fausses || absents ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string quoi = argc > 1 ? argv[1] : "appels";
    if (quoi == "appels") return appels(argc > 2 ? std::atoi(argv[2]) : 24);
    if (quoi == "signaux") return signaux(argc > 2 ? std::atoi(argv[2]) : 24);
    std::fprintf(stderr, "usage : bench_appels appels [HEURES] | signaux [ESSAIS]\n");
    return 2;
}
