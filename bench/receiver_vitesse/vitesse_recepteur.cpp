// Speed of the whole receiver command as a user runs it, each figure a ratio measured in the same run:
//  - ten minutes of 8000 Hz 16-bit mono, low noise and one ETSI burst (made by tavolin-cli --norme), CPU of
//    `ostrevy-cli --recepteur FILE` beside spandsp's adsi_rx (V.23) and beside the read floor (libsndfile
//    reading the same file as 16-bit samples), paired runs pinned to one core;
//  - the same at 48000 Hz, as times real time on one core;
//  - one hour of 30-channel 8000 Hz, the speed of N threads (--fils N) beside one thread's, when the
//    command takes --fils; then the same hours as a list of 30 mono files, decoded side by side;
//  - start-up: `ostrevy-cli --version` and a plain run on a one-second file (with the burst, and of noise
//    alone) beside a program linking libsndfile alone doing the same.
// The CPU of each child comes from wait4's rusage; each figure is the median of the runs.
//   vitesse_recepteur [--tours N] [--demarrages N] [--heures H]
#include <sndfile.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Reglages {
    int tours = 7;          // paired runs of each CPU measure
    int demarrages = 200;   // runs of each start-up measure
    double heures = 1;      // length of the 30-channel recording
};

struct Chemins {
    fs::path dossier;
    fs::path dix_minutes_8000, dix_minutes_48000, une_seconde, bruit_seul, trente_voies;
    fs::path sortie, erreurs;
};

// ---- child processes ----------------------------------------------------------------------------------------

struct Mesure {
    int statut = -1;  // exit status, or 128 + signal
    double cpu_s = 0;  // user + system
    double mur_s = 0;
};

// Runs the program (arguments[0] is its path) with its output to `sortie` and its errors to `erreurs`; on one
// core when `coeur` >= 0 (the affinity is the parent's while it spawns, then given back).
Mesure lancer(const std::vector<std::string>& arguments, const Chemins& c, int coeur = -1) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, c.sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, c.erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    cpu_set_t avant;
    CPU_ZERO(&avant);
    sched_getaffinity(0, sizeof avant, &avant);
    if (coeur >= 0) {
        cpu_set_t un;
        CPU_ZERO(&un);
        CPU_SET(coeur, &un);
        sched_setaffinity(0, sizeof un, &un);
    }
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int e = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    if (coeur >= 0) sched_setaffinity(0, sizeof avant, &avant);
    posix_spawn_file_actions_destroy(&actions);
    if (e != 0) throw std::runtime_error("lancement impossible : " + arguments[0]);
    int statut = 0;
    rusage ru{};
    wait4(pid, &statut, 0, &ru);
    Mesure m;
    m.mur_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.cpu_s = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    m.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    return m;
}

