// The DTMF caller-ID receiver beside spandsp's dtmf_rx on the same signals: spandsp's adsi_tx DTMF strings
// (A, ten random digits, C) at 8000 Hz in white Gaussian noise; SNR = the tones' power where they sound over
// the noise power in 0..4000 Hz. For each SNR it prints the strings read exactly, the bursts that passed their
// check and those of them whose digits were wrong (the figure that must stay at zero), and spandsp's exact reads.
// Then talk-off: speech from espeak-ng (five voices, three speeds, six gains) and music-like signals from sox,
// and ordinary dialling (numbers and service codes at a person's timing): the bursts reported, those passing,
// the clean digits seen, and the digits spandsp's dtmf_rx reads in the same samples.
//   banc_dtmf [--tirages N] [--de DB] [--a DB] [--pas DB] [--minutes-parole M] [--minutes-numerotation M]
#include "outils_recepteur.h"
#include "recepteur/dtmf/dtmf.h"

#include <spandsp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace recepteur;

namespace {

struct Options {
    int tirages = 200;
    double de = 0, a = 12, pas = 2;
    double minutes_parole = 60, minutes_numerotation = 8;
};

// spandsp's adsi_tx: the start digit and the number as one field, the end digit as the message type.
std::vector<float> dtmf_spandsp(const std::string& chaine) {
    return essais::salve_spandsp(ADSI_STANDARD_CLIP_DTMF, std::uint8_t(chaine.back()),
                                 {{std::uint8_t(chaine[0]), chaine.substr(1, chaine.size() - 2)}});
}

struct Resultat {
    int exacts = 0, passes = 0, faux_passes = 0, spandsp_exacts = 0;
};

void tirer(double rsb, std::mt19937_64& g, Resultat& r) {
    std::uniform_int_distribution<int> chiffre(0, 9);
    std::uniform_real_distribution<double> u(0, 1);
    std::string chaine = "A";
    for (int i = 0; i < 10; ++i) chaine += char('0' + chiffre(g));
    chaine += 'C';
    auto s = dtmf_spandsp(chaine);
    double p = 0;
    std::size_t nb = 0;
    for (float v : s)
        if (v != 0) p += double(v) * v, ++nb;
    p /= double(nb);
    const double sigma = std::sqrt(p / std::pow(10, rsb / 10));
    std::vector<float> x(std::size_t(8000 * (0.2 + 0.1 * u(g))), 0.0f);
    x.insert(x.end(), s.begin(), s.end());
    x.resize(x.size() + 8000, 0.0f);
    std::normal_distribution<float> loi(0.0f, float(sigma));
    for (auto& v : x) v += loi(g);

    DetecteurDtmf d(8000, 0);
    std::vector<Salve> sortie;
    d.pousser(x.data(), x.size(), sortie);
    d.terminer(sortie);
    bool exact = false;
    for (const auto& b : sortie) {
        if (!b.controle_ok) continue;
        ++r.passes;
        const std::string lu = std::string(1, b.chiffre_debut) + b.chiffres + std::string(1, b.chiffre_fin);
        if (lu == chaine)
            exact = true;
        else
            ++r.faux_passes;
    }
    r.exacts += exact && sortie.size() == 1;

    r.spandsp_exacts += essais::dtmf_spandsp(x) == chaine;
}

struct Compte {
    double secondes = 0;
    long salves = 0, passees = 0, chiffres = 0, chiffres_spandsp = 0;
};

void compter(const std::vector<float>& x, double fe, Compte& c) {
    DetecteurDtmf d(fe, 0);
    std::vector<Salve> sortie;
    d.pousser(x.data(), x.size(), sortie);
    d.terminer(sortie);
    c.salves += long(sortie.size());
    for (const auto& b : sortie) c.passees += b.controle_ok;
    c.chiffres += d.chiffres_lus;
    if (fe == 8000) c.chiffres_spandsp += long(essais::dtmf_spandsp(x).size());
    c.secondes += double(x.size()) / fe;
}

std::vector<float> lire(const std::string& commande, const std::filesystem::path& f) {
    if (std::system(commande.c_str()) != 0) return {};
    int fe = 0;
    auto x = essais::lire_audio(f, fe);
    std::filesystem::remove(f);
    return x;
}

const char* texte =
    "Bonjour, vous êtes bien sur la messagerie de Martin. Laissez un message après le bip sonore, je vous "
    "rappellerai dès que possible. Le numéro zéro six, douze, trente-quatre, cinquante-six, soixante-dix-huit. "
    "Pour joindre le service client, tapez un. Pour les horaires d'ouverture, tapez deux. Ne quittez pas, un "
    "conseiller va prendre votre appel. Merci de votre patience, et à bientôt.";

void parole(double minutes, Compte& c) {
    const auto f = std::filesystem::temp_directory_path() / ("banc_dtmf_" + std::to_string(::getpid()) + ".wav");
    const char* voix[] = {"fr", "fr+f2", "en-us+m3", "de+f4", "es+m7"};
    const int vitesses[] = {130, 170, 220};
    const double gains_db[] = {-40, -20, -10, -3, 0, 6};
    const char* musiques[] = {
        "synth 20 pluck G2 pluck B2 pluck D3 pluck G3 pluck D4 pluck G4 delay 0 .05 .1 .15 .2 .25 remix -",
        "synth 20 square 220 square 330 remix - tremolo 3 40",
        "synth 20 sine 600-1700 sine 1200-700 remix -",
        "synth 20 triangle 697 sine 1477 tremolo 6 90 remix -",
        "synth 20 pluck C4 pluck E4 pluck G4 pluck C5 remix -",
        "synth 20 sawtooth 110 sawtooth 165 sawtooth 220 remix - tremolo 1 60",
        "synth 20 pinknoise tremolo 4 80",
        "synth 20 sine 700-1600 sine 1250-1650 remix - tremolo 8 50"};
    for (int v = 0; c.secondes < minutes * 60; ++v) {
        std::string cmd;
        if (v % 3 == 2)
            cmd = "sox -n -r 8000 -c 1 '" + f.string() + "' " + musiques[(v / 3) % 8] + " 2>/dev/null";
        else
            cmd = std::string("espeak-ng -v ") + voix[v % 5] + " -s " + std::to_string(vitesses[(v / 5) % 3]) +
                  " --stdout \"" + texte + "\" 2>/dev/null | sox -t wav - -r 8000 '" + f.string() + "' 2>/dev/null";
        auto x = lire(cmd, f);
        if (x.empty()) {
            std::printf("échec : %s\n", cmd.c_str());
            return;
        }
        const float gain = float(std::pow(10.0, gains_db[v % 6] / 20));
        for (auto& e : x) e = std::clamp(gain * e, -1.0f, 1.0f);
        compter(x, 8000, c);
    }
}

// A person dialling: numbers, service codes and codes ended by #, 60 to 200 ms tones, 50 to 450 ms apart, a
// few seconds between numbers, in light noise.
void numerotation(double minutes, Compte& c) {
    std::mt19937_64 g(2718);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> chiffre(0, 9);
    const char* codes[] = {"*31#", "#31#", "*21*", "*#06#", "3615", "17", "112", "*43#"};
    constexpr double lignes[4] = {697, 770, 852, 941}, colonnes[4] = {1209, 1336, 1477, 1633};
    const std::string clavier = "123A456B789C*0#D";
    while (c.secondes < minutes * 60) {
        std::string n = u(g) < 0.3 ? codes[int(u(g) * 8)] : "";
        if (n.empty() || n.back() == '#' || n.back() == '*')
            for (int i = 0; i < 10; ++i) n += char('0' + chiffre(g));
        if (u(g) < 0.15) n = n.substr(0, 4 + std::size_t(u(g) * 3)) + "#";  // a code typed for a voice server
        std::vector<float> x(std::size_t(8000 * (1 + 3 * u(g))), 0.0f);
        for (char ch : n) {
            const auto i = clavier.find(ch);
            const double a = std::pow(10.0, (-10 - 15 * u(g)) / 20), fl = lignes[i / 4] * (1 + 0.02 * (u(g) - 0.5)),
                         fc = colonnes[i % 4] * (1 + 0.02 * (u(g) - 0.5));
            const auto duree = std::size_t(8000 * (0.06 + 0.14 * u(g)));
            for (std::size_t k = 0; k < duree; ++k) {
                const double t = double(k) / 8000;
                x.push_back(float(a * (std::sin(2 * M_PI * fl * t) + std::sin(2 * M_PI * fc * t))));
            }
            x.resize(x.size() + std::size_t(8000 * (0.05 + 0.4 * u(g))), 0.0f);
        }
        std::normal_distribution<float> loi(0.0f, 0.003f);
        for (auto& e : x) e += loi(g);
        compter(x, 8000, c);
    }
}

void afficher(const char* nom, const Compte& c) {
    std::printf(
        "%s : %.1f min, %ld salves signalées, %ld passant le contrôle, %ld chiffres nets vus ; spandsp "
        "dtmf_rx : %ld chiffres\n",
        nom, c.secondes / 60, c.salves, c.passees, c.chiffres, c.chiffres_spandsp);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--tirages"))
            o.tirages = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--de"))
            o.de = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--a"))
            o.a = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--pas"))
            o.pas = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--minutes-parole"))
            o.minutes_parole = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--minutes-numerotation"))
            o.minutes_numerotation = std::atof(argv[i + 1]);
    }
    std::printf("%8s %10s %10s %14s %10s\n", "RSB dB", "exactes", "passées", "fausses passées", "spandsp");
    for (double rsb = o.de; rsb <= o.a + 1e-9; rsb += o.pas) {
        std::mt19937_64 g(1000 + std::uint64_t(rsb * 10));
        Resultat r;
        for (int k = 0; k < o.tirages; ++k) tirer(rsb, g, r);
        std::printf("%8.1f %9.1f%% %10d %9d (%4.1f%%) %9.1f%%\n", rsb, 100.0 * r.exacts / o.tirages, r.passes,
                    r.faux_passes, r.passes ? 100.0 * r.faux_passes / r.passes : 0.0,
                    100.0 * r.spandsp_exacts / o.tirages);
    }
    Compte p, n;
    parole(o.minutes_parole, p);
    afficher("parole et musique", p);
    numerotation(o.minutes_numerotation, n);
    afficher("numérotation", n);
    return p.passees + n.salves == 0 ? 0 : 1;
}
