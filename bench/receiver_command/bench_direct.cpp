// The receiver on a live stream, as `... | ostrevy-cli --recepteur --jsonl --brut s16 -` runs it (a plain
// program: it prints a table).
//   latence [N]   N ETSI bursts (100 unless told) fed at real-time pace, 1.2 s apart: the delay from the
//                 moment the burst's last sample went into the pipe to its line on standard output, p50,
//                 p99 and the largest.
//   journee [H]   H hours (24 unless told) of quiet line at -60 dBFS with a burst every ten minutes, as fast
//                 as the receiver takes it: its resident memory each hour, and the last burst's offset
//                 against where it was put.
#include "processus.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace essais;
using horloge = std::chrono::steady_clock;

namespace {

constexpr int fe = 8000;

std::string salve(const std::string& numero) {
    auto s = lancer({CHEMIN_TAVOLIN_CLI, "--norme", "etsi", "--numero", numero, "-o", "-"});
    if (s.statut != 0) std::fprintf(stderr, "tavolin-cli : %s", s.erreurs.c_str());
    return s.sortie;
}

long memoire_ko(pid_t pid, const char* cle) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind(cle, 0) == 0) return std::atol(l.c_str() + std::strlen(cle));
    return -1;
}

std::vector<std::string> commande() { return {CHEMIN_OSTREVY_CLI, "--recepteur", "--jsonl", "--brut", "s16", "-"}; }

int latence(int n) {
    EnfantInteractif cli(commande());
    const std::size_t tranche = 2 * fe / 100;  // 10 ms
    std::vector<horloge::time_point> fins(static_cast<std::size_t>(n));
    std::vector<double> delais;
    std::thread ecrivain([&] {
        const std::string muet(2 * std::size_t(fe * 1.2), '\0');
        const auto debut = horloge::now();
        std::size_t envoyes = 0;
        for (int k = 0; k < n; ++k) {
            const std::string morceau = salve("06" + std::to_string(10000000 + k)) + muet;
            const std::size_t fin_salve = morceau.size() - muet.size();
            for (std::size_t p = 0; p < morceau.size(); p += tranche) {
                std::this_thread::sleep_until(debut + std::chrono::microseconds((envoyes + p) * 1000000 / (2 * fe)));
                cli.ecrire(morceau.data() + p, std::min(tranche, morceau.size() - p));
                if (p < fin_salve && p + tranche >= fin_salve) fins[std::size_t(k)] = horloge::now();
            }
            envoyes += morceau.size();
        }
    });
    for (int vues = 0; vues < n;) {
        auto l = cli.ligne(5000);
        if (!l) break;
        const auto maintenant = horloge::now();
        auto j = nlohmann::json::parse(*l);
        std::string numero;
        for (const auto& c : j["champs"])
            if (c["type"] == 2) numero = c["valeur"];
        const int k = std::atoi(numero.c_str() + 2) - 10000000;
        if (k < 0 || k >= n) continue;
        delais.push_back(std::chrono::duration<double, std::milli>(maintenant - fins[std::size_t(k)]).count());
        ++vues;
    }
    ecrivain.join();
    cli.attendre();
    std::sort(delais.begin(), delais.end());
    if (delais.empty()) return 1;
    auto centile = [&](double p) { return delais[std::min(delais.size() - 1, std::size_t(p * delais.size()))]; };
    std::printf("salves %zu/%d  délai fin de salve -> ligne : p50 %.1f ms  p99 %.1f ms  max %.1f ms\n", delais.size(),
                n, centile(0.5), centile(0.99), delais.back());
    return delais.size() == std::size_t(n) ? 0 : 1;
}

int journee(int heures) {
    EnfantInteractif cli(commande());
    const std::string b = salve("0699999999");
    const std::size_t dix_minutes = std::size_t(600 * fe);
    std::vector<std::int16_t> bloc(dix_minutes);
    std::uint32_t graine = 1;
    double derniere_attendue = 0;
    std::vector<std::string> lignes;
    std::printf("heure  VmRSS (ko)  VmHWM (ko)\n");
    for (int m = 0; m < heures * 6; ++m) {
        for (auto& x : bloc) {  // uniform noise, about -60 dBFS RMS
            graine = graine * 1664525u + 1013904223u;
            x = static_cast<std::int16_t>(int(graine >> 16) % 65 - 32);
        }
        std::memcpy(bloc.data(), b.data(), b.size());
        derniere_attendue = m * 600.0;
        cli.ecrire(bloc.data(), bloc.size() * 2);
        while (auto l = cli.ligne(0)) lignes.push_back(*l);  // the output pipe must not fill up
        if (m % 6 == 5)
            std::printf("%5d  %10ld  %10ld\n", m / 6 + 1, memoire_ko(cli.pid(), "VmRSS:"),
                        memoire_ko(cli.pid(), "VmHWM:"));
    }
    std::string reste;
    while (auto l = cli.ligne(200)) lignes.push_back(*l);
    cli.attendre(&reste);
    for (std::size_t p; (p = reste.find('\n')) != std::string::npos; reste.erase(0, p + 1))
        lignes.push_back(reste.substr(0, p));
    if (lignes.empty()) return 1;
    const auto d = nlohmann::json::parse(lignes.back());
    const auto p = nlohmann::json::parse(lignes.front());
    std::printf("salves %zu/%d  dernière à %.6f s, attendue %.6f s (+ %.6f s de la première) : écart %.6f s\n",
                lignes.size(), heures * 6, d["debut_s"].get<double>(), derniere_attendue, p["debut_s"].get<double>(),
                d["debut_s"].get<double>() - derniere_attendue - p["debut_s"].get<double>());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string quoi = argc > 1 ? argv[1] : "latence";
    if (quoi == "latence") return latence(argc > 2 ? std::atoi(argv[2]) : 100);
    if (quoi == "journee") return journee(argc > 2 ? std::atoi(argv[2]) : 24);
    std::fprintf(stderr, "usage : bench_direct latence [N] | journee [HEURES]\n");
    return 2;
}
