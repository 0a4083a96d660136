// The run tracker and its three searches, on level runs chosen by the test.
#include "outils_analyse.h"

#include "analyser/suivi_niveau.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

using namespace essais;

struct CasSeuils {
    std::int32_t freqech, nbech_1, nbech_0, nbech_bit;
};
void PrintTo(const CasSeuils& c, std::ostream* os) { *os << c.freqech << " Hz"; }

class Seuils : public testing::TestWithParam<CasSeuils> {};

TEST_P(Seuils, DuDebitDeLEntete) {
    const auto& c = GetParam();
    Etat e(entete(c.freqech));
    ostrevy::preparer_suivi(e.a);
    EXPECT_EQ(e.a.nbech_1, c.nbech_1);
    EXPECT_EQ(e.a.nbech_0, c.nbech_0);
    EXPECT_EQ(e.a.nbech_bit, c.nbech_bit);
}

INSTANTIATE_TEST_SUITE_P(Debits, Seuils,
                         testing::Values(CasSeuils{24000, 8, 9, 20}, CasSeuils{8000, 2, 5, 6},
                                         CasSeuils{11025, 3, 6, 9}, CasSeuils{22050, 7, 9, 18},
                                         CasSeuils{44100, 15, 14, 36}, CasSeuils{48000, 17, 15, 40},
                                         CasSeuils{5199, 0, 5, 4}, CasSeuils{2599, -1, 4, 2}, CasSeuils{1199, -1, 4, 0},
                                         CasSeuils{0, -1, 4, 0}),
                         [](const auto& info) { return "hz_" + std::to_string(info.param.freqech); });

// Position of the first sample of run number k (from 0) of wav_niveaux.
std::int32_t debut_run(const std::vector<int>& runs, std::size_t k) {
    return 101 + std::accumulate(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(k), 0);
}

TEST(Marque, UneCourseDeHuitRemetLeCompteAZero) {
    // Position 101 high: the first run counts 1. Then ten runs of 9, one of
    // 8 (= nbech_1, not long), eleven of 9.
    std::vector<int> runs(10, 9);
    runs.push_back(8);
    runs.insert(runs.end(), 11, 9);
    runs.insert(runs.end(), 5, 3);
    Etat e(wav_niveaux(24000, runs));
    ostrevy::preparer_suivi(e.a);
    ostrevy::chercher_marque(e.a);
    EXPECT_EQ(e.a.i, debut_run(runs, 22));
    EXPECT_EQ(e.a.nb_eta_m_ni, 11);
    EXPECT_EQ(e.a.nombre_niveau, 0);
    EXPECT_EQ(e.a.etat, e.a.bufferout_trans[e.a.i]);
}

TEST(Marque, OnzeCoursesDeNeufSuffisent) {
    std::vector<int> runs = {3, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 4, 4};
    Etat e(wav_niveaux(24000, runs));
    ostrevy::preparer_suivi(e.a);
    ostrevy::chercher_marque(e.a);
    EXPECT_EQ(e.a.i, debut_run(runs, 13));
}

TEST(Marque, SilenceVaJusquALaFinDesDonnees) {
    for (int taille : {101, 102, 103, 200, 5000}) {
        Octets f = entete(24000);
        f.resize(static_cast<std::size_t>(taille), 0);
        Etat e(f);
        ostrevy::preparer_suivi(e.a);
        ostrevy::chercher_marque(e.a);
        if (taille <= 101) {
            EXPECT_EQ(e.a.i, 100) << taille;
            EXPECT_EQ(e.barre.position, 0) << taille;
        } else {
            EXPECT_EQ(e.a.i, taille - 2 > 101 ? taille - 2 : 101) << taille;
            EXPECT_EQ(e.barre.position, e.a.i - 1) << taille;
        }
        EXPECT_TRUE(e.a.fin_donnees()) << taille;
    }
}

TEST(Course, LaPremiereSeMesureDepuis101) {
    for (int premier_haut : {101, 110}) {
        Octets f = entete(24000);
        f.insert(f.end(), static_cast<std::size_t>(premier_haut), 0);
        f.insert(f.end(), 200, 255);
        Etat e(f);
        ostrevy::preparer_suivi(e.a);
        ostrevy::compter_niveau(e.a);
        EXPECT_EQ(e.a.i, premier_haut);
        EXPECT_EQ(e.a.nombre_niveau, premier_haut - 100);
        EXPECT_EQ(e.a.etat, 255);
    }
}

