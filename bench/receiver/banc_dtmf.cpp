// The DTMF caller-ID receiver beside spandsp's dtmf_rx on the same signals: spandsp's adsi_tx DTMF strings
// (A, ten random digits, C) at 8000 Hz in white Gaussian noise; SNR = the tones' power where they sound over
// the noise power in 0..4000 Hz. For each SNR it prints the strings read exactly, the bursts that passed their
// check and those of them whose digits were wrong (the figure that must stay at zero), and spandsp's exact reads.
//   banc_dtmf [--tirages N] [--de DB] [--a DB] [--pas DB]
#include "receiver/dtmf.h"

#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace recepteur;

namespace {

struct Options {
    int tirages = 200;
    double de = 0, a = 12, pas = 2;
};

std::vector<float> dtmf_spandsp(const std::string& chaine) {
    adsi_tx_state_t* tx = adsi_tx_init(nullptr, ADSI_STANDARD_CLIP_DTMF);
    std::uint8_t message[256];
    int n = adsi_add_field(tx, message, -1, std::uint8_t(chaine.back()), nullptr, 0);
    n = adsi_add_field(tx, message, n, std::uint8_t(chaine[0]),
                       reinterpret_cast<const std::uint8_t*>(chaine.data() + 1), int(chaine.size() - 2));
    adsi_tx_put_message(tx, message, n);
    std::vector<float> x;
    std::int16_t b[160];
    for (int k; (k = adsi_tx(tx, b, 160)) > 0;)
        for (int j = 0; j < k; ++j) x.push_back(float(b[j]) / 32768.0f);
    adsi_tx_free(tx);
    return x;
}

struct Resultat {
    int exacts = 0, passes = 0, faux_passes = 0, spandsp_exacts = 0;
};

void recu_spandsp(void* u, const char* chiffres, int n) { static_cast<std::string*>(u)->append(chiffres, std::size_t(n)); }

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

    std::string lu;
    dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, recu_spandsp, &lu);
    std::vector<std::int16_t> e(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        e[k] = static_cast<std::int16_t>(std::round(std::clamp(x[k], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    dtmf_rx(rx, e.data(), int(e.size()));
    dtmf_rx_free(rx);
    r.spandsp_exacts += lu == chaine;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--tirages")) o.tirages = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--de")) o.de = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--a")) o.a = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--pas")) o.pas = std::atof(argv[i + 1]);
    }
    std::printf("%8s %10s %10s %14s %10s\n", "RSB dB", "exactes", "passées", "fausses passées", "spandsp");
    for (double rsb = o.de; rsb <= o.a + 1e-9; rsb += o.pas) {
        std::mt19937_64 g(1000 + std::uint64_t(rsb * 10));
        Resultat r;
        for (int k = 0; k < o.tirages; ++k) tirer(rsb, g, r);
        std::printf("%8.1f %9.1f%% %10d %9d (%4.1f%%) %9.1f%%\n", rsb, 100.0 * r.exacts / o.tirages, r.passes,
                    r.faux_passes, r.passes ? 100.0 * r.faux_passes / r.passes : 0.0, 100.0 * r.spandsp_exacts / o.tirages);
    }
}
