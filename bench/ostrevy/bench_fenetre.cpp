// The Analyse command of the window, from the chosen file to the labels and a
// repaint, with the real progress bar, against the analysis alone, on a
// 10-minute recording: 14.4 million samples of noise at 24000 Hz, then one
// signal of the generator. The window may cost at most twice the analysis:
// the ratio of the two is printed after the table.
#include "analyser/fenetre_ostrevy.h"

#include "analyser/analyse.h"
#include "analyser/barre_progression.h"
#include "exemple.h"
#include "generator/generateur.h"

#include <QApplication>
#include <QLabel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t echantillons_bruit = 14'400'000;

std::string g_fichier;

// Header and signal as the generator saves them, the noise in between.
std::string ecrire_fichier_long() {
    tavolin::Generateur g;
    tavolin::generer(g, essais::selecteurs_exemple);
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
    if (form.Label5->text() != QString::fromUtf8(essais::labels_exemple[1]))
        etat.SkipWithError("the window did not show the message");
    etat.counters["position_barre"] = form.ProgressBar1->value();
    etat.SetItemsProcessed(etat.iterations() * (echantillons_bruit + tavolin::taille_fichier));
}

BENCHMARK(BM_AnalyseSeule)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CommandeAnalyseFenetre)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console table, and each benchmark's real time per iteration (the mean
// when there are repetitions) kept for the ratio.
class Rapporteur : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string nom = r.run_name.function_name;
            const bool moyenne = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            if (moyenne || (r.run_type == Run::RT_Iteration && !moyennes_.contains(nom))) {
                temps[nom] = r.GetAdjustedRealTime();
                if (moyenne) moyennes_.insert(nom);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> temps;

private:
    std::set<std::string> moyennes_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_fichier = ecrire_fichier_long();
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();
    std::remove(g_fichier.c_str());
    const auto seule = rapporteur.temps.find("BM_AnalyseSeule");
    const auto fenetre = rapporteur.temps.find("BM_CommandeAnalyseFenetre");
    if (seule != rapporteur.temps.end() && fenetre != rapporteur.temps.end() && seule->second > 0) {
        const double rapport = fenetre->second / seule->second;
        std::printf("fenêtre / analyse seule : %.2f (au plus 2) %s\n", rapport, rapport <= 2 ? "tenu" : "DÉPASSÉ");
    }
    return 0;
}
