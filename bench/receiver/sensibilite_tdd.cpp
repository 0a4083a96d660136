// Sensitivity of the TDD demodulator beside spandsp's adsi_rx, on the same signals: spandsp's adsi_tx sending a
// random text of capitals, spaces and digits (45.45 bit/s) at 8000 Hz with white Gaussian noise; SNR = the tones'
// power where they sound over the noise power in 0..4000 Hz, 1 dB steps; each draw its own text, noise and start;
// a second of silence after the noise.
// Prints the share of texts read exactly by each, the share this receiver called framed without error but got
// wrong, and the SNR of the 50 % and 90 % points.
//   sensibilite_tdd [--tirages N] [--de DB] [--a DB]
#include "recepteur/tdd/tdd.h"
#include "point_sensibilite.h"
#include "test_fsk_signaux.h"

#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <string>
#include <vector>

using namespace recepteur;

namespace {

struct Tirage {
    std::vector<float> x;
    std::string texte;
};

Tirage tirer(double rsb, std::uint64_t graine) {
    std::mt19937_64 g(graine);
    std::uniform_real_distribution<double> u(0, 1);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
    Tirage t;
    for (int i = 0; i < 12; ++i) t.texte += alphabet[std::size_t(u(g) * double(alphabet.size())) % alphabet.size()];
    while (t.texte.back() == ' ' || t.texte.front() == ' ') t.texte = t.texte.substr(1) + "X";
    adsi_tx_state_t* tx = adsi_tx_init(nullptr, ADSI_STANDARD_TDD);
    std::uint8_t message[256];
    int n = adsi_add_field(tx, message, -1, 0, nullptr, 0);
    n = adsi_add_field(tx, message, n, 0, reinterpret_cast<const std::uint8_t*>(t.texte.data()),
                       static_cast<int>(t.texte.size()));
    adsi_tx_put_message(tx, message, n);
    std::vector<float> s;
    std::int16_t b[160];
    for (int k; s.size() < 20 * 8000 && (k = adsi_tx(tx, b, 160)) > 0;)
        for (int j = 0; j < k; ++j) s.push_back(float(b[j]) / 32768.0f);
    adsi_tx_free(tx);
    double e = 0;
    std::size_t nb = 0;
    for (float v : s)
        if (v != 0) {
            e += double(v) * v;
            ++nb;
        }
    t.x.assign(std::size_t((0.3 + 0.2 * u(g)) * 8000), 0.0f);
    t.x.insert(t.x.end(), s.begin(), s.end());
    t.x.resize(t.x.size() + 4000, 0.0f);
    essai::ajouter_bruit(t.x, 8000, std::sqrt(2 * e / double(std::max<std::size_t>(nb, 1))), rsb, g);
    // A second of silence after the noise: spandsp's receiver hands on the text once the carrier drops.
    t.x.resize(t.x.size() + 8000, 0.0f);
    for (auto& v : t.x) v = std::clamp(v, -1.0f, 1.0f);
    return t;
}

struct Resultat {
    bool exact = false, faux_sans_erreur = false, spandsp = false;
};

void texte_spandsp(void* u, const std::uint8_t* msg, int len) {
    if (len > 0) static_cast<std::string*>(u)->append(reinterpret_cast<const char*>(msg), std::size_t(len));
}

Resultat lire(const Tirage& t) {
    Resultat r;
    DemodulateurTdd d(8000, 0);
    std::vector<Salve> s;
    for (std::size_t i = 0; i < t.x.size(); i += 160) d.pousser(t.x.data() + i, std::min<std::size_t>(160, t.x.size() - i), s);
    d.terminer(s);
    for (const auto& v : s) {
        if (v.texte == t.texte) r.exact = true;
        else if (v.controle_ok) r.faux_sans_erreur = true;
    }
    std::string lu;
    adsi_rx_state_t* rx = adsi_rx_init(nullptr, ADSI_STANDARD_TDD, texte_spandsp, &lu);
    std::vector<std::int16_t> b(t.x.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::int16_t(std::lround(std::clamp(t.x[i] * 32767.0f, -32768.0f, 32767.0f)));
    for (std::size_t i = 0; i < b.size(); i += 160) adsi_rx(rx, b.data() + i, int(std::min<std::size_t>(160, b.size() - i)));
    adsi_rx_free(rx);
    r.spandsp = lu.find(t.texte) != std::string::npos && lu.size() <= t.texte.size() + 2;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int tirages = 100, de = -10, a = 8;
    for (int i = 1; i < argc; ++i) {
        std::string o = argv[i];
        if (o == "--tirages" && i + 1 < argc)
            tirages = std::atoi(argv[++i]);
        else if (o == "--de" && i + 1 < argc)
            de = std::atoi(argv[++i]);
        else if (o == "--a" && i + 1 < argc)
            a = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage : %s [--tirages N] [--de DB] [--a DB]\n", argv[0]);
            return 2;
        }
    }
    std::printf("TDD, salves de adsi_tx (spandsp), 45.45 bit/s, %d tirages par point\n", tirages);
    std::printf("RSB dB  recepteur  faux sans erreur  spandsp\n");
    std::vector<double> x, pr, ps;
    for (int db = de; db <= a; ++db) {
        int nr = 0, nf = 0, ns = 0;
        for (int k = 0; k < tirages; k += 12) {
            std::vector<std::future<Resultat>> f;
            for (int j = k; j < std::min(tirages, k + 12); ++j)
                f.push_back(std::async(std::launch::async, [db, j] {
                    return lire(tirer(db, 7000003ull * std::uint64_t(db + 100) + std::uint64_t(j)));
                }));
            for (auto& v : f) {
                const Resultat r = v.get();
                nr += r.exact;
                nf += r.faux_sans_erreur;
                ns += r.spandsp;
            }
        }
        x.push_back(db);
        pr.push_back(double(nr) / tirages);
        ps.push_back(double(ns) / tirages);
        std::printf("%6d  %8.0f %%  %16d  %6.0f %%\n", db, 100.0 * nr / tirages, nf, 100.0 * ns / tirages);
        std::fflush(stdout);
    }
    for (double niv : {0.5, 0.9})
        std::printf("point %2.0f %% : recepteur %.1f dB, spandsp %.1f dB\n", 100 * niv, point(x, pr, niv),
                    point(x, ps, niv));
    return 0;
}
