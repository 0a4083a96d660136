// A long recording: ten minutes of noise at 24000 Hz (14.4 million samples)
// followed by one generated signal, analysed from the file. Reports samples
// per second and the process's peak resident memory.
#include "analyser/analyse.h"
#include "exemple.h"
#include "generator/generateur.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr std::size_t echantillons_bruit = 600 * 24000;

struct FichierLong {
    std::filesystem::path dossier;
    std::filesystem::path chemin;
    std::vector<std::int32_t> attendu;

    FichierLong() {
        char modele[] = "/tmp/bench_ostrevy_XXXXXX";
        if (!mkdtemp(modele)) std::abort();
        dossier = modele;
        chemin = dossier / "long.wav";

        auto g = std::make_unique<tavolin::Generateur>();
        tavolin::generer(*g, essais::selecteurs_exemple);
        const auto& image = g->image_wav.octets;

        std::vector<std::uint8_t> octets(image.begin(), image.begin() + tavolin::taille_entete);
        std::mt19937 alea(1234);
        std::uniform_int_distribution<int> octet(0, 255);
        for (std::size_t k = 0; k < echantillons_bruit; ++k) octets.push_back(static_cast<std::uint8_t>(octet(alea)));
        octets.insert(octets.end(), image.begin() + tavolin::taille_entete, image.begin() + tavolin::taille_fichier);
        std::ofstream(chemin, std::ios::binary)
            .write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
        // Positions 1 to 24 as sent, 25 the check byte on its six low bits.
        for (std::size_t k = 0; k < g->message_cli.size(); ++k)
            attendu.push_back(k < 24 ? g->message_cli[k] : g->message_cli[k] % 64);
    }
    ~FichierLong() { std::filesystem::remove_all(dossier); }
};

const FichierLong& fichier_long() {
    static FichierLong f;
    return f;
}

// The window's bar: told only when the drawn pixel would change (400 pixels).
class Barre : public ostrevy::ObservateurProgression {
public:
    void maximum_change(ostrevy::Progression& p) override { position_changee(p); }
    void position_changee(ostrevy::Progression& p) override {
        std::int32_t largeur = p.maximum / 400 + 1;
        p.bande_min = p.position - p.position % largeur;
        p.bande_max = p.bande_min + largeur - 1;
        benchmark::DoNotOptimize(++redessins);
    }
    long redessins = 0;
};

void mesurer(benchmark::State& state, bool avec_barre) {
    const auto& f = fichier_long();
    std::int32_t taille = 0;
    for (auto _ : state) {
        Barre barre;
        ostrevy::Progression p;
        if (avec_barre) p.observateur = &barre;
        auto r = ostrevy::analyser_fichier(f.chemin.string(), p);
        if (r.erreur || !std::equal(f.attendu.begin(), f.attendu.end(), r.message_clip.begin() + 1)) {
            state.SkipWithError("message mal décodé");
            break;
        }
        taille = *r.taille;
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * taille);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["pic_memoire_Mo"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_AnalyseDixMinutes(benchmark::State& state) { mesurer(state, false); }
void BM_AnalyseDixMinutesAvecBarre(benchmark::State& state) { mesurer(state, true); }

BENCHMARK(BM_AnalyseDixMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseDixMinutesAvecBarre)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