std::string lire_texte(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The last core this process may run on: the measures pinned to one core all use it.
int coeur_de_mesure() {
    cpu_set_t s;
    CPU_ZERO(&s);
    sched_getaffinity(0, sizeof s, &s);
    int dernier = 0;
    for (int k = 0; k < CPU_SETSIZE; ++k)
        if (CPU_ISSET(k, &s)) dernier = k;
    return dernier;
}

int coeurs() {
    cpu_set_t s;
    CPU_ZERO(&s);
    sched_getaffinity(0, sizeof s, &s);
    return CPU_COUNT(&s);
}

void verdict(const char* quoi, double rapport, bool atteint, const char* objectif) {
    std::printf("  %-44s %10.2f   objectif %-16s %s\n", quoi, rapport, objectif, atteint ? "atteint" : "NON ATTEINT");
}

// ---- the recordings -----------------------------------------------------------------------------------------

// One ETSI burst as tavolin-cli --norme writes it at this rate, read back in [-1, 1].
std::vector<float> salve_tavolin(const Chemins& c, int freq) {
    const fs::path chemin = c.dossier / ("salve_" + std::to_string(freq) + ".wav");
    const Mesure m = lancer({CHEMIN_TAVOLIN_CLI, "--norme", "etsi", "--date", "12251830", "--numero", "0123456789",
                             "--nom", "DUPONT JEAN", "--freq", std::to_string(freq), "--format", "s16", "-o",
                             chemin.string()},
                            c);
    if (m.statut != 0) throw std::runtime_error("tavolin-cli --norme a échoué : " + lire_texte(c.erreurs));
    SF_INFO info{};
    SNDFILE* f = sf_open(chemin.c_str(), SFM_READ, &info);
    if (f == nullptr) throw std::runtime_error("salve illisible : " + chemin.string());
    std::vector<float> x(static_cast<std::size_t>(info.frames));
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    return x;
}

void ecrire_wav(const fs::path& chemin, const std::vector<float>& x, int freq, int canaux) {
    SF_INFO info{};
    info.samplerate = freq;
    info.channels = canaux;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(chemin.c_str(), SFM_WRITE, &info);
    if (f == nullptr) throw std::runtime_error("écriture impossible : " + chemin.string());
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size() / static_cast<std::size_t>(canaux)));
    sf_close(f);
}

// `secondes` of Gaussian noise at -50 dBFS with the burst at `debut_s`.
void ecrire_ligne(const fs::path& chemin, const std::vector<float>& salve, int freq, double secondes, double debut_s) {
    std::mt19937 alea(7);
    std::normal_distribution<float> gauss(0.0f, 0.00316f);
    std::vector<float> x(static_cast<std::size_t>(secondes * freq));
    for (auto& v : x) v = gauss(alea);
    const auto debut = static_cast<std::size_t>(debut_s * freq);
    for (std::size_t k = 0; k < salve.size() && debut + k < x.size(); ++k) x[debut + k] += salve[k];
    ecrire_wav(chemin, x, freq, 1);
}

// A multi-line recorder's file: `voies` channels of noise, each with one burst, at its own time, every five
// minutes; written a second at a time.
void ecrire_enregistreur(const fs::path& chemin, const std::vector<float>& salve, int voies, double heures) {
    constexpr int freq = 8000;
    std::mt19937 alea(11);
    std::normal_distribution<float> gauss(0.0f, 0.00316f);
    std::vector<float> bruit(1000003);  // cycled, each channel from its own offset
    for (auto& v : bruit) v = gauss(alea);
    SF_INFO info{};
    info.samplerate = freq;
    info.channels = voies;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(chemin.c_str(), SFM_WRITE, &info);
    if (f == nullptr) throw std::runtime_error("écriture impossible : " + chemin.string());
    const auto trames = static_cast<std::size_t>(heures * 3600 * freq);
    std::vector<float> seconde(static_cast<std::size_t>(freq * voies));
    for (std::size_t t0 = 0; t0 < trames; t0 += freq) {
        const std::size_t n = std::min<std::size_t>(freq, trames - t0);
        for (std::size_t t = 0; t < n; ++t)
            for (int v = 0; v < voies; ++v) {
                const std::size_t ti = t0 + t;
                float e = bruit[(ti + static_cast<std::size_t>(v) * 33331) % bruit.size()];
                // channel v's bursts start at 10 + 7 v seconds into each five minutes
                const std::size_t dans = (ti + 300 * freq - static_cast<std::size_t>(10 + 7 * v) * freq) % (300 * freq);
                if (dans < salve.size()) e += salve[dans];
                seconde[t * static_cast<std::size_t>(voies) + static_cast<std::size_t>(v)] = e;
            }
        sf_writef_float(f, seconde.data(), static_cast<sf_count_t>(n));
    }
    sf_close(f);
}

// ---- the measures -------------------------------------------------------------------------------------------

