// Ten minutes of 8000 Hz 16-bit audio as a user records a line: white noise at -40 dBFS with, every minute,
// one ETSI burst (spandsp's adsi_tx, V.23), one Bellcore burst (Bell 202) and one DTMF caller ID. Times the
// whole receiver command (file to bursts), the reader alone, the DTMF detector alone, and on the same file
// spandsp's adsi_rx (one receiver per standard, as a user of it needs) and minimodem (one run per tone pair).
// Reports the bursts found and the process's peak resident memory. With CLIP_BANC_FICHIER=path in the
// environment the file is also copied there, to time the command line itself (hyperfine).
#include "outils_recepteur.h"

#include "recepteur/dtmf/dtmf.h"
#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/noyau/recepteur.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <spandsp.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>

using namespace essais;

namespace {

constexpr int fe = 8000;

struct Fichier {
    DossierTemporaire dossier;
    fs::path chemin;
    Echantillons x;
    std::vector<std::int16_t> x16;

    Fichier() {
        chemin = dossier.chemin / "dix_minutes.wav";
        auto clip = salve_spandsp(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID,
                                  {{CLIP_DATETIME, "12251830"}, {CLIP_CALLER_NUMBER, "0123456789"}});
        auto classe = salve_spandsp(ADSI_STANDARD_CLASS, CLASS_SDMF_CALLERID, {{0, "12251830"}, {0, "5551234567"}});
        auto dtmf = salve_spandsp(ADSI_STANDARD_CLIP_DTMF, 0, {{'A', "0123456789"}, {'C', ""}});
        x = bruit(600, 0.01, 42);
        for (int minute = 0; minute < 10; ++minute) {
            std::size_t base = static_cast<std::size_t>(minute) * 60 * fe;
            for (auto [salve, decalage] : {std::pair{&clip, 5.0}, {&classe, 20.0}, {&dtmf, 40.0}})
                for (std::size_t k = 0; k < salve->size(); ++k)
                    x[base + static_cast<std::size_t>(decalage * fe) + k] += (*salve)[k];
        }
        ecrire_audio(chemin, x, fe, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        if (const char* copie = std::getenv("CLIP_BANC_FICHIER"))
            fs::copy_file(chemin, copie, fs::copy_options::overwrite_existing);
        x16.resize(x.size());
        for (std::size_t k = 0; k < x.size(); ++k)
            x16[k] = static_cast<std::int16_t>(std::lround(std::clamp(x[k], -1.0f, 32767.0f / 32768) * 32768));
    }
};

Fichier& fichier() {
    static Fichier f;
    return f;
}

void memoire(benchmark::State& etat) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    etat.counters["pic_memoire_Mo"] = double(u.ru_maxrss) / 1024;
}

void commande_entiere(benchmark::State& etat) {
    auto& f = fichier();
    std::size_t salves = 0, justes = 0;
    for (auto _ : etat) {
        auto r = recepteur::recevoir_chemin(f.chemin.string());
        salves = r.salves.size();
        justes = 0;
        for (const auto& s : r.salves) justes += s.controle_ok;
        benchmark::DoNotOptimize(r);
    }
    etat.counters["salves"] = double(salves);
    etat.counters["controle_correct"] = double(justes);
    memoire(etat);
}

void lecture_seule(benchmark::State& etat) {
    auto& f = fichier();
    std::vector<float> bloc(16384);
    for (auto _ : etat) {
        recepteur::LecteurAudio l;
        if (!recepteur::ouvrir_chemin(l, f.chemin.string())) std::abort();
        while (true) {
            const auto lues = recepteur::lire_trames(l, bloc.data(), bloc.size());
            if (!lues || *lues == 0) break;
            benchmark::DoNotOptimize(bloc.data());
        }
    }
}

void dtmf_seul(benchmark::State& etat) {
    auto& f = fichier();
    std::size_t salves = 0;
    for (auto _ : etat) {
        recepteur::DetecteurDtmf d(fe, 0);
        std::vector<recepteur::Salve> sortie;
        for (std::size_t k = 0; k < f.x.size(); k += 16384)
            d.pousser(f.x.data() + k, std::min<std::size_t>(16384, f.x.size() - k), sortie);
        d.terminer(sortie);
        salves = sortie.size();
    }
    etat.counters["salves"] = double(salves);
}

void spandsp_adsi_rx(benchmark::State& etat) {
    auto& f = fichier();
    int messages = 0;
    auto recu = [](void* u, const std::uint8_t*, int) { ++*static_cast<int*>(u); };
    const int norme = static_cast<int>(etat.range(0));
    for (auto _ : etat) {
        messages = 0;
        adsi_rx_state_t* rx = adsi_rx_init(nullptr, norme, recu, &messages);
        for (std::size_t k = 0; k < f.x16.size(); k += 160)
            adsi_rx(rx, f.x16.data() + k, static_cast<int>(std::min<std::size_t>(160, f.x16.size() - k)));
        adsi_rx_free(rx);
    }
    etat.counters["messages"] = messages;
}

void minimodem(benchmark::State& etat) {
    auto& f = fichier();
    const bool bell = etat.range(0) != 0;
    std::string c =
        "minimodem --rx -q -f '" + f.chemin.string() + "'" + (bell ? "" : " -M 1300 -S 2100") + " 1200 >/dev/null 2>&1";
    for (auto _ : etat)
        if (commande(c) != 0) etat.SkipWithError("minimodem");
}

}  // namespace

BENCHMARK(commande_entiere)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(lecture_seule)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(dtmf_seul)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(spandsp_adsi_rx)
    ->ArgName("norme")
    ->Arg(ADSI_STANDARD_CLIP)
    ->Arg(ADSI_STANDARD_CLASS)
    ->Arg(ADSI_STANDARD_CLIP_DTMF)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(minimodem)->ArgName("bell202")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
