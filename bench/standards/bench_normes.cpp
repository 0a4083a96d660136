// Ten seconds of 48 kHz signal with noise: ETSI call set-up messages, name
// included, repeated with gaps, white noise at 20 dB over the whole file;
// the synthesis alone, then with the WAV file image in memory in two
// encodings. The target is well under 10 ms for the file.
#include "standards/ecriture_formats.h"
#include "standards/signal_normes.h"

#include <benchmark/benchmark.h>

namespace {

using namespace normes;

const ChampsMessage champs{.date = "12251830", .numero = "0123456789", .nom = "DUPONT JEAN"};

// Eleven messages and the gaps between them, padded to exactly ten seconds.
ParametresSignal dix_secondes() {
    ParametresSignal p{.frequence_ech = 48000, .nombre = 11, .intervalle_ms = 100, .rsb_db = 20, .graine = 5};
    const double duree_ms = static_cast<double>(synthetiser(champs, p).size()) / 48.0;
    p.silence_apres_ms = 10000 - duree_ms;
    return p;
}

void BM_Synthese10s48kHzBruit(benchmark::State& etat) {
    const ParametresSignal p = dix_secondes();
    std::size_t n = 0;
    for (auto _ : etat) {
        auto s = synthetiser(champs, p);
        n = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    etat.counters["echantillons"] = static_cast<double>(n);
}
BENCHMARK(BM_Synthese10s48kHzBruit)->Unit(benchmark::kMillisecond);

void BM_Fichier10s48kHzBruit(benchmark::State& etat) {
    const ParametresSignal p = dix_secondes();
    const auto format = static_cast<Format>(etat.range(0));
    std::size_t octets = 0;
    for (auto _ : etat) {
        const auto image = image_fichier(synthetiser(champs, p), 48000, format, false);
        octets = image.size();
        benchmark::DoNotOptimize(image.data());
    }
    etat.counters["octets"] = static_cast<double>(octets);
    etat.SetLabel(std::string(nom_format(format)));
}
BENCHMARK(BM_Fichier10s48kHzBruit)
    ->Arg(static_cast<int>(Format::s16))
    ->Arg(static_cast<int>(Format::f32))
    ->Arg(static_cast<int>(Format::alaw))
    ->Unit(benchmark::kMillisecond);

}  // namespace
