// False alert signals and TDD text over speech and noise: espeak-ng speaking French and English (eight voices,
// three speeds, pitches and gains stepping through -30 .. +6 dB, clipped), fed to the receiver's alert detector
// and TDD demodulator at the speech's own rate and at 8000 Hz, and the 8000 Hz copy to spandsp's tone detector
// set for the same alert (the reference); then white Gaussian noise at 8000 Hz whose level steps every ten
// seconds through -60 .. 0 dBFS, to the same three. Prints the counts: the goal is none.
//   fausses_alertes [--minutes M] [--minutes-bruit M]
#include "recepteur/alerte/alerte.h"
#include "recepteur/tdd/tdd.h"

#include "alertes_spandsp.h"

#include <samplerate.h>
#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace recepteur;

namespace {

const char* const textes[] = {
    "Bonjour, ici le standard de la mairie. Pour l'état civil, tapez un ; pour les écoles, tapez deux. "
    "Les horaires d'ouverture sont de huit heures trente à dix-sept heures, du lundi au vendredi. "
    "Attends, je te passe ta sœur, elle voulait te dire quelque chose au sujet de dimanche. "
    "Siffle, siffle encore, chuchote, chut, psst ! Il fait chaud, hein ? Oui, oui, c'est ça, à tout à l'heure.",
    "Hello, you have reached the front desk. Please hold while we transfer your call to the next available agent. "
    "Your call is important to us. The weather tomorrow will be sunny with a high of seventy-five degrees. "
    "Whistle, hiss, shush, see, she sells sea shells by the sea shore. Eeee, iiii, yes, yes, absolutely. "
    "Call me back at five five five, one two three four, any time after six in the evening.",
};

struct Compte {
    double secondes = 0;
    long alertes = 0, alertes_8000 = 0, spandsp = 0, tdd = 0, tdd_8000 = 0;
};

std::vector<float> vers_8000(const std::vector<float>& x, int fe) {
    std::vector<float> y(static_cast<std::size_t>(std::ceil(x.size() * 8000.0 / fe)) + 16);
    SRC_DATA d{};
    d.data_in = x.data();
    d.input_frames = static_cast<long>(x.size());
    d.data_out = y.data();
    d.output_frames = static_cast<long>(y.size());
    d.src_ratio = 8000.0 / fe;
    if (src_simple(&d, SRC_SINC_MEDIUM_QUALITY, 1) != 0) return {};
    y.resize(static_cast<std::size_t>(d.output_frames_gen));
    return y;
}

void mesurer(const std::vector<float>& x, int fe, long& alertes, long& tdd) {
    DetecteurAlerte a(fe, 0);
    DemodulateurTdd t(fe, 0);
    std::vector<Alerte> va;
    std::vector<Salve> vt;
    a.pousser(x.data(), x.size(), va);
    a.terminer(va);
    t.pousser(x.data(), x.size(), vt);
    t.terminer(vt);
    for (const auto& v : va)
        std::printf("  alerte à %.3f s (%d Hz) : %.1f ms, %.1f / %.1f Hz\n", v.debut_s, fe, v.duree_s * 1000,
                    v.freq_bas, v.freq_haut);
    for (const auto& v : vt) std::printf("  tdd à %.3f s (%d Hz) : « %s »\n", v.debut_s, fe, v.texte.c_str());
    alertes += static_cast<long>(va.size());
    tdd += static_cast<long>(vt.size());
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 60, minutes_bruit = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--minutes") minutes = std::atof(argv[i + 1]);
        if (std::string(argv[i]) == "--minutes-bruit") minutes_bruit = std::atof(argv[i + 1]);
    }
    namespace fs = std::filesystem;
    const char* voix[] = {"fr", "fr+f2", "fr+m3", "fr+f4", "en", "en+f3", "en-us+m7", "en-us+f5"};
    const int vitesses[] = {130, 175, 230};
    const double gains_db[] = {-30, -15, -6, 0, 6};
    const auto t0 = std::chrono::steady_clock::now();
    Compte c;
    for (int variante = 0; c.secondes < minutes * 60; ++variante) {
        const fs::path f = fs::temp_directory_path() / ("fausses_alertes_" + std::to_string(::getpid()) + ".wav");
        const int v = variante % 8;
        const std::string cmd = std::string("espeak-ng -v ") + voix[v] + " -s " +
                                std::to_string(vitesses[(variante / 8) % 3]) + " -p " +
                                std::to_string(20 + 9 * (variante % 7)) + " -w '" + f.string() + "' \"" +
                                textes[v < 4 ? 0 : 1] + "\" 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            std::printf("espeak-ng a échoué\n");
            return 2;
        }
        SF_INFO info{};
        SNDFILE* sf = sf_open(f.c_str(), SFM_READ, &info);
        if (!sf) return 2;
        std::vector<float> x(static_cast<std::size_t>(info.frames));
        sf_readf_float(sf, x.data(), info.frames);
        sf_close(sf);
        fs::remove(f);
        const float gain = static_cast<float>(std::pow(10.0, gains_db[variante % 5] / 20));
        for (auto& e : x) e = std::clamp(gain * e, -1.0f, 1.0f);

        mesurer(x, info.samplerate, c.alertes, c.tdd);
        const auto y = vers_8000(x, info.samplerate);
        mesurer(y, 8000, c.alertes_8000, c.tdd_8000);
        std::vector<std::int16_t> e(y.size());
        for (std::size_t k = 0; k < y.size(); ++k)
            e[k] = static_cast<std::int16_t>(std::lround(std::clamp(y[k], -1.0f, 1.0f) * 32767));
        c.spandsp += essais::alertes_spandsp(e.data(), e.size());
        c.secondes += static_cast<double>(info.frames) / info.samplerate;
    }
    const double duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    Compte b;
    std::mt19937_64 g(27182818);
    std::normal_distribution<float> loi(0.0f, 1.0f);
    const double niveaux[] = {-60, -50, -40, -30, -20, -12, -6, -3, 0};
    std::vector<float> x(80000);
    std::vector<std::int16_t> e(x.size());
    for (long k = 0; b.secondes < minutes_bruit * 60; ++k) {
        const float rms = static_cast<float>(std::pow(10.0, niveaux[k % 9] / 20));
        for (auto& v : x) v = std::clamp(rms * loi(g), -1.0f, 1.0f);
        mesurer(x, 8000, b.alertes, b.tdd);
        for (std::size_t j = 0; j < x.size(); ++j) e[j] = static_cast<std::int16_t>(std::lround(x[j] * 32767));
        b.spandsp += essais::alertes_spandsp(e.data(), e.size());
        b.secondes += 10;
    }
    std::printf("parole espeak-ng : %.1f min (%.0f s de calcul)\n", c.secondes / 60, duree);
    std::printf("  signaux d'alerte du récepteur : %ld à la fréquence d'origine, %ld à 8000 Hz\n", c.alertes,
                c.alertes_8000);
    std::printf("  détecteur de tonalités de spandsp (super_tone_rx), 8000 Hz : %ld\n", c.spandsp);
    std::printf("  salves TDD du récepteur : %ld à la fréquence d'origine, %ld à 8000 Hz\n", c.tdd, c.tdd_8000);
    std::printf("bruit blanc 8000 Hz : %.1f min\n", b.secondes / 60);
    std::printf("  signaux d'alerte du récepteur : %ld ; détecteur de spandsp : %ld ; salves TDD : %ld\n", b.alertes,
                b.spandsp, b.tdd);
    return c.alertes + c.alertes_8000 + c.tdd + c.tdd_8000 + b.alertes + b.tdd == 0 ? 0 : 1;
}