void exiger(const Mesure& m, int statut, const char* quoi, const Chemins& c) {
    if (m.statut != statut)
        throw std::runtime_error(std::string(quoi) + " : statut " + std::to_string(m.statut) + " : " +
                                 lire_texte(c.erreurs));
}

void mesurer_8000(const Reglages& r, const Chemins& c) {
    const int coeur = coeur_de_mesure();
    std::printf("10 minutes a 8000 Hz, une salve ETSI (CPU, %d tours apparies, coeur %d)\n", r.tours, coeur);
    const std::vector<std::string> ostrevy{CHEMIN_OSTREVY_CLI, "--recepteur", c.dix_minutes_8000.string()};
    const std::vector<std::string> spandsp{CHEMIN_ADSI_RX, c.dix_minutes_8000.string()};
    const std::vector<std::string> plancher{CHEMIN_PLANCHER, c.dix_minutes_8000.string()};
    std::vector<double> t_o, t_s, t_p, r_s, r_p;
    for (int tour = 0; tour < r.tours; ++tour) {
        const Mesure o = lancer(ostrevy, c, coeur);
        exiger(o, 0, "ostrevy-cli --recepteur (salve attendue)", c);
        const Mesure s = lancer(spandsp, c, coeur);
        exiger(s, 0, "adsi_rx_reference", c);
        if (tour == 0 && lire_texte(c.sortie) != "1\n")
            throw std::runtime_error("adsi_rx n'a pas pris la salve : " + lire_texte(c.sortie));
        const Mesure p = lancer(plancher, c, coeur);
        exiger(p, 0, "plancher_lecture", c);
        t_o.push_back(o.cpu_s);
        t_s.push_back(s.cpu_s);
        t_p.push_back(p.cpu_s);
        r_s.push_back(s.cpu_s / o.cpu_s);
        r_p.push_back(o.cpu_s / p.cpu_s);
    }
    std::printf("  ostrevy-cli %.1f ms, adsi_rx %.1f ms, plancher de lecture %.1f ms (medianes)\n",
                mediane(t_o) * 1e3, mediane(t_s) * 1e3, mediane(t_p) * 1e3);
    const double rs = mediane(r_s), rp = mediane(r_p);
    verdict("fois plus rapide que adsi_rx", rs, rs >= 12, ">= 12 (vise 20)");
    verdict("fois le plancher de lecture", rp, rp <= 2.5, "<= 2.5");
}

void mesurer_48000(const Reglages& r, const Chemins& c) {
    const int coeur = coeur_de_mesure();
    std::printf("10 minutes a 48000 Hz, une salve ETSI (CPU, %d tours, coeur %d)\n", r.tours, coeur);
    std::vector<double> t_o, t_p, r_p;
    for (int tour = 0; tour < r.tours; ++tour) {
        const Mesure o = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", c.dix_minutes_48000.string()}, c, coeur);
        exiger(o, 0, "ostrevy-cli --recepteur (salve attendue)", c);
        const Mesure p = lancer({CHEMIN_PLANCHER, c.dix_minutes_48000.string()}, c, coeur);
        exiger(p, 0, "plancher_lecture", c);
        t_o.push_back(o.cpu_s);
        t_p.push_back(p.cpu_s);
        r_p.push_back(o.cpu_s / p.cpu_s);
    }
    std::printf("  ostrevy-cli %.1f ms, plancher de lecture %.1f ms (medianes)\n", mediane(t_o) * 1e3,
                mediane(t_p) * 1e3);
    const double temps_reel = 600 / mediane(t_o);
    verdict("fois le temps reel sur un coeur", temps_reel, temps_reel >= 10000, ">= 10000");
    std::printf("  %-44s %10.2f   (indicatif)\n", "fois le plancher de lecture", mediane(r_p));
}

