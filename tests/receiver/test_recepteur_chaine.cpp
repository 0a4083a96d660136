// A multi-channel file decoded by several threads tells the observer exactly what one thread tells: each block
// seen once and in order, then its alert signals and its bursts in channel order, then the progress; the
// same error after a damaged part, the same frames when the file is cut while it is read.
#include "outils_recepteur.h"

#include "recepteur/noyau/recepteur.h"
#include "recepteur/textes/textes_recepteur.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <spandsp.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

using namespace essais;

namespace {

Echantillons dtmf(const std::string& chiffres) {
    return salve_spandsp(ADSI_STANDARD_CLIP_DTMF, 0, {{'A', chiffres}, {'C', ""}});
}

// The alert signal's two tones (2130 and 2750 Hz) for 100 ms at about -16 dBFS each.
Echantillons alerte_deux_tons() {
    Echantillons x(800);
    for (std::size_t k = 0; k < x.size(); ++k) {
        const double t = double(k) / 8000;
        x[k] = static_cast<float>(0.11 * std::sin(2 * std::numbers::pi * 2130 * t) +
                                  0.11 * std::sin(2 * std::numbers::pi * 2750 * t));
    }
    return x;
}

void placer(Echantillons& voie, double debut_s, const Echantillons& x) {
    const auto debut = static_cast<std::size_t>(debut_s * 8000);
    for (std::size_t k = 0; k < x.size() && debut + k < voie.size(); ++k) voie[debut + k] += x[k];
}

// Every channel with a burst at the same time (decided in the same block), then bursts and alerts at times of
// their own, some of them in a block where another channel decides one too.
std::vector<Echantillons> voies_parlantes(int canaux, double secondes) {
    std::vector<Echantillons> voies;
    for (int c = 0; c < canaux; ++c) {
        auto v = bruit(secondes, 0.001, static_cast<unsigned>(c + 1));
        placer(v, 1.0, dtmf("01234567" + std::to_string(10 + c)));
        placer(v, 5.0 + 0.9 * c, alerte_deux_tons());
        placer(v, 5.3 + 0.9 * c, dtmf("0699" + std::to_string(100000 + c)));
        if (c % 3 == 0) placer(v, 16.0, dtmf("0700" + std::to_string(100000 + c)));
        voies.push_back(std::move(v));
    }
    return voies;
}

// What the observer was told, one line an event.
struct Recit {
    std::string texte;
    std::int64_t frames_vues = 0;
    bool contigu = true;  // each block starts where the one before it ended
};

// `echantillons`: the observer reads each block's samples (their sum is told).
recepteur::Observateur observateur(Recit& r, bool echantillons, std::function<void(std::int64_t)> apres_bloc = {}) {
    recepteur::Observateur o;
    o.echantillons_au_bloc = echantillons;
    o.bloc = [&r, apres_bloc, echantillons](const float* x, std::size_t n, int canaux, std::int64_t premiere) {
        r.contigu = r.contigu && premiere == r.frames_vues;
        r.frames_vues = premiere + static_cast<std::int64_t>(n);
        std::ostringstream l;
        l << "bloc " << premiere << " " << n << " " << canaux;
        if (echantillons) {
            double somme = 0;
            for (std::size_t k = 0; k < n * static_cast<std::size_t>(canaux); ++k) somme += std::abs(x[k]);
            l.precision(17);
            l << " " << somme;
        }
        r.texte += l.str() + "\n";
        if (apres_bloc) apres_bloc(premiere);
        return true;
    };
    // Levels to the last bit: a sample off by one part in 32768 shows.
    o.salve = [&r](const recepteur::Salve& s) {
        std::ostringstream l;
        l << "salve " << s.canal << " " << s.debut_s << " " << s.chiffres << " " << s.controle_ok;
        l.precision(17);
        l << " " << s.duree_s << " " << s.niveau_dbfs << " " << s.rsb_db << "\n";
        r.texte += l.str();
    };
    o.alerte = [&r](const recepteur::Alerte& a) {
        std::ostringstream l;
        l << "alerte " << a.canal << " " << a.debut_s;
        l.precision(17);
        l << " " << a.duree_s << " " << a.niveau_bas_dbfs << " " << a.niveau_haut_dbfs << "\n";
        r.texte += l.str();
    };
    o.progression = [&r](std::int64_t lues, std::int64_t total) {
        r.texte += "progression " + std::to_string(lues) + " " + std::to_string(total) + "\n";
    };
    return o;
}

struct Reception {
    Recit recit;
    recepteur::ResultatRecepteur resultat;
};

// `arret_a`: the observer stops the reading at the block that starts at this frame.
Reception recevoir(const fs::path& f, int fils, bool echantillons, std::function<void(std::int64_t)> apres_bloc = {},
                   std::int64_t arret_a = -1) {
    Reception r;
    recepteur::OptionsReception options;
    options.fils = fils;
    auto o = observateur(r.recit, echantillons, std::move(apres_bloc));
    if (arret_a >= 0)
        o.bloc = [vu = o.bloc, arret_a](const float* x, std::size_t n, int canaux, std::int64_t premiere) {
            return vu(x, n, canaux, premiere) && premiere != arret_a;
        };
    r.resultat = recepteur::recevoir_chemin(f.string(), o, options);
    return r;
}

void comparer(const Reception& un, const Reception& n, int fils) {
    EXPECT_EQ(n.recit.texte, un.recit.texte) << fils;
    EXPECT_EQ(n.resultat.erreur, un.resultat.erreur) << fils;
    EXPECT_EQ(n.resultat.trames, un.resultat.trames) << fils;
    EXPECT_EQ(n.resultat.salves.size(), un.resultat.salves.size()) << fils;
    EXPECT_EQ(n.resultat.alertes.size(), un.resultat.alertes.size()) << fils;
    EXPECT_TRUE(n.recit.contigu) << fils;
}

struct CasCodage {
    const char* nom;
    int format;
    int canaux;      // 12, or 8 (FLAC's most): blocks of 2.05 s
    bool endommage;  // bytes in its middle overwritten: a read error there
};

class ChaineCodages : public testing::TestWithParam<CasCodage> {
protected:
    DossierTemporaire d;
};

TEST_P(ChaineCodages, MemeRecitQuUnFil) {
    const int canaux = GetParam().canaux;
    const auto f = d.chemin / "voies";
    ecrire_audio(f, entrelacer(voies_parlantes(canaux, 24)), 8000, canaux, GetParam().format);
    if (GetParam().endommage) {
        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(static_cast<std::streamoff>(fs::file_size(f) * 2 / 3));
        const std::string dechets(4096, '\x5a');
        io.write(dechets.data(), static_cast<std::streamsize>(dechets.size()));
    }
    // With the blocks' samples and without (the threads may then take them apart as they are read).
    for (bool echantillons : {true, false}) {
        const auto un = recevoir(f, 1, echantillons);
        // Every channel's first burst, and the alerts, were found: the case shows what it should.
        EXPECT_GE(un.resultat.salves.size(), static_cast<std::size_t>(canaux)) << un.recit.texte;
        EXPECT_NE(un.recit.texte.find("alerte " + std::to_string(canaux - 1)), std::string::npos) << un.recit.texte;
        EXPECT_EQ(un.resultat.erreur.has_value(), GetParam().endommage) << un.recit.texte;
        for (int fils : {2, 5, 12, 16}) comparer(un, recevoir(f, fils, echantillons), fils);
    }
}

INSTANTIATE_TEST_SUITE_P(Recepteur, ChaineCodages,
                         testing::Values(CasCodage{"Pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 12, false},
                                         CasCodage{"Flottants", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 12, false},
                                         CasCodage{"Ulaw", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 12, false},
                                         CasCodage{"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8, false},
                                         CasCodage{"FlacEndommage", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8, true}),
                         [](const testing::TestParamInfo<CasCodage>& i) { return i.param.nom; });

// The file cut to half its frames while its first block is told: the blocks read ahead are kept, the rest is
// read in turn up to the cut, exactly as one thread reads the cut file.
TEST(Chaine, FichierCoupePendantLaLecture) {
    DossierTemporaire d;
    constexpr int canaux = 8;  // blocks of 2.05 s; 16 threads read no further than 41 s ahead
    const auto f = d.chemin / "huit.wav";
    std::vector<Echantillons> voies = voies_parlantes(canaux, 120);
    for (int c = 0; c < canaux; ++c) placer(voies[c], 58.0 + 0.2 * c, dtmf("0612" + std::to_string(100000 + c)));
    ecrire_audio(f, entrelacer(voies), 8000, canaux, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::int64_t coupe = 60 * 8000 + 123;
    const auto taille_coupee = fs::file_size(f) - std::uintmax_t(120 * 8000 - coupe) * canaux * 2;
    const auto copie = d.chemin / "coupee.wav";
    fs::copy_file(f, copie);
    fs::resize_file(copie, taille_coupee);
    const auto un = recevoir(copie, 1, false);
    ASSERT_EQ(un.resultat.trames, coupe);
    ASSERT_TRUE(un.resultat.erreur.has_value());
    EXPECT_EQ(un.resultat.erreur->rfind(recepteur::textes::fichier_tronque, 0), 0u) << *un.resultat.erreur;
    EXPECT_NE(un.recit.texte.find("salve 7 59."), std::string::npos) << un.recit.texte;  // cut, told at the end
    for (int fils : {2, 4, 16}) {
        ecrire_audio(f, entrelacer(voies), 8000, canaux, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        bool coupe_faite = false;
        const auto n = recevoir(f, fils, false, [&](std::int64_t) {
            if (!std::exchange(coupe_faite, true)) fs::resize_file(f, taille_coupee);
        });
        comparer(un, n, fils);
    }
}

// The observer stops the reading at the fourth block: the blocks already read ahead are still shown and
// told, each once and in order, as one thread tells the same blocks; then the reading ends.
TEST(Chaine, ArretDemandeParLObservateur) {
    DossierTemporaire d;
    constexpr int canaux = 12;  // blocks of 16384 frames
    const auto f = d.chemin / "douze.wav";
    ecrire_audio(f, entrelacer(voies_parlantes(canaux, 60)), 8000, canaux, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::int64_t quatrieme = 3 * 16384;
    const auto un = recevoir(f, 1, true);
    for (int fils : {2, 4, 16}) {
        const auto n = recevoir(f, fils, true, {}, quatrieme);
        EXPECT_TRUE(n.recit.contigu) << fils;
        EXPECT_GT(n.recit.frames_vues, quatrieme) << fils;
        EXPECT_EQ(n.resultat.trames, n.recit.frames_vues) << fils;
        // Up to its last block told, what one thread told of the same blocks.
        const auto fin = n.recit.texte.rfind("progression ");
        ASSERT_NE(fin, std::string::npos) << fils;
        const auto longueur = n.recit.texte.find('\n', fin) + 1;
        EXPECT_EQ(n.recit.texte.substr(0, longueur), un.recit.texte.substr(0, longueur)) << fils;
        EXPECT_LT(n.recit.frames_vues, un.recit.frames_vues) << fils;
    }
}

}  // namespace
