// The FSK demodulator's input above 8000 Hz: a working sample made late, after blocks left unmade, or over a
// replay's whole history, has the bits of the one made at once, whatever the pieces the inputs came in.
#include "recepteur/fsk/fsk_entree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace recepteur;

namespace {

struct Cas {
    double freq_ech;
    int decim;
};

class EntreeDifferee : public ::testing::TestWithParam<Cas> {};

TEST_P(EntreeDifferee, echantillon_fait_tard_egal_a_celui_fait_a_temps) {
    const Cas c = GetParam();
    constexpr std::size_t bloc = 32, taille = 4096;
    EntreeFsk a_temps, tard;
    preparer_entree(a_temps, c.freq_ech, c.decim, bloc, taille);
    preparer_entree(tard, c.freq_ech, c.decim, bloc, taille);
    ASSERT_EQ(facteur_decimation(c.freq_ech), c.decim);
    ASSERT_TRUE(differe(a_temps));
    std::mt19937 alea(11);
    std::normal_distribution<float> bruit(0.0f, 0.1f);
    std::uniform_int_distribution<std::size_t> morceau(1, 3000);
    std::uniform_real_distribution<double> de(0, 1);
    const std::size_t total = std::size_t(c.freq_ech * 3);
    std::vector<float> x(total);
    for (auto& v : x) v = 0.2f + bruit(alea);
    x[1000] = std::numeric_limits<float>::quiet_NaN();  // made silence in both
    std::vector<float> reference;                       // every working sample, made at once
    auto bits = [](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (std::size_t i = 0; i < total;) {
        i += remplir(a_temps, x.data() + i, total - i);
        if (!bloc_plein(a_temps)) continue;
        fermer_bloc(a_temps);
        assurer(a_temps, a_temps.n - std::int64_t(bloc), a_temps.n);
        for (std::int64_t w = a_temps.n - std::int64_t(bloc); w < a_temps.n; ++w)
            reference.push_back(a_temps.brut[std::size_t(w) & a_temps.masque]);
    }
    std::size_t compares = 0;
    for (std::size_t i = 0; i < total;) {
        const std::size_t pris = remplir(tard, x.data() + i, std::min(morceau(alea), total - i));
        i += pris;
        if (!bloc_plein(tard)) continue;
        fermer_bloc(tard);
        const std::int64_t n = tard.n;
        const double tirage = de(alea);
        if (tirage < 0.6) continue;  // left unmade
        // The last block, or a replay's history as far back as the ring holds.
        const std::int64_t debut =
            tirage < 0.95 ? n - std::int64_t(bloc) : std::max<std::int64_t>(0, n - std::int64_t(taille - bloc - 16));
        assurer(tard, debut, n);
        for (std::int64_t w = debut; w < n; ++w) {
            ASSERT_LT(std::size_t(w), reference.size());
            ASSERT_EQ(bits(tard.brut[std::size_t(w) & tard.masque]), bits(reference[std::size_t(w)]))
                << c.freq_ech << " Hz, échantillon " << w;
            ++compares;
        }
    }
    EXPECT_GT(compares, reference.size() / 4);
}

INSTANTIATE_TEST_SUITE_P(Frequences, EntreeDifferee,
                         ::testing::Values(Cas{11025, 1}, Cas{16000, 2}, Cas{44100, 5}, Cas{48000, 6}, Cas{96000, 12}),
                         [](const auto& i) { return std::to_string(int(i.param.freq_ech)); });

}  // namespace
