// Speed of the FSK demodulator alone on ten minutes of 8000 Hz audio: silence with a burst every ten seconds
// or every minute (the gate's common case), continuous white noise at -30 dBFS, and the bursts every ten seconds
// at 48000 Hz; spandsp's adsi_rx on the one-a-minute file beside (its V.23 receiver; it passes none of these
// messages, whose length byte counts the whole message). Reports samples per second and the peak resident memory
// of the process (the test signals included).
#include "recepteur/fsk/demodulateur_fsk.h"
#include "test_fsk_signaux.h"

#include <benchmark/benchmark.h>
#include <spandsp.h>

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
        e.norme = k % 2 ? Modulation::bell202 : Modulation::v23;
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
        for (std::size_t i = 0; i < x.size(); i += 4096)
            d.pousser(x.data() + i, std::min<std::size_t>(4096, x.size() - i), s);
        d.terminer(s);
        salves = 0;
        for (const auto& v : s) salves += v.controle_ok;
        benchmark::DoNotOptimize(s.data());
    }
    if (salves != salves_attendues) st.SkipWithError("bursts missed");
    st.counters["echantillons_par_s"] =
        benchmark::Counter(double(x.size()), benchmark::Counter::kIsIterationInvariantRate);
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

// spandsp's adsi_rx (V.23) on the same file as 16-bit samples, for comparison.
void adsi_rx_spandsp_salve_par_minute_8000(benchmark::State& st) {
    static const auto x = dix_minutes(8000, false, 60);
    static const auto b = [] {
        std::vector<std::int16_t> r(x.size());
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = std::int16_t(std::lround(x[i] * 32767.0f));
        return r;
    }();
    int messages = 0;
    for (auto _ : st) {
        messages = 0;
        adsi_rx_state_t* rx = adsi_rx_init(
            nullptr, ADSI_STANDARD_CLIP, [](void* u, const std::uint8_t*, int) { ++*static_cast<int*>(u); }, &messages);
        for (std::size_t i = 0; i < b.size(); i += 160)
            adsi_rx(rx, b.data() + i, int(std::min<std::size_t>(160, b.size() - i)));
        adsi_rx_free(rx);
    }
    st.counters["echantillons_par_s"] =
        benchmark::Counter(double(x.size()), benchmark::Counter::kIsIterationInvariantRate);
    st.counters["salves"] = double(messages);
}

}  // namespace

BENCHMARK(adsi_rx_spandsp_salve_par_minute_8000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(silence_et_salves_8000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(silence_et_salve_par_minute_8000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(bruit_continu_8000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(silence_et_salves_48000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
