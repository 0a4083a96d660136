// The gates that spare the TDD demodulator's correlators the blocks where no window can hold the carrier:
// spandsp's TDD text, at several rates, levels and noise floors near the gates' thresholds, gives the same
// bursts with the gate as when every block through the energy gate goes through the correlators.
#include "recepteur/tdd/tdd.h"

#include "recepteur/alerte/alerte.h"

#include "outils_recepteur.h"

#include <gtest/gtest.h>

#include <random>

extern "C" {
#include <spandsp.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace recepteur;

namespace {

// spandsp's text at 8000 Hz, peak `niveau_dbfs`, after `avant_s` of silence; at `fe` by linear interpolation.
std::vector<float> tdd_spandsp(const std::string& texte, double niveau_dbfs, double avant_s, double fe) {
    const std::vector<float> s = essais::salve_spandsp(ADSI_STANDARD_TDD, 0, {{0, texte}});
    const float crete = *std::max_element(s.begin(), s.end());
    const double a = std::pow(10.0, niveau_dbfs / 20) / crete;
    const std::size_t d = static_cast<std::size_t>(avant_s * fe);
    std::vector<float> x(d + static_cast<std::size_t>(static_cast<double>(s.size() + 4000) * fe / 8000), 0.0f);
    for (std::size_t k = d; k < x.size(); ++k) {
        const double p = static_cast<double>(k - d) * 8000 / fe;
        const auto i = static_cast<std::size_t>(p);
        if (i + 1 >= s.size()) break;
        const double u = p - static_cast<double>(i);
        x[k] = static_cast<float>(a * ((1 - u) * s[i] + u * s[i + 1]));
    }
    return x;
}

std::vector<Salve> demoduler(const std::vector<float>& x, double fe, bool porte_fine, std::size_t morceau) {
    DemodulateurTdd d(fe, 0);
    d.porte_fine = porte_fine;
    std::vector<Salve> s;
    for (std::size_t k = 0; k < x.size(); k += morceau) d.pousser(x.data() + k, std::min(morceau, x.size() - k), s);
    d.terminer(s);
    return s;
}

struct CasPorte {
    double fe;
    double niveau_dbfs;  // the text's peak
    double bruit_dbfs;   // the noise's RMS, none below -100
    double hache_s = 0;  // the noise on and off for this long each, so that the energy gate keeps opening
};
void PrintTo(const CasPorte& c, std::ostream* os) {
    *os << c.fe << " Hz, text at " << c.niveau_dbfs << " dBFS, noise at " << c.bruit_dbfs << " dBFS";
    if (c.hache_s > 0) *os << ", on and off every " << c.hache_s << " s";
}

class PorteTdd : public ::testing::TestWithParam<CasPorte> {};

TEST_P(PorteTdd, memes_salves_qu_avec_les_correlateurs_partout) {
    const auto& c = GetParam();
    std::mt19937 alea(static_cast<unsigned>(c.fe + c.niveau_dbfs * 7 - c.bruit_dbfs));
    std::vector<float> x = tdd_spandsp("GA 42 SK", c.niveau_dbfs, 0.37, c.fe);
    const auto y = tdd_spandsp("HELLO", c.niveau_dbfs + 3, 0.9, c.fe);
    x.insert(x.end(), y.begin(), y.end());
    x.resize(x.size() + static_cast<std::size_t>(0.7 * c.fe), 0.0f);
    if (c.bruit_dbfs > -100) {
        std::normal_distribution<float> g(0.0f, static_cast<float>(std::pow(10.0, c.bruit_dbfs / 20)));
        const auto periode = static_cast<std::size_t>(c.hache_s * c.fe);
        for (std::size_t k = 0; k < x.size(); ++k) {
            const float b = g(alea);
            if (periode == 0 || (k / periode) % 2 == 0) x[k] += b;
        }
    }
    const auto reference = demoduler(x, c.fe, false, 997);
    for (std::size_t morceau : {997u, 4096u}) {
        const auto s = demoduler(x, c.fe, true, morceau);
        ASSERT_EQ(s.size(), reference.size()) << morceau;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto &a = s[i], &b = reference[i];
            EXPECT_EQ(a.debut_s, b.debut_s) << i;
            EXPECT_EQ(a.duree_s, b.duree_s) << i;
            EXPECT_NEAR(a.niveau_dbfs, b.niveau_dbfs, 1e-9) << i;
            EXPECT_NEAR(a.rsb_db, b.rsb_db, 1e-9) << i;
            EXPECT_NEAR(a.confiance, b.confiance, 1e-12) << i;
            EXPECT_EQ(a.octets, b.octets) << i;
            EXPECT_EQ(a.texte, b.texte) << i;
            EXPECT_EQ(a.debit_bauds, b.debit_bauds) << i;
            EXPECT_EQ(a.erreurs_cadrage, b.erreurs_cadrage) << i;
            EXPECT_EQ(a.controle_ok, b.controle_ok) << i;
        }
    }
}

// Clean text, text near the carrier's level, noise near and above the gates' floors; the rates where the
// averaging takes 1, 2, 5 and 6 samples (a block of 71 samples after averaging at 44100 Hz).
const CasPorte cas_portes[] = {
    {8000, -20, -200}, {8000, -45, -60},  {8000, -50, -50},  {8000, -52, -55},   {8000, -35, -40},  {8000, -30, -50},
    {8000, -51, -62},  {8000, -50, -200}, {11025, -48, -50}, {16000, -50, -52},  {16000, -51, -60}, {44100, -47, -50},
    {48000, -50, -50}, {48000, -51, -58}, {48000, -40, -45}, {48000, -20, -200},
    // The gate opening every few blocks, windows reaching back past its opening.
    {8000, -48, -40, 0.021},   {8000, -42, -40, 0.05},  {48000, -42, -38, 0.021}, {11025, -48, -42, 0.033},
    {44100, -47, -42, 0.029},
};

INSTANTIATE_TEST_SUITE_P(Tdd, PorteTdd, ::testing::ValuesIn(cas_portes),
                         [](const ::testing::TestParamInfo<CasPorte>& i) {
                             std::string s = std::to_string(int(i.param.fe));
                             for (double v : {i.param.niveau_dbfs, i.param.bruit_dbfs}) {
                                 s += v < 0 ? "_m" : "_";
                                 s += std::to_string(int(std::abs(v)));
                             }
                             if (i.param.hache_s > 0) s += "_hache_" + std::to_string(int(i.param.hache_s * 1000));
                             return s;
                         });

// The block's sums in one pass: its squares to the last bit as somme_carres, its products and |x| and its pieces'
// within the float error the energy gate and the pieces' bounds allow for, at lengths with and without a tail and
// pieces with and without a shorter last one.
struct CasSommes {
    std::size_t n, m;
};
const CasSommes cas_sommes[] = {{64, 8}, {128, 8}, {384, 48}, {88, 8}, {71 * 5, 40}, {130, 16}, {7, 8}, {192, 96}};

TEST(SommesBlocTdd, carres_exacts_produits_dans_l_erreur_permise) {
    std::mt19937 alea(5);
    std::normal_distribution<float> g(0.0f, 0.3f);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (const auto& c : cas_sommes) {
        std::vector<float> x(c.n), t[8];
        for (auto& v : x) v = g(alea);
        for (auto& w : t) {
            w.resize(c.n);
            for (auto& v : w) v = u(alea);
        }
        double abs = 0;
        for (float v : x) abs += std::abs(v);
        const double erreur = (static_cast<double>(c.n) / 8 + 8) * 1.2e-7 * abs;  // half what the gate allows
        const auto exact = [&](const std::vector<float>& w, std::size_t debut, std::size_t fin) {
            double p = 0;
            for (std::size_t k = debut; k < fin; ++k) p += double(x[k]) * w[k];
            return p;
        };
        const std::size_t pieces = (c.n + c.m - 1) / c.m;
        const auto verifier = [&](const SommesBloc& s, const std::vector<float>& r, const std::vector<float>* tb,
                                  const std::vector<float>* tm, const char* quoi) {
            EXPECT_EQ(s.carres, somme_carres(x.data(), c.n)) << quoi << c.n;
            EXPECT_NEAR(s.abs, abs, erreur) << quoi << c.n;
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(s.produits[j], exact(tb[j], 0, c.n), erreur) << quoi << c.n << ", " << j;
            for (std::size_t i = 0; i < pieces; ++i) {
                const std::size_t debut = i * c.m, fin = std::min(c.n, debut + c.m);
                double q4 = 0, q5 = 0;
                for (std::size_t k = debut; k < fin; ++k) {
                    q4 += std::abs(x[k]);
                    q5 += double(x[k]) * x[k];
                }
                for (std::size_t j = 0; j < 4; ++j)
                    EXPECT_NEAR(r[j * pieces + i], exact(tm[j], debut, fin), 1e-5 * (q4 + 1e-3))
                        << quoi << c.n << ", " << i;
                EXPECT_NEAR(r[4 * pieces + i], q4, 1e-5 * (q4 + 1e-3)) << quoi << c.n << ", " << i;
                EXPECT_NEAR(r[5 * pieces + i], q5, 1e-5 * (q5 + 1e-3)) << quoi << c.n << ", " << i;
            }
        };
        std::vector<float> r(6 * pieces, -1.0f);
        const float* const tb[4] = {t[0].data(), t[1].data(), t[2].data(), t[3].data()};
        const float* const tm[4] = {t[4].data(), t[5].data(), t[6].data(), t[7].data()};
        verifier(sommes_bloc(x.data(), tb, tm, c.n, c.m, r.data(), pieces), r, t, t + 4, "");
        if (c.n % 16 == 0 && c.m % 16 == 0) {
            std::fill(r.begin(), r.end(), -1.0f);
            verifier(sommes_bloc_16(x.data(), tb, tm, c.n, c.m, r.data(), pieces, true), r, t, t + 4, "by 16, ");
        }
        if (c.n % 64 == 0 && c.m == 8) {  // the tables transposed, the block's the pieces'
            std::vector<float> tt[4];
            for (int j = 0; j < 4; ++j) {
                tt[j].resize(c.n);
                for (std::size_t g8 = 0; g8 < c.n; g8 += 64)
                    for (std::size_t k = 0; k < 8; ++k)
                        for (std::size_t l = 0; l < 8; ++l) tt[j][g8 + 8 * k + l] = t[4 + j][g8 + 8 * l + k];
            }
            std::fill(r.begin(), r.end(), -1.0f);
            const float* const lignes[4] = {tt[0].data(), tt[1].data(), tt[2].data(), tt[3].data()};
            verifier(sommes_bloc_par_8(x.data(), lignes, c.n, r.data(), pieces), r, t + 4, t + 4, "by 8, ");
            if (c.n == 128) {  // two blocks of 64 side by side: each block's sums to the bit, pieces one after other
                SommesBloc deux[2], un[2];
                std::vector<float> r2(6 * 16), r1(6 * 16);
                sommes_deux_blocs_par_8(x.data(), lignes, r2.data(), 16, deux);
                for (std::size_t b = 0; b < 2; ++b) {
                    un[b] = sommes_bloc_par_8(x.data() + 64 * b, lignes, 64, r1.data() + 8 * b, 16);
                    EXPECT_EQ(std::memcmp(&deux[b].produits, &un[b].produits, sizeof un[b].produits), 0) << b;
                    EXPECT_EQ(std::memcmp(&deux[b].abs, &un[b].abs, sizeof un[b].abs), 0) << b;
                    EXPECT_EQ(std::memcmp(&deux[b].carres, &un[b].carres, sizeof un[b].carres), 0) << b;
                }
                EXPECT_EQ(r2, r1);
            }
        }
    }
}

}  // namespace
