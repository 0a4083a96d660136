// Accuracy of the measures of each burst, on tavolin-cli signals of known values (ETSI and Bellcore FSK with
// frequency and rate offsets, a level, a seizure and a mark; DTMF keys of known lengths), at 10, 20 and 30 dB
// SNR over several noise seeds: for each measure the largest error seen and the share of exact bit counts,
// beside the tolerance it must hold at 20 dB and above. Then the cost of measuring: the receiver command over
// a recording of many bursts in the text form, without and with --mesures, the median of several runs, in
// process (the samples kept and the second pass are all that differ).
//   precision_mesures [--graines N] [--tours N]
#include "recepteur/commande/commande_recepteur.h"
#include "recepteur/mesures/releveur.h"
#include "recepteur/noyau/recepteur.h"

#include "faits/clavier_dtmf.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace recepteur;

namespace {

std::vector<float> lire(const fs::path& f, int& fe) {
    SF_INFO info{};
    SNDFILE* s = sf_open(f.c_str(), SFM_READ, &info);
    if (!s) return {};
    std::vector<float> x(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_readf_float(s, x.data(), info.frames);
    sf_close(s);
    fe = info.samplerate;
    std::vector<float> voie(static_cast<std::size_t>(info.frames));
    for (std::size_t k = 0; k < voie.size(); ++k) voie[k] = x[k * static_cast<std::size_t>(info.channels)];
    return voie;
}

bool tavolin(const std::string& arguments, const fs::path& f) {
    const std::string c = std::string(CHEMIN_TAVOLIN_CLI) + " " + arguments + " -o '" + f.string() + "'";
    return std::system(c.c_str()) == 0;
}

// The largest error of a measure, and how many of its runs were exact (bit counts).
struct Erreur {
    double max = 0;
    int exacts = 0, total = 0, manques = 0;
    void ajouter(double e) {
        max = std::max(max, std::abs(e));
        ++total;
        if (e == 0) ++exacts;
    }
};

struct LigneBanc {
    const char* nom;
    const char* unite;
    double tolerance;
    bool compte;
    Erreur e[3];
};

double pct(double m, double a) { return (m / a - 1) * 100; }

}  // namespace

int main(int argc, char** argv) {
    int graines = 8, tours = 5;
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::string(argv[k]) == "--graines") graines = std::atoi(argv[++k]);
        else if (std::string(argv[k]) == "--tours") tours = std::atoi(argv[++k]);
    }
    const fs::path dossier = fs::temp_directory_path() / ("precision_mesures." + std::to_string(::getpid()));
    fs::create_directories(dossier);
    const double rsb[3] = {10, 20, 30};

    std::vector<LigneBanc> l = {
        {"fréquence de marque", "%", 0.2, false, {}},  {"fréquence d'espace", "%", 0.2, false, {}},
        {"débit", "%", 0.1, false, {}},                {"niveau de marque", "dB", 0.3, false, {}},
        {"niveau d'espace", "dB", 0.3, false, {}},     {"début de la salve", "ms", 1, false, {}},
        {"durée de la salve", "ms", 1, false, {}},     {"bits de prise", "bit", 0, true, {}},
        {"bits de marque", "bit", 0, true, {}},        {"bits d'arrêt", "bit", 0, true, {}},
        {"marque finale", "bit", 0, true, {}},         {"DTMF fréquences", "%", 0.2, false, {}},
        {"DTMF niveaux", "dB", 0.3, false, {}},        {"DTMF tonalités", "ms", 1, false, {}},
        {"DTMF pauses", "ms", 1, false, {}},           {"DTMF débuts", "ms", 1, false, {}},
    };
    struct Fsk {
        const char* arguments;
        double marque, espace, debit;
    } fsk[] = {
        {"--norme etsi --ecart-freq 0.7 --ecart-debit 0.3 --prise 250 --marque 150", 1300 * 1.007, 2100 * 1.007,
         1200 * 1.003},
        {"--norme bellcore --ecart-freq -0.6 --ecart-debit -0.4 --prise 300 --marque 120 --freq 16000", 1200 * 0.994,
         2200 * 0.994, 1200 * 0.996},
    };
    const int prises[] = {250, 300}, marques[] = {150, 120};
    for (int i = 0; i < 3; ++i)
        for (int g = 1; g <= graines; ++g) {
            for (int v = 0; v < 2; ++v) {
                const auto f = dossier / "fsk.wav";
                char a[512];
                std::snprintf(a, sizeof a,
                              "%s --niveau -15 --date 12251830 --numero 0123456789 --silence-avant 100 "
                              "--silence-apres 100 --bruit %g --graine %d",
                              fsk[v].arguments, rsb[i], g);
                if (!tavolin(a, f)) return 1;
                int fe = 0;
                const auto x = lire(f, fe);
                const auto r = recevoir_chemin(f.string());
                if (r.salves.size() != 1) {
                    for (int k = 0; k <= 10; ++k) ++l[static_cast<std::size_t>(k)].e[i].manques;
                    continue;
                }
                const auto& s = r.salves[0];
                const auto m = mesurer_signal(s, x, fe, 0);
                if (!m.fsk) {
                    for (int k = 0; k <= 10; ++k) ++l[static_cast<std::size_t>(k)].e[i].manques;
                    continue;
                }
                const auto& q = *m.fsk;
                l[0].e[i].ajouter(pct(q.freq_marque_hz, fsk[v].marque));
                l[1].e[i].ajouter(pct(q.freq_espace_hz, fsk[v].espace));
                l[2].e[i].ajouter(pct(q.debit_bit_s, fsk[v].debit));
                l[3].e[i].ajouter(q.niveau_marque_dbfs + 15);
                l[4].e[i].ajouter(q.niveau_espace_dbfs + 15);
                l[5].e[i].ajouter((q.debut_s - 0.1) * 1000);
                const double bits = prises[v] + marques[v] + 10.0 * double(s.octets.size());
                l[6].e[i].ajouter((q.fin_s - q.debut_s) * 1000 - bits / fsk[v].debit * 1000);
                l[7].e[i].ajouter(q.bits_prise - prises[v]);
                l[8].e[i].ajouter(q.bits_marque - marques[v]);
                l[9].e[i].ajouter(std::max(std::abs(q.arrets_min - 1), std::abs(q.arrets_max - 1)));
                l[10].e[i].ajouter(q.marque_finale - 1);
            }
            const auto f = dossier / "dtmf.wav";
            char a[512];
            std::snprintf(a, sizeof a,
                          "--norme dtmf --numero 0123456789 --duree-tonalite 60 --duree-pause 50 --ecart-freq 0.8 "
                          "--niveau -15 --silence-avant 100 --silence-apres 100 --bruit %g --graine %d",
                          rsb[i], g);
            if (!tavolin(a, f)) return 1;
            int fe = 0;
            const auto x = lire(f, fe);
            const auto r = recevoir_chemin(f.string());
            if (r.salves.size() != 1) {
                for (int k = 11; k <= 15; ++k) ++l[static_cast<std::size_t>(k)].e[i].manques;
                continue;
            }
            const auto m = mesurer_signal(r.salves[0], x, fe, 0);
            const std::string attendues = "A0123456789C";
            if (m.touches.size() != attendues.size()) {
                for (int k = 11; k <= 15; ++k) ++l[static_cast<std::size_t>(k)].e[i].manques;
                continue;
            }
            for (std::size_t k = 0; k < m.touches.size(); ++k) {
                const auto& t = m.touches[k];
                const auto p = faits::touches_dtmf.find(attendues[k]);
                l[11].e[i].ajouter(pct(t.freq_basse_hz, faits::tons_dtmf[p / 4] * 1.008));
                l[11].e[i].ajouter(pct(t.freq_haute_hz, faits::tons_dtmf[4 + p % 4] * 1.008));
                l[12].e[i].ajouter(t.niveau_bas_dbfs + 15);
                l[12].e[i].ajouter(t.niveau_haut_dbfs + 15);
                l[13].e[i].ajouter(t.duree_ms - 60);
                if (t.pause_ms >= 0) l[14].e[i].ajouter(t.pause_ms - 50);
                l[15].e[i].ajouter((t.debut_s - 0.1 - double(k) * 0.110) * 1000);
            }
        }

    std::printf("Précision des mesures, %d graines de bruit par RSB (plus grande erreur ; bits : part exacte)\n",
                graines);
    std::printf("%-22s %10s %14s %14s %14s\n", "mesure", "tolérance", "RSB 10 dB", "RSB 20 dB", "RSB 30 dB");
    for (const auto& x : l) {
        char tol[32];
        std::snprintf(tol, sizeof tol, x.compte ? "exact" : "%.1f %s", x.tolerance, x.unite);
        std::printf("%-22s %10s", x.nom, tol);
        for (const auto& e : x.e) {
            char c[40];
            if (x.compte)
                std::snprintf(c, sizeof c, "%d/%d exacts", e.exacts, e.total);
            else
                std::snprintf(c, sizeof c, "%.3f %s", e.max, x.unite);
            if (e.manques) std::snprintf(c + std::strlen(c), sizeof c - std::strlen(c), " (%d manq.)", e.manques);
            std::printf(" %14s", c);
        }
        std::printf("\n");
    }

    // Cost: a recording of 40 bursts (each 1.5 s apart), 8000 Hz, read by the command without and with measures.
    auto long_ = dossier / "long.wav";
    if (!tavolin("--norme etsi --date 12251830 --numero 0123456789 --nom 'DUPONT JEAN' --nombre 40 "
                 "--intervalle 1000 --bruit 30",
                 long_))
        return 1;
    auto temps = [&](bool mesures, Forme forme) {
        std::vector<double> t;
        for (int k = 0; k < tours; ++k) {
            OptionsCommande o;
            o.forme = forme;
            o.mesures_texte = mesures;
            SortiesCommande s;
            s.ecrire = [](const std::string&) { return true; };
            const auto a = std::chrono::steady_clock::now();
            commande_recepteur({long_.string()}, o, s);
            t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
        }
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    };
    int fe = 0;
    const double duree = double(lire(long_, fe).size()) / fe;
    const double sans = temps(false, Forme::texte), avec = temps(true, Forme::texte);
    const double json = temps(false, Forme::json);
    std::printf("\nCoût de la mesure : %.1f s d'enregistrement, 40 salves (médiane de %d tours)\n", duree, tours);
    std::printf("  texte sans --mesures : %8.2f ms (%.0f fois le temps réel)\n", sans * 1000, duree / sans);
    std::printf("  texte avec --mesures : %8.2f ms (%.0f fois le temps réel), +%.1f %%, %.2f ms par salve\n",
                avec * 1000, duree / avec, (avec / sans - 1) * 100, (avec - sans) * 1000 / 40);
    std::printf("  --json (mesures)     : %8.2f ms\n", json * 1000);
    // What keeping the samples costs on a long recording of few bursts: five, a minute apart.
    const auto seul = dossier / "seul.wav";
    if (!tavolin("--norme etsi --date 12251830 --numero 0123456789 --nombre 5 --intervalle 60000 "
                 "--silence-apres 60000 --bruit 30",
                 seul))
        return 1;
    long_ = seul;
    const double duree_seul = double(lire(seul, fe).size()) / fe;
    const double sans_seul = temps(false, Forme::texte), avec_seul = temps(true, Forme::texte);
    std::printf("\n%.0f s d'enregistrement, 5 salves (médiane de %d tours)\n", duree_seul, tours);
    std::printf("  texte sans --mesures : %8.2f ms (%.0f fois le temps réel)\n", sans_seul * 1000, duree_seul / sans_seul);
    std::printf("  texte avec --mesures : %8.2f ms (%.0f fois le temps réel), +%.1f %%\n", avec_seul * 1000,
                duree_seul / avec_seul, (avec_seul / sans_seul - 1) * 100);
    fs::remove_all(dossier);
    return 0;
}
