// The signal side of the receiver window, without Qt: the overview envelope against a plain min/max over the
// same samples, whatever the block sizes and however many merges, with its memory bounded; the spectrogram's
// peak on a tone's bin at its level; a span read again equal to the file's frames.
#include "analyser/recepteur_fenetre/enveloppe.h"
#include "analyser/recepteur_fenetre/extrait.h"
#include "analyser/recepteur_fenetre/spectrogramme.h"
#include "recepteur/textes/textes_recepteur.h"

#include "dossier_temporaire.h"
#include "outils_recepteur.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace fenetre_recepteur;

struct CasEnveloppe {
    std::size_t trames, bloc, cases_max;
    int canaux;
};

class EnveloppeTest : public testing::TestWithParam<CasEnveloppe> {};

TEST_P(EnveloppeTest, MinMaxDeChaqueColonne) {
    const auto c = GetParam();
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> loi(-1, 1);
    std::vector<float> x(c.trames * static_cast<std::size_t>(c.canaux));
    for (auto& v : x) v = loi(gen);
    Enveloppe e;
    commencer(e, c.canaux, c.cases_max);
    for (std::size_t k = 0; k < c.trames; k += c.bloc)
        ajouter(e, x.data() + k * static_cast<std::size_t>(c.canaux), std::min(c.bloc, c.trames - k));
    EXPECT_EQ(e.trames, static_cast<std::int64_t>(c.trames));
    EXPECT_LE(nombre_cases(e), 2 * c.cases_max);
    EXPECT_GE(nombre_cases(e) * static_cast<std::size_t>(e.trames_par_case), c.trames);
    // Columns on bucket boundaries give exactly the plain min/max.
    const std::int64_t pas = e.trames_par_case * 3;
    for (int v = 0; v < c.canaux; ++v)
        for (std::int64_t a = 0; a < e.trames; a += pas) {
            const std::int64_t b = std::min(a + pas, e.trames);
            float mn = 2, mx = -2;
            for (std::int64_t t = a; t < b; ++t) {
                mn = std::min(mn, x[static_cast<std::size_t>(t * c.canaux + v)]);
                mx = std::max(mx, x[static_cast<std::size_t>(t * c.canaux + v)]);
            }
            const auto [emn, emx] = etendue(e, v, a, b);
            ASSERT_EQ(emn, mn) << v << " " << a;
            ASSERT_EQ(emx, mx) << v << " " << a;
        }
}

INSTANTIATE_TEST_SUITE_P(Cas, EnveloppeTest,
                         testing::Values(CasEnveloppe{1000, 1000, 8192, 1}, CasEnveloppe{100000, 777, 64, 2},
                                         CasEnveloppe{250001, 16384, 100, 3}, CasEnveloppe{5000, 1, 16, 1}));

TEST(Spectrogramme, PicSurLaTonaliteASonNiveau) {
    const int freq = 8000, n = 256;
    std::vector<float> x(8000);
    for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1250 * double(k) / freq));  // bin 40
    const auto s = calculer_spectrogramme(x, freq, n, 100);
    ASSERT_GT(s.colonnes, 0);
    ASSERT_LE(s.colonnes, 100);
    EXPECT_EQ(s.lignes, n / 2 + 1);
    for (int c = 0; c < s.colonnes; ++c) {
        const float* col = s.db.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(s.lignes);
        EXPECT_EQ(std::max_element(col, col + s.lignes) - col, 40);
        EXPECT_NEAR(col[40], 20 * std::log10(0.5), 0.1);
        EXPECT_LT(col[60], col[40] - 60);
    }
}

TEST(Extrait, LesTramesDuFichier) {
    essais::DossierTemporaire d;
    const auto chemin = d.chemin / "x.flac";
    std::vector<float> x(2 * 48000);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = static_cast<float>((int(k % 2001) - 1000) / 1024.0);
    essais::ecrire_audio(chemin, x, 48000, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    Extrait e;
    ASSERT_TRUE(lire_extrait(chemin.string(), 30000, 5000, e));
    EXPECT_EQ(e.freq_ech, 48000);
    EXPECT_EQ(e.canaux, 2);
    ASSERT_EQ(e.trames(), 5000);
    for (std::size_t k = 0; k < e.echantillons.size(); ++k) ASSERT_NEAR(e.echantillons[k], x[60000 + k], 1e-4) << k;
    const auto v = e.voie(1);
    ASSERT_EQ(v.size(), 5000u);
    EXPECT_NEAR(v[7], x[60000 + 15], 1e-4);
    // Past the end: what there is.
    ASSERT_TRUE(lire_extrait(chemin.string(), 47000, 5000, e));
    EXPECT_EQ(e.trames(), 1000);
    const auto absent = lire_extrait((d.chemin / "absent.wav").string(), 0, 10, e);
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.raison(), recepteur::textes::fichier_introuvable);
    EXPECT_EQ(e.trames(), 0);
}

}  // namespace

// Windows here and there in a file, opened once: each the frames of its channel, zeros past the end.
TEST(Extrait, FenetresEparses) {
    essais::DossierTemporaire d;
    const auto chemin = d.chemin / "x.flac";
    std::vector<float> x(2 * 48000);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = static_cast<float>((int(k % 2001) - 1000) / 1024.0);
    essais::ecrire_audio(chemin, x, 48000, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    struct Cas {
        std::int64_t premiere;
        std::int64_t lisibles;  // frames of the file in the window
    };
    const Cas cas[] = {{0, 64}, {30000, 64}, {47990, 10}, {60000, 0}};
    std::vector<std::int64_t> premieres;
    for (const auto& c : cas) premieres.push_back(c.premiere);
    std::vector<float> f;
    ASSERT_TRUE(lire_fenetres(chemin.string(), premieres, 64, 1, f));
    ASSERT_EQ(f.size(), std::size(cas) * 64);
    for (std::size_t k = 0; k < std::size(cas); ++k)
        for (std::int64_t t = 0; t < 64; ++t) {
            const float attendu =
                t < cas[k].lisibles ? x[static_cast<std::size_t>((cas[k].premiere + t) * 2 + 1)] : 0.0f;
            ASSERT_NEAR(f[k * 64 + static_cast<std::size_t>(t)], attendu, 1e-4) << k << " " << t;
        }
    const auto absent = lire_fenetres((d.chemin / "absent.wav").string(), premieres, 64, 0, f);
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.raison(), recepteur::textes::fichier_introuvable);
}