// The speed of --fils N beside --fils 1 on these inputs, for N from 2 to the cores; each output must be the
// one thread's.
void comparer_fils(const Reglages& r, const Chemins& c, const std::vector<std::string>& entrees) {
    std::vector<int> ns{1};
    for (int n = 2; n < coeurs(); n *= 2) ns.push_back(n);
    if (coeurs() > 1) ns.push_back(coeurs());
    const int tours = std::max(1, std::min(r.tours, 3));
    std::string reference;
    double un_fil = 0;
    for (int n : ns) {
        std::vector<double> murs;
        for (int tour = 0; tour < tours; ++tour) {
            std::vector<std::string> arguments{CHEMIN_OSTREVY_CLI, "--recepteur", "--fils", std::to_string(n)};
            arguments.insert(arguments.end(), entrees.begin(), entrees.end());
            const Mesure m = lancer(arguments, c);
            exiger(m, 0, "ostrevy-cli --recepteur --fils", c);
            murs.push_back(m.mur_s);
        }
        const std::string sortie = lire_texte(c.sortie);
        if (n == 1) {
            reference = sortie;
            un_fil = mediane(murs);
            std::printf("  1 fil : %.2f s\n", un_fil);
            continue;
        }
        const double vitesse = un_fil / mediane(murs);
        char quoi[64];
        std::snprintf(quoi, sizeof quoi, "%d fils : fois la vitesse d'un fil (%.2f s)", n, mediane(murs));
        char objectif[32];
        std::snprintf(objectif, sizeof objectif, ">= %.1f", 0.7 * n);
        verdict(quoi, vitesse, vitesse >= 0.7 * n, objectif);
        if (sortie != reference) std::printf("  ATTENTION : la sortie de %d fils differe de celle d'un fil\n", n);
    }
}

void mesurer_fils(const Reglages& r, Chemins& c) {
    constexpr int voies = 30;
    std::printf("%g h de %d voies a 8000 Hz, N fils (--fils N) contre un\n", r.heures, voies);
    const Mesure essai = lancer({CHEMIN_OSTREVY_CLI, "--recepteur", "--fils", "1", c.une_seconde.string()}, c);
    if (essai.statut == 2) {
        std::string raison = lire_texte(c.erreurs);
        raison = raison.substr(0, raison.find('\n'));
        std::printf("  mesure sautee : ostrevy-cli refuse --fils (%s)\n", raison.c_str());
        return;
    }
    const auto salve = salve_tavolin(c, 8000);
    ecrire_enregistreur(c.trente_voies, salve, voies, r.heures);
    comparer_fils(r, c, {c.trente_voies.string()});
    fs::remove(c.trente_voies);
    // The same hours as a list of mono files, each with its burst at its own time.
    std::printf("%d fichiers de %g h a 8000 Hz, une salve chacun, N fils contre un\n", voies, r.heures);
    std::vector<std::string> lot;
    for (int v = 0; v < voies; ++v) {
        const fs::path f = c.dossier / ("lot_" + std::to_string(v) + ".wav");
        // inside the file however short, so that every file has its burst
        const double secondes = r.heures * 3600;
        ecrire_ligne(f, salve, 8000, secondes, std::fmod(10.0 + 7 * v, std::max(1.0, secondes - 1)));
        lot.push_back(f.string());
    }
    comparer_fils(r, c, lot);
    for (const auto& f : lot) fs::remove(f);
}

