// Cost per byte of large files against a 14 MB one. The files are made here,
// in a temporary folder: 1 GB of random samples ending in Tavolin's signal,
// 1 GB that starts with the signal and goes on in silence (a sparse file, and
// the same with real zeros written), and the 14 MB file of ten minutes of
// noise. Each is analysed from the file three times; the "min" lines give the
// best of three. Counters: nanoseconds per byte and the peak resident memory
// of the analysis (VmHWM, reset before each run).
#include "analyser/analyse.h"
#include "generator/generateur.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t un_go = std::int64_t{1} << 30;
constexpr std::int64_t quatorze_mo = 58 + 600 * 24000 + 14620;

enum class Sorte { bruit_puis_signal, signal_puis_creux, signal_puis_zeros };

struct Fichiers {
    fs::path dossier;
    std::vector<std::uint8_t> image;  // what Tavolin saves
    std::map<std::string, fs::path> chemins;

    Fichiers() {
        char modele[] = "/tmp/bench_grands_XXXXXX";
        if (!mkdtemp(modele)) std::abort();
        dossier = modele;
        auto g = std::make_unique<tavolin::Generateur>();
        tavolin::generer(*g, {1, 2, 2, 5, 1, 8, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        image.assign(g->image_wav.octets.begin(), g->image_wav.octets.begin() + tavolin::taille_fichier);
    }
    ~Fichiers() { fs::remove_all(dossier); }

    const fs::path& fichier(Sorte s, std::int64_t taille) {
        const std::string nom = std::to_string(static_cast<int>(s)) + "_" + std::to_string(taille) + ".wav";
        auto& p = chemins[nom];
        if (!p.empty()) return p;
        p = dossier / nom;
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (!f) std::abort();
        const std::size_t signal = image.size() - 58;
        if (s == Sorte::bruit_puis_signal) {
            std::fwrite(image.data(), 1, 58, f);
            // Random bytes, xorshift: fast enough for a gigabyte.
            std::vector<std::uint8_t> bloc(1 << 20);
            std::uint64_t x = 0x9E3779B97F4A7C15u;
            std::int64_t reste = taille - 58 - static_cast<std::int64_t>(signal);
            while (reste > 0) {
                for (std::size_t k = 0; k < bloc.size(); k += 8) {
                    x ^= x << 13;
                    x ^= x >> 7;
                    x ^= x << 17;
                    std::memcpy(bloc.data() + k, &x, 8);
                }
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(reste, bloc.size()));
                std::fwrite(bloc.data(), 1, n, f);
                reste -= static_cast<std::int64_t>(n);
            }
            std::fwrite(image.data() + 58, 1, signal, f);
        } else {
            std::fwrite(image.data(), 1, image.size(), f);
            if (s == Sorte::signal_puis_zeros) {
                std::vector<std::uint8_t> zeros(1 << 20, 0);
                for (std::int64_t reste = taille - static_cast<std::int64_t>(image.size()); reste > 0;) {
                    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(reste, zeros.size()));
                    std::fwrite(zeros.data(), 1, n, f);
                    reste -= static_cast<std::int64_t>(n);
                }
            }
        }
        std::fflush(f);
        if (::ftruncate(fileno(f), taille) != 0) std::abort();
        std::fclose(f);
        return p;
    }
};

Fichiers& fichiers() {
    static Fichiers f;
    return f;
}

// The peak resident memory since the last reset, in MB.
void remettre_pic() { std::ofstream("/proc/self/clear_refs") << "5"; }
double pic_mo() {
    std::ifstream f("/proc/self/status");
    for (std::string ligne; std::getline(f, ligne);)
        if (ligne.rfind("VmHWM:", 0) == 0) return std::atof(ligne.c_str() + 6) / 1024.0;
    return 0;
}

void analyser(benchmark::State& state, Sorte sorte, std::int64_t taille) {
    const auto& chemin = fichiers().fichier(sorte, taille);
    double pic = 0, ns = 0;
    for (auto _ : state) {
        remettre_pic();
        ostrevy::Progression p;
        const auto debut = std::chrono::steady_clock::now();
        auto r = ostrevy::analyser_fichier(chemin.string(), p);
        ns += static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - debut).count());
        if (r.erreur || r.message_clip[1] != 128 || r.message_clip[25] != 47) {
            state.SkipWithError(("mal décodé : " + r.erreur.value_or("")).c_str());
            break;
        }
        pic = std::max(pic, pic_mo());
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * taille);
    state.counters["ns_par_octet"] = ns / static_cast<double>(state.iterations()) / static_cast<double>(taille);
    state.counters["pic_memoire_Mo"] = pic;
}

void appliquer(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false)->UseRealTime();
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

BENCHMARK_CAPTURE(analyser, Bruit14Mo, Sorte::bruit_puis_signal, quatorze_mo)->Apply(appliquer);
BENCHMARK_CAPTURE(analyser, Bruit1GoPuisSignal, Sorte::bruit_puis_signal, un_go)->Apply(appliquer);
BENCHMARK_CAPTURE(analyser, Signal1GoPuisCreux, Sorte::signal_puis_creux, un_go)->Apply(appliquer);
BENCHMARK_CAPTURE(analyser, Signal1GoPuisZeros, Sorte::signal_puis_zeros, un_go)->Apply(appliquer);

}  // namespace

BENCHMARK_MAIN();
