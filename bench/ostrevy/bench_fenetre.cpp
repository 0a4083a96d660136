// The Analyse command of the window, from the chosen file to the labels and a
// repaint, with the real progress bar, against the analysis alone, on a
// 10-minute recording: 14.4 million samples of noise at 24000 Hz, then one
// signal of the generator. The window may cost at most twice the analysis.
#include "analyser/fenetre_ostrevy.h"

#include "analyser/analyse.h"
#include "analyser/barre_progression.h"
#include "generator/generateur.h"

#include <QApplication>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t echantillons_bruit = 14'400'000;

std::string g_fichier;

// Header and signal as the generator saves them, the noise in between.
std::string ecrire_fichier_long() {
    tavolin::Generateur g;
    tavolin::generer(g, tavolin::Selecteurs{1, 2, 2, 5, 1, 8, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const auto& image = g.image_wav.octets;

    std::vector<std::uint8_t> bruit(echantillons_bruit);
    std::mt19937 alea(20261220);
    for (auto& e : bruit) e = static_cast<std::uint8_t>(alea() >> 24);

    std::string chemin = "/tmp/bench-ostrevy-" + std::to_string(getpid()) + ".wav";
    std::ofstream f(chemin, std::ios::binary);
    f.write(reinterpret_cast<const char*>(image.data()), tavolin::taille_entete);
    f.write(reinterpret_cast<const char*>(bruit.data()), static_cast<std::streamsize>(bruit.size()));
    f.write(reinterpret_cast<const char*>(image.data()) + tavolin::taille_entete,
            tavolin::taille_fichier - tavolin::taille_entete);
    return chemin;
}

void verifier(benchmark::State& etat, const ostrevy::ResultatAnalyse& r) {
    if (r.erreur || !r.libelles.Label5 || r.message_clip[1] != 128) etat.SkipWithError("the signal was not decoded");
}

void BM_AnalyseSeule(benchmark::State& etat) {
    for (auto _ : etat) {
        ostrevy::Progression p;
        auto r = ostrevy::analyser_fichier(g_fichier, p);
        benchmark::DoNotOptimize(r.message_clip.data());
        verifier(etat, r);
    }
    etat.SetItemsProcessed(etat.iterations() * (echantillons_bruit + tavolin::taille_fichier));
}

void BM_CommandeAnalyseFenetre(benchmark::State& etat) {
    ostrevy::TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    const QString chemin = QString::fromStdString(g_fichier);
    for (auto _ : etat) {
        form.analyser_chemin(chemin);
        QCoreApplication::processEvents();  // the repaint after the handler
    }
    if (form.Label5->text() != QStringLiteral("128 25: message d appel de longueur 25 octets"))
        etat.SkipWithError("the window did not show the message");
    etat.counters["position_barre"] = form.ProgressBar1->value();
    etat.SetItemsProcessed(etat.iterations() * (echantillons_bruit + tavolin::taille_fichier));
}

BENCHMARK(BM_AnalyseSeule)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CommandeAnalyseFenetre)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_fichier = ecrire_fichier_long();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(g_fichier.c_str());
    return 0;
}
