// The receiver window's event loop while a 10-hour recording is read (8000 Hz mono 16-bit WAV, noise with an
// ETSI burst every ten minutes, written block by block): a 1 ms timer measures the longest gap between two of
// its ticks from the opening to the end of the reading. Goal: under 50 ms. Also the bursts found, the reading's
// length and the process's peak resident memory (the recording itself is 576 MB). Then the whole recording in
// the detailed view, its spectrogram from a window under each column: the longest gap while it is drawn.
#include "analyser/recepteur_fenetre/fenetre_recepteur.h"
#include "analyser/recepteur_fenetre/modele_salves.h"
#include "analyser/recepteur_fenetre/vue_signal.h"

#include "standards/signal_normes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int freq_ech = 8000;
constexpr int heures = 10;
constexpr int minutes_entre_salves = 10;

std::string g_fichier;

std::string ecrire_fichier_long() {
    const std::string chemin = "/tmp/bench-recepteur-" + std::to_string(getpid()) + ".wav";
    SF_INFO info{};
    info.samplerate = freq_ech;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(chemin.c_str(), SFM_WRITE, &info);
    if (!f) return {};
    normes::ChampsMessage c;
    c.date = "12251830";
    c.numero = "0123456789";
    normes::ParametresSignal p;
    p.frequence_ech = freq_ech;
    const auto salve = normes::synthetiser(c, p);
    std::mt19937 alea(20261220);
    std::normal_distribution<float> bruit(0.0f, 0.003f);
    std::vector<float> minute(60 * freq_ech);
    for (int m = 0; m < heures * 60; ++m) {
        for (auto& v : minute) v = bruit(alea);
        if (m % minutes_entre_salves == 1)
            for (std::size_t k = 0; k < salve.size(); ++k) minute[k + freq_ech] += salve[k];
        sf_writef_float(f, minute.data(), static_cast<sf_count_t>(minute.size()));
    }
    sf_close(f);
    return chemin;
}

double memoire_max_mo() {
    std::ifstream s("/proc/self/status");
    for (std::string l; std::getline(s, l);)
        if (l.rfind("VmHWM:", 0) == 0) return std::atof(l.c_str() + 6) / 1024;
    return 0;
}

void BM_PauseBoucleFichierDixHeures(benchmark::State& etat) {
    double pire_ms = 0, duree_s = 0, pire_large_ms = 0;
    std::size_t salves = 0;
    for (auto _ : etat) {
        fenetre_recepteur::FenetreRecepteur fenetre;
        fenetre.show();
        QElapsedTimer horloge;
        qint64 dernier = -1, pire = 0;
        QTimer battement;
        battement.setInterval(1);
        QObject::connect(&battement, &QTimer::timeout, [&] {
            const qint64 t = horloge.nsecsElapsed();
            if (dernier >= 0) pire = std::max(pire, t - dernier);
            dernier = t;
        });
        QEventLoop boucle;
        QObject::connect(&fenetre, &fenetre_recepteur::FenetreRecepteur::lecture_finie, &boucle, &QEventLoop::quit);
        horloge.start();
        battement.start();
        QTimer::singleShot(0, &fenetre, [&] { fenetre.ouvrir(QString::fromStdString(g_fichier)); });
        boucle.exec();
        battement.stop();
        duree_s = double(horloge.nsecsElapsed()) / 1e9;
        pire_ms = std::max(pire_ms, double(pire) / 1e6);
        salves = fenetre.modele()->salves().size();
        // The whole of it shown: the gap around its spectrogram's reading.
        pire = 0;
        dernier = -1;
        battement.start();
        auto* vue = fenetre.signal();
        vue->montrer_etendue(0, vue->duree_totale_s());
        QEventLoop dessin;
        QTimer::singleShot(1500, &dessin, &QEventLoop::quit);
        dessin.exec();
        battement.stop();
        pire_large_ms = std::max(pire_large_ms, double(pire) / 1e6);
        if (!vue->spectrogramme_montre()) etat.SkipWithError("no spectrogram over the whole recording");
        if (fenetre.resultat().erreur) etat.SkipWithError(fenetre.resultat().erreur->c_str());
    }
    etat.counters["pause_max_ms"] = pire_ms;
    etat.counters["pause_vue_entiere_ms"] = pire_large_ms;
    etat.counters["lecture_s"] = duree_s;
    etat.counters["salves"] = double(salves);
    etat.counters["memoire_max_Mo"] = memoire_max_mo();
    if (salves != std::size_t(heures * 60 / minutes_entre_salves)) etat.SkipWithError("bursts missed");
}
BENCHMARK(BM_PauseBoucleFichierDixHeures)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_fichier = ecrire_fichier_long();
    if (g_fichier.empty()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::remove(g_fichier.c_str());
    return 0;
}
