// False messages of the FSK demodulator: hours of white Gaussian noise whose level steps every ten seconds
// through -80 .. 0 dBFS (clipped at full scale), and French speech from espeak-ng (five voices, three speeds,
// gains stepping through -40 .. +6 dB, clipped), fed as they come. Prints how many bursts were reported and how
// many passed their check: the goal is none.
//   faux_messages_fsk [--heures-bruit H] [--minutes-parole M] [--freq-bruit HZ]
#include "recepteur/fsk/demodulateur_fsk.h"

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

const char* const texte =
    "Bonjour, vous êtes bien chez Monsieur et Madame Lefèvre. Nous ne pouvons pas vous répondre pour le moment. "
    "Laissez-nous un message après le signal sonore et nous vous rappellerons dès que possible. "
    "Le train numéro huit cent quarante-deux à destination de Lyon Part-Dieu partira voie trois à dix-sept heures "
    "vingt-cinq. Les voyageurs sont priés de s'éloigner de la bordure du quai. "
    "Il était une fois, dans un petit village au bord de la mer, un vieux pêcheur qui parlait aux mouettes. "
    "Chaque matin, avant l'aube, il poussait sa barque sur les galets et chantait des airs que personne ne "
    "connaissait plus. Les enfants venaient l'écouter, assis sur les filets, et lui demandaient d'où venaient ces "
    "chansons. Il souriait, regardait l'horizon, et répondait que le vent les lui avait apprises. "
    "Votre correspondant est momentanément indisponible. Veuillez rappeler ultérieurement. "
    "Pour joindre le service client, tapez un. Pour suivre une commande, tapez deux. Pour toute autre demande, "
    "restez en ligne, un conseiller va prendre votre appel. Zéro un, vingt-trois, quarante-cinq, soixante-sept, "
    "quatre-vingt-neuf. Merci de votre patience. "
    "Le temps sera ensoleillé sur la moitié sud du pays, avec des passages nuageux sur la Bretagne et la Normandie. "
    "Les températures, en légère hausse, atteindront vingt-huit degrés à Marseille et vingt et un à Lille. "
    "Ah oui, bien sûr, je t'appelle demain sans faute, mais n'oublie pas le pain, hein, et les tomates aussi !";

struct Compte {
    double secondes = 0;
    long salves = 0, passees = 0;
};

void compter(const std::vector<Salve>& s, Compte& c, const char* ou) {
    for (const auto& v : s) {
        ++c.salves;
        if (v.controle_ok) {
            ++c.passees;
            std::printf("  message passe (%s) a %.3f s :", ou, v.debut_s);
            for (auto o : v.octets) std::printf(" %02X", o);
            std::printf("\n");
        }
    }
}

void bruit(double heures, double fs, Compte& c) {
    std::mt19937_64 g(31415926);
    std::normal_distribution<float> n(0.0f, 1.0f);
    const double niveaux[] = {-80, -60, -50, -40, -30, -20, -12, -6, -3, 0};
    DemodulateurFsk d(fs, 0);
    std::vector<float> x(std::size_t(10 * fs));
    std::vector<Salve> s;
    const long morceaux = long(heures * 360);
    for (long k = 0; k < morceaux; ++k) {
        float rms = float(std::pow(10.0, niveaux[k % 10] / 20));
        for (auto& v : x) v = std::clamp(rms * n(g), -1.0f, 1.0f);
        d.pousser(x.data(), x.size(), s);
        compter(s, c, "bruit");
        s.clear();
        c.secondes += 10;
    }
    d.terminer(s);
    compter(s, c, "bruit");
}

void parole(double minutes, Compte& c) {
    namespace fs = std::filesystem;
    const char* voix[] = {"fr", "fr+f2", "fr+m3", "fr+f4", "fr+m7"};
    const int vitesses[] = {130, 170, 220};
    const double gains_db[] = {-40, -20, -10, -3, 0, 6};
    int variante = 0;
    while (c.secondes < minutes * 60) {
        fs::path f = fs::temp_directory_path() / ("faux_messages_" + std::to_string(::getpid()) + ".wav");
        std::string cmd =
            std::string("espeak-ng -v ") + voix[variante % 5] + " -s " + std::to_string(vitesses[(variante / 5) % 3]) +
            " -p " + std::to_string(30 + 7 * (variante % 6)) + " -w '" + f.string() + "' \"" + texte + "\" 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            std::printf("espeak-ng a échoué\n");
            return;
        }
        SF_INFO info{};
        SNDFILE* sf = sf_open(f.c_str(), SFM_READ, &info);
        if (!sf) return;
        std::vector<float> x(std::size_t(info.frames));
        sf_readf_float(sf, x.data(), info.frames);
        sf_close(sf);
        fs::remove(f);
        float gain = float(std::pow(10.0, gains_db[variante % 6] / 20));
        for (auto& v : x) v = std::clamp(gain * v, -1.0f, 1.0f);
        DemodulateurFsk d(info.samplerate, 0);
        std::vector<Salve> s;
        d.pousser(x.data(), x.size(), s);
        d.terminer(s);
        compter(s, c, "parole");
        c.secondes += double(info.frames) / info.samplerate;
        ++variante;
    }
}

}  // namespace

int main(int argc, char** argv) {
    double heures = 10, minutes = 60, fs = 8000;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--heures-bruit")
            heures = std::atof(argv[i + 1]);
        else if (a == "--minutes-parole")
            minutes = std::atof(argv[i + 1]);
        else if (a == "--freq-bruit")
            fs = std::atof(argv[i + 1]);
    }
    auto t0 = std::chrono::steady_clock::now();
    Compte b, p;
    bruit(heures, fs, b);
    auto t1 = std::chrono::steady_clock::now();
    parole(minutes, p);
    auto t2 = std::chrono::steady_clock::now();
    std::printf("bruit blanc %.0f Hz : %.2f h, %ld salves signalées, %ld passant le contrôle (%.1f s)\n", fs,
                b.secondes / 3600, b.salves, b.passees, std::chrono::duration<double>(t1 - t0).count());
    std::printf("parole espeak-ng : %.1f min, %ld salves signalées, %ld passant le contrôle (%.1f s)\n",
                p.secondes / 60, p.salves, p.passees, std::chrono::duration<double>(t2 - t1).count());
    return b.passees + p.passees == 0 ? 0 : 1;
}