void mesurer_demarrage(const Reglages& r, const Chemins& c) {
    std::printf("Demarrage (temps ecoule, %d lancements de chaque, alternes)\n", r.demarrages);
    struct Cas {
        const char* nom;
        std::vector<std::string> arguments;
        int statut;
        std::vector<double> murs, cpus;
    };
    Cas cas[] = {
        {"ostrevy-cli --version", {CHEMIN_OSTREVY_CLI, "--version"}, 0, {}, {}},
        {"libsndfile seul --version", {CHEMIN_PLANCHER, "--version"}, 0, {}, {}},
        {"ostrevy-cli --recepteur (1 s)", {CHEMIN_OSTREVY_CLI, "--recepteur", c.une_seconde.string()}, 0, {}, {}},
        {"libsndfile seul, lecture (1 s)", {CHEMIN_PLANCHER, c.une_seconde.string()}, 0, {}, {}},
        {"ostrevy-cli --recepteur (1 s de bruit)", {CHEMIN_OSTREVY_CLI, "--recepteur", c.bruit_seul.string()}, 1, {},
         {}},
        {"libsndfile seul, lecture (1 s de bruit)", {CHEMIN_PLANCHER, c.bruit_seul.string()}, 0, {}, {}},
    };
    for (int k = 0; k < r.demarrages; ++k)
        for (auto& x : cas) {
            const Mesure m = lancer(x.arguments, c);
            exiger(m, x.statut, x.nom, c);
            x.murs.push_back(m.mur_s);
            x.cpus.push_back(m.cpu_s);
        }
    for (const auto& x : cas)
        std::printf("  %-40s %7.2f ms ecoules, %7.2f ms CPU\n", x.nom, mediane(x.murs) * 1e3, mediane(x.cpus) * 1e3);
    const double v = mediane(cas[0].murs) / mediane(cas[1].murs);
    const double l = mediane(cas[2].murs) / mediane(cas[3].murs);
    verdict("--version : fois libsndfile seul", v, v <= 1.3, "<= 1.3");
    const double b = mediane(cas[4].murs) / mediane(cas[5].murs);
    verdict("--recepteur 1 s : fois libsndfile seul", l, l <= 1.3, "<= 1.3");
    verdict("--recepteur 1 s de bruit : fois libsndfile", b, b <= 1.3, "<= 1.3");
}

Reglages lire_reglages(int argc, char** argv) {
    Reglages r;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument("valeur manquante : " + a);
        const std::string v = argv[++i];
        if (a == "--tours")
            r.tours = std::max(1, std::stoi(v));
        else if (a == "--demarrages")
            r.demarrages = std::max(1, std::stoi(v));
        else if (a == "--heures")
            r.heures = std::max(0.01, std::stod(v));
        else
            throw std::invalid_argument("option inconnue : " + a);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    Reglages r;
    try {
        r = lire_reglages(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vitesse_recepteur : %s\nusage : vitesse_recepteur [--tours N] [--demarrages N] "
                             "[--heures H]\n", e.what());
        return 2;
    }
    std::string modele = (fs::temp_directory_path() / "vitesse_recepteur_XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) {
        std::perror("vitesse_recepteur : mkdtemp");
        return 1;
    }
    Chemins c;
    c.dossier = modele;
    c.dix_minutes_8000 = c.dossier / "dix_minutes_8000.wav";
    c.dix_minutes_48000 = c.dossier / "dix_minutes_48000.wav";
    c.une_seconde = c.dossier / "une_seconde.wav";
    c.bruit_seul = c.dossier / "bruit_seul.wav";
    c.trente_voies = c.dossier / "trente_voies.wav";
    c.sortie = c.dossier / "sortie.txt";
    c.erreurs = c.dossier / "erreurs.txt";
    int statut = 0;
    try {
        const auto salve8 = salve_tavolin(c, 8000);
        ecrire_ligne(c.dix_minutes_8000, salve8, 8000, 600, 300);
        ecrire_ligne(c.une_seconde, salve8, 8000, 1, 0.1);
        ecrire_ligne(c.bruit_seul, {}, 8000, 1, 0);
        ecrire_ligne(c.dix_minutes_48000, salve_tavolin(c, 48000), 48000, 600, 300);
        mesurer_8000(r, c);
        mesurer_48000(r, c);
        mesurer_fils(r, c);
        mesurer_demarrage(r, c);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vitesse_recepteur : %s\n", e.what());
        statut = 1;
    }
    std::error_code ec;
    fs::remove_all(c.dossier, ec);
    return statut;
}
