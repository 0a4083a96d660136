// Speed of the FSK demodulator alone on ten minutes of 8000 Hz audio: silence with a burst every ten seconds
// or every minute (the gate's common case), continuous white noise at -30 dBFS, and the same bursts at 48000 Hz. Reports the
// time per sample and the process's peak resident memory.
#include "receiver/demodulateur_fsk.h"
#include "test_fsk_signaux.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <random>
#include <vector>

using namespace recepteur;

namespace {

// Ten minutes: white noise, or silence with a burst every `ecart_s` seconds (V.23 and Bell 202 in turn).
std::vector<float> dix_minutes(double fs, bool bruit, double ecart_s = 10) {
    std::vector<float> x(std::size_t(600 * fs), 0.0f);
    std::mt19937_64 g(99);
    if (bruit) {
        std::normal_distribution<double> n(0, std::pow(10.0, -30 / 20.0));
        for (auto& v : x) v = float(n(g));
        return x;
    }
    essai::Emission e;
    e.freq_ech = fs;
    for (int k = 0; k < int(600 / ecart_s); ++k) {
        e.phase = 0.1 * k;
        e.norme = k % 2 ? Norme::bell202 : Norme::v23;
        essai::synthetiser(x, ecart_s * k + 2.0, essai::message_tavolin(), e);
    }
    x.resize(std::size_t(600 * fs));
    return x;
}

void mesurer(benchmark::State& st, const std::vector<float>& x, double fs, std::size_t salves_attendues) {
    std::size_t salves = 0;
    for (auto _ : st) {
        DemodulateurFsk d(fs, 0);
        std::vector<Salve> s;
        for (std::size_t i = 0; i < x.size(); i += 4096) d.pousser(x.data() + i, std::min<std::size_t>(4096, x.size() - i), s);
        d.terminer(s);
        salves = 0;
        for (const auto& v : s) salves += v.controle_ok;
        benchmark::DoNotOptimize(s.data());
    }
    if (salves != salves_attendues) st.SkipWithError("bursts missed");
    st.counters["echantillons_par_s"] = benchmark::Counter(double(x.size()), benchmark::Counter::kIsIterationInvariantRate);
    st.counters["salves"] = double(salves);
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    st.counters["memoire_max_Mo"] = double(r.ru_maxrss) / 1024.0;
}

void silence_et_salves_8000(benchmark::State& st) {
    static const auto x = dix_minutes(8000, false);
    mesurer(st, x, 8000, 60);
}
void silence_et_salve_par_minute_8000(benchmark::State& st) {
    static const auto x = dix_minutes(8000, false, 60);
    mesurer(st, x, 8000, 10);
}
void bruit_continu_8000(benchmark::State& st) {
    static const auto x = dix_minutes(8000, true);
    mesurer(st, x, 8000, 0);
}
void silence_et_salves_48000(benchmark::State& st) {
    static const auto x = dix_minutes(48000, false);
    mesurer(st, x, 48000, 60);
}

}  // namespace

BENCHMARK(silence_et_salves_8000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(silence_et_salve_par_minute_8000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(bruit_continu_8000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(silence_et_salves_48000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
