// One generation (message, signal, copy into the image), and one generation
// followed by a save, on one core. The target is well under a millisecond
// for a generation.
#include "generator/generateur.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_Generation(benchmark::State& etat) {
    tavolin::Generateur g;
    for (auto _ : etat) {
        tavolin::generer(g, tavolin::valeurs_initiales);
        benchmark::DoNotOptimize(g.image_wav.octets.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Generation)->Unit(benchmark::kMicrosecond);

// The save flushes the file to the medium: the figure depends on the folder's
// file system (TMPDIR).
void BM_GenerationEtEnregistrement(benchmark::State& etat) {
    std::string dossier = (std::filesystem::temp_directory_path() / "tavolin-bench.XXXXXX").string();
    if (!::mkdtemp(dossier.data())) {
        etat.SkipWithError("mkdtemp");
        return;
    }
    const std::string chemin = dossier + "/x.wav";
    tavolin::Generateur g;
    for (auto _ : etat) {
        tavolin::generer(g, tavolin::valeurs_initiales);
        tavolin::enregistrer(g, chemin);
    }
    std::filesystem::remove_all(dossier);
}
BENCHMARK(BM_GenerationEtEnregistrement)->Unit(benchmark::kMicrosecond);

}  // namespace
