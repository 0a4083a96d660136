// The FSK gate's first look at whole blocks without a low-pass (passer_fermes): over a mark tone in noise near the
// gate's threshold, a large DC under little noise, energies near the gate's floor, silence and damaged samples,
// every block it passes is one regarder_bloc finds shut, every decision is the same as with regarder_bloc on every
// block, and the ring holds the same samples.
#include "recepteur/fsk/fsk_entree.h"
#include "recepteur/fsk/fsk_porte.h"
#include "recepteur/fsk/fsk_tons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using namespace recepteur;

namespace {

struct CasPorte {
    double freq_ech;
    int norme;            // the mark tone's: 0 V.23, 1 Bell 202
    std::size_t morceau;  // samples pushed at a time
};

void PrintTo(const CasPorte& c, std::ostream* os) {
    *os << c.freq_ech << " Hz, " << (c.norme ? "Bell 202" : "V.23") << ", " << c.morceau << " at a time";
}

// Spans of a few blocks each: the mark tone over noise with amplitudes around the gate's threshold (a pure tone
// over white noise opens it from about 1.28 times the noise's RMS), random bits, a large DC under little noise,
// noise whose energy over two blocks is near 1e-14, silence, and damaged samples.
std::vector<float> signal(const CasPorte& c, std::mt19937& alea) {
    std::normal_distribution<double> bruit(0, 1);
    std::uniform_real_distribution<double> u(0, 1);
    const auto total = std::size_t(c.freq_ech * 20);
    const std::size_t bloc = taille_bloc(c.freq_ech);
    std::vector<float> x;
    x.reserve(total + 64 * bloc);
    double phase = 0;
    while (x.size() < total) {
        const std::size_t n = bloc * (1 + alea() % 12) + alea() % bloc;
        const double tirage = u(alea);
        const double sigma = 0.01 * std::pow(10, -2 * u(alea));
        if (tirage < 0.45) {
            const double a = sigma * (1.0 + 0.7 * u(alea));
            const double f = tons[c.norme].marque;
            for (std::size_t k = 0; k < n; ++k) {
                phase += 2 * std::numbers::pi * f / c.freq_ech;
                x.push_back(float(a * std::cos(phase) + sigma * bruit(alea)));
            }
        } else if (tirage < 0.6) {
            const auto par_bit = std::size_t(c.freq_ech / debit);
            int b = 1;
            for (std::size_t k = 0; k < n; ++k) {
                if (k % par_bit == 0) b = u(alea) < 0.6;
                phase += 2 * std::numbers::pi * (b ? tons[c.norme].marque : tons[c.norme].espace) / c.freq_ech;
                x.push_back(float(2 * sigma * std::cos(phase) + sigma * bruit(alea)));
            }
        } else if (tirage < 0.7) {
            const double dc = u(alea) < 0.5 ? 0.7 : -0.3;
            for (std::size_t k = 0; k < n; ++k) x.push_back(float(dc + 1e-4 * bruit(alea)));
        } else if (tirage < 0.8) {
            // Two blocks of noise of this RMS hold about 1e-14, with or without a tone.
            const double s = std::sqrt(1e-14 / double(2 * bloc)) * (0.5 + u(alea));
            const double a = u(alea) < 0.5 ? 1.3 * s : 0;
            for (std::size_t k = 0; k < n; ++k) {
                phase += 2 * std::numbers::pi * tons[c.norme].marque / c.freq_ech;
                x.push_back(float(a * std::cos(phase) + s * bruit(alea)));
            }
        } else if (tirage < 0.88) {
            x.insert(x.end(), n, 0.0f);
        } else {
            for (std::size_t k = 0; k < n; ++k) x.push_back(float(sigma * bruit(alea)));
        }
        if (u(alea) < 0.08) {
            constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
            constexpr float abimes[] = {nan, inf, -inf, 1e20f, -1e31f, 3e15f};
            x[x.size() - 1 - alea() % std::min<std::size_t>(n, x.size())] = abimes[alea() % 6];
        }
    }
    return x;
}

struct Decisions {
    std::vector<bool> ouvert;  // each block's
    std::vector<bool> passe;   // each block passed by passer_fermes
    std::vector<float> anneau;
};

// The gate over x as the demodulator runs it while no replay runs, with or without passer_fermes first.
Decisions decider(const CasPorte& c, const std::vector<float>& x, bool rapide) {
    const std::size_t bloc = taille_bloc(c.freq_ech);
    constexpr std::size_t taille = 4096;
    EntreeFsk e;
    preparer_entree(e, c.freq_ech, 1, bloc, taille);
    PorteFsk p;
    preparer_porte(p, bloc, std::lround(c.freq_ech));
    Decisions d;
    for (std::size_t debut_morceau = 0; debut_morceau < x.size(); debut_morceau += c.morceau) {
        const float* m = x.data() + debut_morceau;
        const std::size_t nm = std::min(c.morceau, x.size() - debut_morceau);
        for (std::size_t i = 0; i < nm;) {
            if (rapide && e.nb_tampon == 0) {
                const std::size_t debut = std::size_t(e.n) & e.masque;
                const std::size_t nb = std::min(nm - i, e.masque + 1 - debut) / bloc;
                const std::size_t k = nb > 0 ? passer_fermes(p, m + i, e.brut.data() + debut, nb) : 0;
                d.ouvert.insert(d.ouvert.end(), k, false);
                d.passe.insert(d.passe.end(), k, true);
                e.n += std::int64_t(k * bloc);
                i += k * bloc;
                if (i == nm) break;
            }
            i += remplir(e, m + i, nm - i);
            if (!bloc_plein(e)) continue;
            const float* b = fermer_bloc(e);
            const std::int64_t n = e.n;
            const float* avant = !p.bloc_prec_fait && n >= 2 * std::int64_t(bloc)
                                     ? e.brut.data() + ((std::size_t(n) - 2 * bloc) & e.masque)
                                     : nullptr;
            regarder_bloc(p, b, n, avant);
            d.ouvert.push_back(p.dernier_ouvert == n);
            d.passe.push_back(false);
        }
    }
    for (std::size_t k = 0; k < taille; ++k) d.anneau.push_back(e.brut[(std::size_t(e.n) + k) & e.masque]);
    return d;
}

class PorteRapide : public ::testing::TestWithParam<CasPorte> {};

TEST_P(PorteRapide, memes_decisions_que_regarder_bloc_partout) {
    const CasPorte c = GetParam();
    std::mt19937 alea(std::uint32_t(c.freq_ech) + 17 * std::uint32_t(c.norme) + std::uint32_t(c.morceau));
    const std::vector<float> x = signal(c, alea);
    const Decisions exactes = decider(c, x, false), rapides = decider(c, x, true);
    ASSERT_EQ(exactes.ouvert.size(), rapides.ouvert.size());
    std::size_t ouverts = 0, passes = 0, laisses = 0;
    for (std::size_t k = 0; k < exactes.ouvert.size(); ++k) {
        ASSERT_EQ(exactes.ouvert[k], rapides.ouvert[k]) << "bloc " << k;
        ouverts += exactes.ouvert[k];
        passes += rapides.passe[k];
        laisses += !rapides.passe[k] && !exactes.ouvert[k];
    }
    for (std::size_t k = 0; k < exactes.anneau.size(); ++k) {
        std::uint32_t a, b;
        std::memcpy(&a, &exactes.anneau[k], sizeof a);
        std::memcpy(&b, &rapides.anneau[k], sizeof b);
        ASSERT_EQ(a, b) << "échantillon " << k << " de l'anneau";
    }
    // Both ways were taken: blocks passed at once, blocks shut left to regarder_bloc, and openings.
    EXPECT_GT(passes, exactes.ouvert.size() / 10);
    EXPECT_GT(laisses, 20u);
    EXPECT_GT(ouverts, 20u);
}

INSTANTIATE_TEST_SUITE_P(Frequences, PorteRapide,
                         ::testing::Values(CasPorte{8000, 0, 4096}, CasPorte{8000, 1, 4096}, CasPorte{8000, 0, 77},
                                           CasPorte{8000, 1, 32}, CasPorte{4800, 0, 1000}, CasPorte{6000, 1, 333},
                                           CasPorte{7200, 0, 16384}, CasPorte{7200, 1, 21}),
                         [](const auto& i) {
                             return std::to_string(int(i.param.freq_ech)) + (i.param.norme ? "_bell_" : "_v23_") +
                                    std::to_string(i.param.morceau);
                         });

}  // namespace
