// The audio reader: every format and rate it must take, Tavolin's own files, memory and files alike, and a
// clear French reason for everything it must refuse.
#include "outils_recepteur.h"

#include "generator/generateur.h"
#include "receiver/lecteur_audio.h"
#include "receiver/textes_recepteur.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace essais;
using namespace recepteur;

namespace {

using Octets = std::vector<std::uint8_t>;

Octets lire_octets(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Octets((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ecrire_octets(const fs::path& p, const Octets& o) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(o.data()), static_cast<std::streamsize>(o.size()));
}

// Everything the reader gives, in blocks of an awkward size.
Echantillons tout_lire(LecteurAudio& l, std::optional<std::string>& erreur) {
    Echantillons x;
    std::vector<float> bloc(1000 * static_cast<std::size_t>(l.info.channels));
    while (std::size_t n = lire_trames(l, bloc.data(), 1000, erreur))
        x.insert(x.end(), bloc.begin(), bloc.begin() + static_cast<std::ptrdiff_t>(n * l.info.channels));
    return x;
}

Echantillons sinus(double f, double a, double secondes, int freq_ech) {
    Echantillons x(static_cast<std::size_t>(secondes * freq_ech));
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = static_cast<float>(a * std::sin(2 * M_PI * f * k / freq_ech));
    return x;
}

struct Format {
    std::string nom;
    int format;
    double tolerance;
};

void PrintTo(const Format& v, std::ostream* o) { *o << v.nom; }

class Formats : public testing::TestWithParam<Format> {};

TEST_P(Formats, EchantillonsRelus) {
    const auto& f = GetParam();
    DossierTemporaire d;
    auto chemin = d.chemin / "essai";
    auto x = entrelacer({sinus(1000, 0.5, 0.5, 8000), sinus(1300, 0.25, 0.5, 8000)});
    ecrire_audio(chemin, x, 8000, 2, f.format);

    const auto octets = lire_octets(chemin);
    for (int voie = 0; voie < 2; ++voie) {  // the file, then its bytes as a pipe would bring them
        LecteurAudio l;
        ASSERT_EQ(voie == 0 ? ouvrir_chemin(l, chemin.string()) : ouvrir_tube_simule(l, octets), std::nullopt);
        EXPECT_EQ(l.info.samplerate, 8000);
        EXPECT_EQ(l.info.channels, 2);
        std::optional<std::string> erreur;
        auto y = tout_lire(l, erreur);
        EXPECT_EQ(erreur, std::nullopt);
        ASSERT_EQ(y.size(), x.size()) << voie;
        double ecart = 0;
        for (std::size_t k = 0; k < x.size(); ++k) ecart = std::max(ecart, double(std::abs(x[k] - y[k])));
        EXPECT_LE(ecart, f.tolerance) << voie;
        EXPECT_EQ(verifier_fin(l), std::nullopt) << voie;
    }
}

// Past the megabyte that a pipe keeps for the probes, in every container: nothing lost, nothing repeated.
TEST_P(Formats, TubeAuDelaDuPrefixe) {
    const auto& f = GetParam();
    DossierTemporaire d;
    auto chemin = d.chemin / "long";
    // 1120000 samples of noise: more than a megabyte in every width, FLAC included.
    auto x = bruit(140, 0.2, 3);
    for (auto& v : x) v = std::clamp(v, -0.99f, 0.99f);
    ecrire_audio(chemin, x, 8000, 1, f.format);
    const auto octets = lire_octets(chemin);
    ASSERT_GT(octets.size(), std::size_t(1) << 20);
    LecteurAudio l;
    ASSERT_EQ(ouvrir_tube_simule(l, octets), std::nullopt);
    std::optional<std::string> erreur;
    auto y = tout_lire(l, erreur);
    EXPECT_EQ(erreur, std::nullopt);
    ASSERT_EQ(y.size(), x.size());
    double ecart = 0;
    for (std::size_t k = 0; k < x.size(); ++k) ecart = std::max(ecart, double(std::abs(x[k] - y[k])));
    EXPECT_LE(ecart, f.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Libsndfile, Formats,
    testing::Values(Format{"WavPcm8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1.0 / 128},
                    Format{"WavPcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0 / 32768},
                    Format{"WavPcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1e-6},
                    Format{"WavPcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1e-6},
                    Format{"WavFlottant", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0},
                    Format{"WavAlaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, 0.016},
                    Format{"WavUlaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 0.016},
                    Format{"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.0 / 32768},
                    Format{"Aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1.0 / 32768},
                    Format{"AiffPcm24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1e-6}),
    [](const testing::TestParamInfo<Format>& i) { return i.param.nom; });

class Frequences : public testing::TestWithParam<int> {};

TEST_P(Frequences, DansLaPlageOuRefusee) {
    const int fe = GetParam();
    DossierTemporaire d;
    auto chemin = d.chemin / "essai.wav";
    ecrire_audio(chemin, sinus(1000, 0.5, 0.1, fe), fe, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    LecteurAudio l;
    auto e = ouvrir_chemin(l, chemin.string());
    if (fe >= freq_ech_min && fe <= freq_ech_max) {
        EXPECT_EQ(e, std::nullopt);
        EXPECT_EQ(l.info.samplerate, fe);
    } else {
        EXPECT_EQ(e, std::string(textes::frequence_hors_plage) + std::to_string(fe) + " Hz");
        std::optional<std::string> erreur;
        EXPECT_EQ(lire_trames(l, nullptr, 10, erreur), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Libsndfile, Frequences,
                         testing::Values(4000, 7999, 8000, 11025, 16000, 22050, 44100, 48000, 96000, 192000, 192001,
                                         384000),
                         [](const testing::TestParamInfo<int>& i) { return std::to_string(i.param); });

// Tavolin's files: 58-byte header, fact chunk, data size one short of the 14620 sample bytes.
TEST(Lecteur, FichierDeTavolin) {
    DossierTemporaire d;
    auto chemin = d.chemin / "tavolin.wav";
    tavolin::Generateur g;
    tavolin::generer(g, {1, 2, 2, 5, 1, 8, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    tavolin::enregistrer(g, chemin.string());
    auto octets = lire_octets(chemin);
    ASSERT_EQ(octets.size(), 14678u);

    for (int voie = 0; voie < 3; ++voie) {  // file, memory, pipe
        LecteurAudio l;
        ASSERT_EQ(voie == 0   ? ouvrir_chemin(l, chemin.string())
                  : voie == 1 ? ouvrir_memoire(l, octets)
                              : ouvrir_tube_simule(l, octets),
                  std::nullopt);
        EXPECT_EQ(l.info.samplerate, 24000);
        EXPECT_EQ(l.info.channels, 1);
        std::optional<std::string> erreur;
        auto x = tout_lire(l, erreur);
        EXPECT_EQ(erreur, std::nullopt);
        ASSERT_EQ(x.size(), 14619u);
        for (std::size_t k = 0; k < x.size(); ++k)
            ASSERT_EQ(x[k], (int(octets[58 + k]) - 128) / 128.0f) << k;
    }
}

// A data chunk that declares more than the file holds: what is there is read.
TEST(Lecteur, DonneesTronqueesLuesJusquALaFin) {
    DossierTemporaire d;
    auto chemin = d.chemin / "essai.wav";
    ecrire_audio(chemin, sinus(1000, 0.5, 1, 8000), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    auto o = lire_octets(chemin);
    o.resize(44 + 2 * 3000 + 1);
    ecrire_octets(chemin, o);
    LecteurAudio l;
    ASSERT_EQ(ouvrir_chemin(l, chemin.string()), std::nullopt);
    std::optional<std::string> erreur;
    EXPECT_EQ(tout_lire(l, erreur).size(), 3000u);
    EXPECT_EQ(erreur, std::nullopt);
    EXPECT_EQ(verifier_fin(l), std::string(textes::fichier_tronque) + " (0.375" + textes::lues_sur + "1.000" +
                                   textes::annoncees + ")");
}

// Whole files end where they said, Tavolin's odd-sized data chunk included.
TEST(Lecteur, FinAnnonceeAtteinte) {
    DossierTemporaire d;
    auto wav = d.chemin / "essai.wav", flac = d.chemin / "essai.flac", tav = d.chemin / "tavolin.wav";
    ecrire_audio(wav, sinus(1000, 0.5, 1, 8000), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ecrire_audio(flac, sinus(1000, 0.5, 1, 8000), 8000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    tavolin::Generateur g;
    tavolin::generer(g, tavolin::valeurs_initiales);
    tavolin::enregistrer(g, tav.string());
    for (const auto& f : {wav, flac, tav}) {
        LecteurAudio l;
        ASSERT_EQ(ouvrir_chemin(l, f.string()), std::nullopt);
        std::optional<std::string> erreur;
        tout_lire(l, erreur);
        EXPECT_EQ(verifier_fin(l), std::nullopt) << f;
    }
    // A FLAC stream cut in two: the frames it announced never come.
    auto o = lire_octets(flac);
    o.resize(o.size() / 2);
    ecrire_octets(flac, o);
    LecteurAudio l;
    ASSERT_EQ(ouvrir_chemin(l, flac.string()), std::nullopt);
    std::optional<std::string> erreur;
    tout_lire(l, erreur);
    auto e = verifier_fin(l);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->substr(0, std::string(textes::fichier_tronque).size()), textes::fichier_tronque);
    EXPECT_NE(e->find(" s annoncées"), std::string::npos) << *e;
}

struct Mauvais {
    std::string nom;
    std::function<Octets(Octets)> faire;  // from a good 16-bit WAV file
    std::string attendu;                  // the reason, or its beginning
};

Octets avec_frequence(Octets o, std::uint32_t fe) {
    std::memcpy(o.data() + 24, &fe, 4);
    std::uint32_t octets_s = fe * 2;
    std::memcpy(o.data() + 28, &octets_s, 4);
    return o;
}

const std::vector<Mauvais> mauvais = {
    {"Vide", [](Octets) { return Octets{}; }, textes::fichier_vide},
    {"Texte", [](Octets) { std::string s = "ceci n'est pas du son\n"; return Octets(s.begin(), s.end()); },
     textes::pas_audio},
    {"EnTeteTronque", [](Octets o) { o.resize(30); return o; }, textes::fichier_endommage},
    {"FrequenceNulle", [](Octets o) { return avec_frequence(o, 0); }, textes::frequence_nulle},
    {"Frequence4000", [](Octets o) { return avec_frequence(o, 4000); },
     std::string(textes::frequence_hors_plage) + "4000 Hz"},
    {"FrequenceEnorme", [](Octets o) { return avec_frequence(o, 0x7FFFFFFF); },
     std::string(textes::frequence_hors_plage) + "2147483647 Hz"},
    {"ZeroCanal", [](Octets o) { o[22] = 0; o[23] = 0; return o; }, ""},
    {"OctetsAuHasard",
     [](Octets o) {
         for (std::size_t k = 0; k < o.size(); ++k) o[k] = std::uint8_t(k * 2654435761u >> 13);
         return o;
     },
     textes::pas_audio},
};

void PrintTo(const Mauvais& v, std::ostream* o) { *o << v.nom; }

class Refus : public testing::TestWithParam<Mauvais> {};

TEST_P(Refus, RaisonEnFrancais) {
    const auto& m = GetParam();
    DossierTemporaire d;
    auto chemin = d.chemin / "essai.wav";
    ecrire_audio(chemin, sinus(1000, 0.5, 0.1, 8000), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    auto o = m.faire(lire_octets(chemin));
    ecrire_octets(chemin, o);
    for (int voie = 0; voie < 3; ++voie) {  // file, memory, pipe
        LecteurAudio l;
        auto e = voie == 0 ? ouvrir_chemin(l, chemin.string()) : voie == 1 ? ouvrir_memoire(l, o) : ouvrir_tube_simule(l, o);
        ASSERT_TRUE(e.has_value()) << voie;
        EXPECT_EQ(e->substr(0, m.attendu.size()), m.attendu) << *e << " " << voie;
        EXPECT_EQ(l.fichier, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Fichiers, Refus, testing::ValuesIn(mauvais),
                         [](const testing::TestParamInfo<Mauvais>& i) { return i.param.nom; });

TEST(Lecteur, CheminsRefuses) {
    DossierTemporaire d;
    LecteurAudio a, b, c;
    EXPECT_EQ(ouvrir_chemin(a, (d.chemin / "absent.wav").string()), std::string(textes::fichier_introuvable));
    EXPECT_EQ(ouvrir_chemin(b, (d.chemin / "absent" / "x.wav").string()), std::string(textes::fichier_introuvable));
    EXPECT_EQ(ouvrir_chemin(c, d.chemin.string()), std::string(textes::est_un_dossier));
}

}  // namespace
