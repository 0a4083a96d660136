// The FSK demodulator's input above 8000 Hz: a working sample made late, after blocks left unmade, or over a
// replay's whole history, has the bits of the one made at once, whatever the pieces the inputs came in; and the
// watch over the inputs is open at every block where the gate opens, over FSK from well under to well over the
// noise in the telephone band, at every rate; and a burst is told by the pousser call at which the block that
// decides it is counted full, its inputs taken 4096 at a time, whatever the pieces pushed.
#include "recepteur/fsk/demodulateur_fsk.h"
#include "recepteur/fsk/fsk_entree.h"
#include "recepteur/fsk/fsk_porte.h"
#include "recepteur/fsk/fsk_tons.h"

#include "test_fsk_signaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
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
    // Until no block is full, the inputs taken reaching past the last one taken in.
    for (std::size_t i = 0;;) {
        i += remplir(a_temps, x.data() + i, total - i);
        if (!bloc_plein(a_temps)) {
            if (i == total) break;
            continue;
        }
        fermer_bloc(a_temps);
        assurer(a_temps, a_temps.n - std::int64_t(bloc), a_temps.n);
        for (std::int64_t w = a_temps.n - std::int64_t(bloc); w < a_temps.n; ++w)
            reference.push_back(a_temps.brut[std::size_t(w) & a_temps.masque]);
    }
    std::size_t compares = 0;
    for (std::size_t i = 0;;) {
        const std::size_t pris = remplir(tard, x.data() + i, std::min(morceau(alea), total - i));
        i += pris;
        if (!bloc_plein(tard)) {
            if (i == total) break;
            continue;
        }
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

struct CasVeille {
    double freq_ech;
    double rsb_db;  // FSK over the noise in 0 .. 4000 Hz
    int norme;      // 0 V.23, 1 Bell 202
};

class VeilleEntrees : public ::testing::TestWithParam<CasVeille> {};

TEST_P(VeilleEntrees, ouverte_partout_ou_la_porte_s_ouvre) {
    const CasVeille c = GetParam();
    const int decim = facteur_decimation(c.freq_ech);
    const double fs = c.freq_ech / decim;
    const std::size_t bloc = taille_bloc(fs);
    std::size_t taille = 1;
    while (double(taille) < 0.45 * fs) taille <<= 1;
    EntreeFsk e;
    preparer_entree(e, c.freq_ech, decim, bloc, taille);
    PorteFsk porte;
    preparer_porte(porte, bloc, std::lround(fs));
    VeilleFsk veille;
    preparer_veille(veille, decim, c.freq_ech, e.bande_bruit);
    std::vector<float> moyennes(bloc);
    // White noise of the same power in 0 .. 4000 Hz at every rate, and bursts of random bits (0.1 to 0.4 s, some
    // of marks alone) between silences of noise; 30 s.
    std::mt19937 alea(5 + std::uint32_t(c.rsb_db + 20) + std::uint32_t(c.freq_ech));
    std::normal_distribution<double> bruit(0, 1);
    std::uniform_real_distribution<double> u(0, 1);
    const double sigma = 0.01 * std::sqrt(c.freq_ech / 8000), amplitude = 0.01 * std::sqrt(2.0) * std::pow(10, c.rsb_db / 20);
    const auto total = std::size_t(c.freq_ech * 30);
    std::vector<float> x(total);
    double phase = 0;
    for (std::size_t i = 0; i < total;) {
        const auto silence = std::size_t(c.freq_ech * (0.05 + 0.3 * u(alea)));
        for (std::size_t k = 0; k < silence && i < total; ++k) x[i++] = float(sigma * bruit(alea));
        const auto duree = std::size_t(c.freq_ech * (0.1 + 0.3 * u(alea)));
        const bool marques = u(alea) < 0.3;
        const std::size_t par_bit = std::size_t(c.freq_ech / debit);
        int b = 1;
        for (std::size_t k = 0; k < duree && i < total; ++k) {
            if (k % par_bit == 0) b = marques || u(alea) < 0.5;
            phase += 2 * std::numbers::pi * (b ? tons[c.norme].marque : tons[c.norme].espace) / c.freq_ech;
            x[i++] = float(amplitude * std::cos(phase) + sigma * bruit(alea));
        }
    }
    int ouvertures = 0;
    for (std::size_t i = 0; i < total;) {
        i += remplir(e, x.data() + i, total - i);
        if (!bloc_plein(e)) continue;
        const float* b = fermer_bloc(e);
        const std::int64_t n = e.n;
        // The watch first: it reads the table phases of the block the gate is at.
        boites(e, n - std::int64_t(bloc), bloc, moyennes.data());
        const bool ouverte = veiller(veille, porte, moyennes.data());
        assurer(e, n - std::int64_t(bloc), n);
        regarder_bloc(porte, b, n);
        if (porte.dernier_ouvert == n) {
            ++ouvertures;
            EXPECT_TRUE(ouverte) << c.freq_ech << " Hz, " << c.rsb_db << " dB, bloc finissant à " << n;
        }
    }
    // The gate did open on the bursts where the signal stands out of the noise.
    if (c.rsb_db >= 6) {
        EXPECT_GT(ouvertures, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Niveaux, VeilleEntrees,
    ::testing::Values(CasVeille{16000, -10, 0}, CasVeille{16000, 0, 1}, CasVeille{16000, 20, 0},
                      CasVeille{22050, 3, 0}, CasVeille{44100, -10, 1}, CasVeille{44100, 0, 0},
                      CasVeille{44100, 6, 1}, CasVeille{48000, -10, 0}, CasVeille{48000, -3, 0},
                      CasVeille{48000, 0, 1}, CasVeille{48000, 3, 0}, CasVeille{48000, 10, 1},
                      CasVeille{48000, 40, 0}, CasVeille{96000, 0, 0}, CasVeille{96000, 6, 1},
                      CasVeille{192000, 3, 0}),
    [](const auto& i) {
        return std::to_string(int(i.param.freq_ech)) + "_" + (i.param.rsb_db < 0 ? "moins" : "") +
               std::to_string(int(std::abs(i.param.rsb_db))) + "dB_" + (i.param.norme ? "bell" : "v23");
    });

// The inputs taken at a time, when the block being filled lacks some (the demodulator's moments follow them).
constexpr std::size_t prise_entrees = 4096;

struct CasMoment {
    double freq_ech;
    std::size_t morceau;  // 0: random pieces
};

class MomentSalves : public ::testing::TestWithParam<CasMoment> {};

// For each burst in the order told, the pousser call that told it (the number of calls for terminer).
std::vector<std::size_t> appels_des_salves(double freq_ech, const std::vector<float>& x,
                                           const std::vector<std::size_t>& morceaux) {
    DemodulateurFsk d(freq_ech, 0);
    std::vector<Salve> s;
    std::vector<std::size_t> appels;
    std::size_t i = 0, j = 0;
    for (; i < x.size(); ++j) {
        const std::size_t m = std::min(morceaux[j], x.size() - i);
        d.pousser(x.data() + i, m, s);
        i += m;
        appels.resize(s.size(), j);
    }
    d.terminer(s);
    appels.resize(s.size(), j);
    return appels;
}

TEST_P(MomentSalves, salve_dite_a_l_appel_ou_son_bloc_est_plein) {
    const CasMoment c = GetParam();
    const int decim = facteur_decimation(c.freq_ech);
    const double fs = c.freq_ech / decim;
    const std::size_t bloc = taille_bloc(fs);
    EntreeFsk e;
    preparer_entree(e, c.freq_ech, decim, bloc, 4096);
    ASSERT_TRUE(differe(e));
    const auto retard = std::size_t(retard_filtre(e)), par_bloc = bloc * std::size_t(decim);
    // Bursts at odd times in noise, 12 s.
    std::vector<float> x(std::size_t(12 * c.freq_ech), 0.0f);
    essai::Emission em;
    em.freq_ech = c.freq_ech;
    em.amplitude = 0.3;
    for (double t : {0.43, 2.71, 4.96, 7.32, 9.58}) essai::synthetiser(x, t, essai::message_tavolin(), em);
    std::mt19937_64 g(7);
    essai::ajouter_bruit(x, c.freq_ech, em.amplitude, 25, g);
    // Pieces that each fill one block: the call that tells a burst is the block that decides it.
    std::vector<std::size_t> par_un = {retard + (bloc - 1) * std::size_t(decim) + 1};
    while (par_un.size() * par_bloc < x.size() + par_bloc) par_un.push_back(par_bloc);
    const auto blocs = appels_des_salves(c.freq_ech, x, par_un);
    ASSERT_GE(blocs.size(), 5u);
    // The pieces under test, and the call at which each block is counted full: while the block being filled has
    // all its inputs it is counted; otherwise a take of inputs, after which the block being filled may be.
    std::vector<std::size_t> morceaux;
    std::mt19937 alea(3);
    std::uniform_int_distribution<std::size_t> hasard(1, 20000);
    for (std::size_t total = 0; total < x.size();) {
        morceaux.push_back(c.morceau ? c.morceau : hasard(alea));
        total += morceaux.back();
    }
    std::vector<std::size_t> appel_du_bloc;
    std::size_t prises = 0;
    auto plein = [&] { return retard + ((appel_du_bloc.size() + 1) * bloc - 1) * std::size_t(decim) < prises; };
    for (std::size_t j = 0, i = 0; j < morceaux.size(); ++j) {
        std::size_t reste = std::min(morceaux[j], x.size() - i);
        i += reste;
        while (reste > 0) {
            if (plein()) {
                appel_du_bloc.push_back(j);
                continue;
            }
            const std::size_t k = std::min(reste, prise_entrees);
            prises += k;
            reste -= k;
            if (plein()) appel_du_bloc.push_back(j);
        }
    }
    std::vector<std::size_t> attendus;
    for (std::size_t b : blocs) attendus.push_back(b < appel_du_bloc.size() ? appel_du_bloc[b] : morceaux.size());
    EXPECT_EQ(appels_des_salves(c.freq_ech, x, morceaux), attendus) << c.freq_ech << " Hz, morceaux de " << c.morceau;
}

INSTANTIATE_TEST_SUITE_P(Morceaux, MomentSalves,
                         ::testing::Values(CasMoment{16000, 16384}, CasMoment{16000, 5000}, CasMoment{16000, 0},
                                           CasMoment{48000, 16384}, CasMoment{48000, 4096}, CasMoment{48000, 9000},
                                           CasMoment{48000, 0}),
                         [](const auto& i) {
                             return std::to_string(int(i.param.freq_ech)) + "_" +
                                    (i.param.morceau ? std::to_string(i.param.morceau) : std::string("hasard"));
                         });

}  // namespace