TEST(Depart, UneCourseDeNeufNEstPasCourte) {
    // After the eleven long runs: 9 is not short, 8 is; the cursor goes back
    // to the sample that began the short run.
    std::vector<int> runs(11, 10);
    runs.insert(runs.end(), {9, 12, 8, 4});
    Etat e(wav_niveaux(24000, runs));
    ostrevy::preparer_suivi(e.a);
    ostrevy::chercher_marque(e.a);
    ASSERT_EQ(e.a.i, debut_run(runs, 11));
    ostrevy::chercher_depart(e.a);
    EXPECT_EQ(e.a.i, debut_run(runs, 13));
    EXPECT_EQ(e.a.nombre_niveau, 8);
}

struct CasSuivant {
    std::int32_t compte_initial;
    std::size_t run_final;  // the short run whose last sample stops the search
};
void PrintTo(const CasSuivant& c, std::ostream* os) { *os << "compte " << c.compte_initial; }

class DepartSuivant : public testing::TestWithParam<CasSuivant> {};

// The count goes on from what the character left: from 0 the first loop
// needs three runs (4 + 4 + 3 > 8), from 5 one (5 + 4 > 8).
TEST_P(DepartSuivant, PartDuCompteLaisse) {
    std::vector<int> runs = {4, 4, 3, 12, 5, 20};
    Etat e(wav_niveaux(24000, runs));
    ostrevy::preparer_suivi(e.a);
    // As if a run had just ended on the first sample of the first run.
    e.a.i = 101;
    e.a.etat = 255;
    e.a.nombre_niveau = GetParam().compte_initial;
    ostrevy::chercher_depart_suivant(e.a);
    EXPECT_EQ(e.a.i, debut_run(runs, GetParam().run_final + 1));
}

INSTANTIATE_TEST_SUITE_P(Comptes, DepartSuivant, testing::Values(CasSuivant{0, 4}, CasSuivant{5, 1}),
                         [](const auto& info) { return "compte_" + std::to_string(info.param.compte_initial); });

// The mark search reads block by block; it must end exactly where runs of
// compter_niveau would, and tell the bar the same positions.
class Journal : public ostrevy::ObservateurProgression {
public:
    explicit Journal(std::int32_t largeur) : largeur_(largeur) {}
    void maximum_change(ostrevy::Progression& p) override { position_changee(p); }
    void position_changee(ostrevy::Progression& p) override {
        appels.push_back(p.position);
        p.bande_min = p.position - p.position % largeur_;
        p.bande_max = p.bande_min + largeur_ - 1;
    }
    std::vector<std::int32_t> appels;

private:
    std::int32_t largeur_;
};

void marque_par_courses(ostrevy::EtatAnalyse& a) {
    for (;;) {
        ostrevy::compter_niveau(a);
        a.nb_eta_m_ni = a.nombre_niveau > a.nbech_1 ? a.nb_eta_m_ni + 1 : 0;
        a.nombre_niveau = 0;
        if (a.nb_eta_m_ni > 10 || a.fin_donnees()) return;
    }
}

TEST(Marque, ParBlocsCommeParCourses) {
    std::mt19937 alea(7);
    const std::int32_t debits[] = {24000, 8000, 11025, 44100, 2000, 0, 170000, 300000};
    for (int essai = 0; essai < 400; ++essai) {
        const std::int32_t freqech = debits[essai % 8];
        const int longue = std::max(1, freqech / 2600);
        std::vector<int> runs;
        const int n = 20 + static_cast<int>(alea() % 400);
        for (int k = 0; k < n; ++k) {
            // Mostly noise-like runs, sometimes stretches of long ones.
            bool long_run = alea() % 3 == 0;
            runs.push_back(long_run ? longue + static_cast<int>(alea() % 3) : 1 + static_cast<int>(alea() % 4));
        }
        Octets f = wav_niveaux(freqech, runs, static_cast<int>(alea() % 100));
        if (alea() % 4 == 0) f[58 + 101] = 40;  // position 101 low
        const std::int32_t largeur = 1 + static_cast<std::int32_t>(alea() % 50);

        Journal j1(largeur), j2(largeur);
        ostrevy::Progression b1, b2;
        b1.observateur = &j1;
        b2.observateur = &j2;
        ostrevy::EtatAnalyse a1(b1), a2(b2);
        ostrevy::charger_echantillons(a1, f);
        ostrevy::charger_echantillons(a2, f);
        ostrevy::preparer_suivi(a1);
        ostrevy::preparer_suivi(a2);
        ostrevy::chercher_marque(a1);
        marque_par_courses(a2);
        ASSERT_EQ(a1.i, a2.i) << essai;
        ASSERT_EQ(a1.etat, a2.etat) << essai;
        ASSERT_EQ(a1.ch, a2.ch) << essai;
        ASSERT_EQ(a1.nombre_niveau, a2.nombre_niveau) << essai;
        ASSERT_EQ(a1.nb_eta_m_ni, a2.nb_eta_m_ni) << essai;
        ASSERT_EQ(b1.position, b2.position) << essai;
        ASSERT_EQ(j1.appels, j2.appels) << essai;
    }
}
