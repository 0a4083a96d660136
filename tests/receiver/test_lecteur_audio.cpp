// The audio reader: every format and rate it must take, Tavolin's own files, memory and files alike, and a
// clear French reason for everything it must refuse.
#include "outils_recepteur.h"

#include "generator/generateur.h"
#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/noyau/recepteur.h"
#include "recepteur/textes/textes_recepteur.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <spandsp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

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

// A step's outcome as data, to compare: its reason, or nothing when it succeeded.
std::optional<std::string> raison(const plateforme::Resultat<>& r) {
    return r ? std::nullopt : std::optional<std::string>(r.raison());
}

// Everything the reader gives, in blocks of an awkward size; a read error's reason in `erreur`.
Echantillons tout_lire(LecteurAudio& l, std::optional<std::string>& erreur) {
    Echantillons x;
    std::vector<float> bloc(1000 * static_cast<std::size_t>(l.info.channels));
    while (true) {
        const auto lues = lire_trames(l, bloc.data(), 1000);
        if (!lues) erreur = lues.raison();
        if (!lues || *lues == 0) break;
        x.insert(x.end(), bloc.begin(), bloc.begin() + static_cast<std::ptrdiff_t>(*lues * l.info.channels));
    }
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
        ASSERT_TRUE(voie == 0 ? ouvrir_chemin(l, chemin.string()) : ouvrir_tube_simule(l, octets));
        EXPECT_EQ(l.info.samplerate, 8000);
        EXPECT_EQ(l.info.channels, 2);
        std::optional<std::string> erreur;
        auto y = tout_lire(l, erreur);
        EXPECT_EQ(erreur, std::nullopt);
        ASSERT_EQ(y.size(), x.size()) << voie;
        double ecart = 0;
        for (std::size_t k = 0; k < x.size(); ++k) ecart = std::max(ecart, double(std::abs(x[k] - y[k])));
        EXPECT_LE(ecart, f.tolerance) << voie;
        EXPECT_EQ(raison(verifier_fin(l)), std::nullopt) << voie;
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
    ASSERT_TRUE(ouvrir_tube_simule(l, octets));
    std::optional<std::string> erreur;
    auto y = tout_lire(l, erreur);
    EXPECT_EQ(erreur, std::nullopt);
    ASSERT_EQ(y.size(), x.size());
    double ecart = 0;
    for (std::size_t k = 0; k < x.size(); ++k) ecart = std::max(ecart, double(std::abs(x[k] - y[k])));
    EXPECT_LE(ecart, f.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Libsndfile, Formats,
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
    auto e = raison(ouvrir_chemin(l, chemin.string()));
    if (fe >= freq_ech_min && fe <= freq_ech_max) {
        EXPECT_EQ(e, std::nullopt);
        EXPECT_EQ(l.info.samplerate, fe);
    } else {
        EXPECT_EQ(e, std::string(textes::frequence_hors_plage) + std::to_string(fe) + " Hz");
        const auto lues = lire_trames(l, nullptr, 10);
        ASSERT_TRUE(lues);
        EXPECT_EQ(*lues, 0u);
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
        ASSERT_TRUE(voie == 0   ? ouvrir_chemin(l, chemin.string())
                    : voie == 1 ? ouvrir_memoire(l, octets)
                                : ouvrir_tube_simule(l, octets));
        EXPECT_EQ(l.info.samplerate, 24000);
        EXPECT_EQ(l.info.channels, 1);
        std::optional<std::string> erreur;
        auto x = tout_lire(l, erreur);
        EXPECT_EQ(erreur, std::nullopt);
        ASSERT_EQ(x.size(), 14619u);
        for (std::size_t k = 0; k < x.size(); ++k) ASSERT_EQ(x[k], (int(octets[58 + k]) - 128) / 128.0f) << k;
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
    ASSERT_TRUE(ouvrir_chemin(l, chemin.string()));
    std::optional<std::string> erreur;
    EXPECT_EQ(tout_lire(l, erreur).size(), 3000u);
    EXPECT_EQ(erreur, std::nullopt);
    EXPECT_EQ(raison(verifier_fin(l)),
              std::string(textes::fichier_tronque) + " (0.375" + textes::lues_sur + "1.000" + textes::annoncees + ")");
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
        ASSERT_TRUE(ouvrir_chemin(l, f.string()));
        std::optional<std::string> erreur;
        tout_lire(l, erreur);
        EXPECT_EQ(raison(verifier_fin(l)), std::nullopt) << f;
    }
    // A FLAC stream cut in two: the frames it announced never come.
    auto o = lire_octets(flac);
    o.resize(o.size() / 2);
    ecrire_octets(flac, o);
    LecteurAudio l;
    ASSERT_TRUE(ouvrir_chemin(l, flac.string()));
    std::optional<std::string> erreur;
    tout_lire(l, erreur);
    auto e = raison(verifier_fin(l));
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
    {"Texte",
     [](Octets) {
         std::string s = "ceci n'est pas du son\n";
         return Octets(s.begin(), s.end());
     },
     textes::pas_audio},
    {"EnTeteTronque",
     [](Octets o) {
         o.resize(30);
         return o;
     },
     textes::fichier_endommage},
    {"FrequenceNulle", [](Octets o) { return avec_frequence(o, 0); }, textes::frequence_nulle},
    {"Frequence4000", [](Octets o) { return avec_frequence(o, 4000); },
     std::string(textes::frequence_hors_plage) + "4000 Hz"},
    {"FrequenceEnorme", [](Octets o) { return avec_frequence(o, 0x7FFFFFFF); },
     std::string(textes::frequence_hors_plage) + "2147483647 Hz"},
    {"ZeroCanal",
     [](Octets o) {
         o[22] = 0;
         o[23] = 0;
         return o;
     },
     ""},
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
        auto e = raison(voie == 0   ? ouvrir_chemin(l, chemin.string())
                        : voie == 1 ? ouvrir_memoire(l, o)
                                    : ouvrir_tube_simule(l, o));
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
    EXPECT_EQ(raison(ouvrir_chemin(a, (d.chemin / "absent.wav").string())), std::string(textes::fichier_introuvable));
    EXPECT_EQ(raison(ouvrir_chemin(b, (d.chemin / "absent" / "x.wav").string())),
              std::string(textes::fichier_introuvable));
    EXPECT_EQ(raison(ouvrir_chemin(c, d.chemin.string())), std::string(textes::est_un_dossier));
}

// ---- pipes, cuts and odd inputs ----------------------------------------------------------------------------

bool commence_par(const std::optional<std::string>& e, const std::string& debut) {
    return e && e->substr(0, debut.size()) == debut;
}

// What a reading gives: the reason it did not open, the samples, the reason its end gives.
struct Lecture {
    std::optional<std::string> ouverture;
    Echantillons x;
    std::optional<std::string> erreur, fin;
    std::optional<std::string> premiere_erreur() const { return ouverture ? ouverture : erreur ? erreur : fin; }
};

Lecture lire(const std::function<plateforme::Resultat<>(LecteurAudio&)>& ouvrir) {
    Lecture r;
    LecteurAudio l;
    r.ouverture = raison(ouvrir(l));
    if (r.ouverture) return r;
    r.x = tout_lire(l, r.erreur);
    r.fin = raison(verifier_fin(l));
    return r;
}

// Every container/coding pair that libsndfile writes (sf_format_check), and what sox writes.
std::vector<std::pair<std::string, fs::path>> fichiers_de_toutes_sortes(const fs::path& dossier) {
    std::vector<std::pair<std::string, fs::path>> f;
    const auto x = sinus(1000, 0.4, 2, 8000);
    int majeurs = 0, codages = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &majeurs, sizeof majeurs);
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &codages, sizeof codages);
    for (int m = 0; m < majeurs; ++m) {
        SF_FORMAT_INFO fm{};
        fm.format = m;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &fm, sizeof fm);
        for (int c = 0; c < codages; ++c) {
            SF_FORMAT_INFO fc{};
            fc.format = c;
            sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &fc, sizeof fc);
            SF_INFO info{};
            info.samplerate = 8000;
            info.channels = 1;
            info.format = fm.format | fc.format;
            if (!sf_format_check(&info)) continue;
            const auto nom = std::string(fm.extension) + "_" + std::to_string(info.format);
            const auto chemin = dossier / (nom + "." + fm.extension);
            try {
                ecrire_audio(chemin, x, 8000, 1, info.format);
            } catch (const std::exception&) {
                continue;  // listed but not writable (MPEG without its encoder)
            }
            f.emplace_back(nom, chemin);
        }
    }
    const auto source = dossier / "source.wav";
    ecrire_audio(source, x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    for (const std::string sortie :
         {"x.8svx", "x.aiff", "x.aifc", "x.au", "x.avr", "x.voc", "x.w64", "x.wve", "x.sph", "x.prc", "x.maud", "x.sf",
          "-e ima-adpcm x.wav", "-e ms-adpcm x.wav", "-e gsm-full-rate x.wav", "-b 8 x.8svx", "-b 24 x.au", "x.caf"}) {
        const auto nom = "sox " + sortie;
        auto fichier = sortie.substr(sortie.rfind(' ') + 1);
        const auto chemin = dossier / ("sox_" + std::to_string(f.size()) + "_" + fichier);
        const auto options = sortie.substr(0, sortie.size() - fichier.size());
        if (commande("sox -q " + q(source) + " " + options + q(chemin) + " 2>/dev/null") == 0)
            f.emplace_back(nom, chemin);
    }
    return f;
}

// A pipe that ends within its prefix gives what the file gives by name, whole or cut; past a short prefix
// it gives the same or says that the format cannot stream. No reading invents frames.
TEST(Tube, CommeParSonNomDansTousLesFormats) {
    DossierTemporaire d;
    const auto fichiers = fichiers_de_toutes_sortes(d.chemin);
    ASSERT_GT(fichiers.size(), 150u);
    int refus_en_flux = 0, en_flux = 0;
    for (const auto& [nom, chemin] : fichiers) {
        const auto entier = lire_octets(chemin);
        for (double part : {1.0, 0.6}) {
            SCOPED_TRACE(nom + (part < 1 ? " coupé" : ""));
            Octets o(entier.begin(), entier.begin() + static_cast<std::ptrdiff_t>(entier.size() * part));
            const auto coupe = d.chemin / "coupe";
            ecrire_octets(coupe, o);
            const auto par_nom = lire([&](LecteurAudio& l) { return ouvrir_chemin(l, coupe.string()); });
            const auto tube = lire([&](LecteurAudio& l) { return ouvrir_tube_simule(l, o); });
            EXPECT_EQ(tube.premiere_erreur(), par_nom.premiere_erreur());
            EXPECT_EQ(tube.x, par_nom.x);
            const auto flux = lire([&](LecteurAudio& l) { return ouvrir_tube_simule(l, o, 8192); });
            if (commence_par(flux.ouverture, textes::flux_impossible) ||
                (flux.ouverture && flux.ouverture->find(textes::en_flux_seulement) != std::string::npos)) {
                ++refus_en_flux;
                continue;
            }
            ++en_flux;
            EXPECT_LE(flux.x.size(), par_nom.x.size() + 1024);
            if (!par_nom.premiere_erreur()) {
                EXPECT_EQ(flux.premiere_erreur(), std::nullopt);
                EXPECT_EQ(flux.x, par_nom.x);
            } else if (commence_par(par_nom.fin, textes::fichier_tronque)) {
                EXPECT_TRUE(flux.premiere_erreur().has_value());
            }
        }
    }
    EXPECT_GT(refus_en_flux, 0);
    EXPECT_GT(en_flux, 50);
}

// Cut in two, every format that declares its length says so, by name and through a pipe, whole or streamed
// past a short prefix (where it streams).
TEST(Tube, CoupureDiteDansChaqueFormatQuiDeclareSaLongueur) {
    DossierTemporaire d;
    auto x = bruit(30, 0.1, 5);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] += static_cast<float>(0.3 * std::sin(0.7 * double(k)));
    struct Cas {
        std::string nom;
        int format;  // 0: made by sox from a WAV file, with the extension `nom`
    };
    const std::vector<Cas> cas = {{"WavPcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                  {"WavFlottant", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                                  {"WavImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
                                  {"WavMsAdpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM},
                                  {"WavGsm", SF_FORMAT_WAV | SF_FORMAT_GSM610},
                                  {"Rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
                                  {"AiffPcm16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
                                  {"AuUlaw", SF_FORMAT_AU | SF_FORMAT_ULAW},
                                  {"AuPcm16", SF_FORMAT_AU | SF_FORMAT_PCM_16},
                                  {"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                  {"OggVorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                  {"OggOpus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
                                  {"aiff", 0},
                                  {"au", 0},
                                  {"wav", 0},
                                  {"caf", 0},
                                  {"W64Pcm16", SF_FORMAT_W64 | SF_FORMAT_PCM_16},
                                  {"AvrPcm16", SF_FORMAT_AVR | SF_FORMAT_PCM_16},
                                  {"VocPcm16", SF_FORMAT_VOC | SF_FORMAT_PCM_16},
                                  {"w64", 0},
                                  {"avr", 0},
                                  {"voc", 0}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        auto chemin = d.chemin / ("entier." + (c.format ? std::string("bin") : c.nom));
        if (c.format) {
            ecrire_audio(chemin, x, 8000, 1, c.format);
        } else {
            auto source = d.chemin / "source.wav";
            ecrire_audio(source, x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            ASSERT_EQ(commande("sox -q " + q(source) + " " + q(chemin)), 0);
        }
        auto o = lire_octets(chemin);
        o.resize(o.size() / 2);
        ecrire_octets(chemin, o);
        const auto par_nom = lire([&](LecteurAudio& l) { return ouvrir_chemin(l, chemin.string()); });
        const auto tube = lire([&](LecteurAudio& l) { return ouvrir_tube_simule(l, o); });
        const auto flux = lire([&](LecteurAudio& l) { return ouvrir_tube_simule(l, o, 16384); });
        ASSERT_GT(o.size(), 16384u);
        std::vector<const Lecture*> lectures = {&par_nom, &tube};
        if (!commence_par(flux.ouverture, textes::flux_impossible)) lectures.push_back(&flux);
        for (const auto* r : lectures) {
            if (r->ouverture) {  // a header cut too: refused
                EXPECT_TRUE(commence_par(r->ouverture, textes::fichier_endommage)) << *r->ouverture;
                continue;
            }
            EXPECT_TRUE(commence_par(r->fin, textes::fichier_tronque)) << r->fin.value_or("rien");
            const bool ogg = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
            EXPECT_NE(r->fin.value_or("").find(ogg ? textes::ogg_sans_fin : textes::annoncees), std::string::npos);
        }
        if (par_nom.ouverture) continue;
        for (const auto& s :
             {lancer_cli("--recepteur " + q(chemin)), lancer_cli("--recepteur -", "cat " + q(chemin))}) {
            EXPECT_EQ(s.statut, 1) << s.erreurs;
            EXPECT_NE(s.erreurs.find(textes::fichier_tronque), std::string::npos) << s.erreurs;
        }
    }
}

// An Ogg stream cut inside its header packets is refused before libsndfile, which would keep memory for
// ever on each such file, sees it; cut after them, it opens.
TEST(Lecteur, OggCoupeDansSesEnTetes) {
    DossierTemporaire d;
    struct Cas {
        std::string nom;
        int format;
        std::vector<std::size_t> coupures_dans_les_en_tetes;
    };
    for (const auto& c : {Cas{"Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, {40, 64, 200, 1000}},
                          Cas{"Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, {40, 64, 100}}}) {
        SCOPED_TRACE(c.nom);
        auto chemin = d.chemin / "essai.oga";
        ecrire_audio(chemin, sinus(1000, 0.5, 2, 8000), 8000, 1, c.format);
        const auto entier = lire_octets(chemin);
        for (auto n : c.coupures_dans_les_en_tetes) {
            const Octets o(entier.begin(), entier.begin() + static_cast<std::ptrdiff_t>(n));
            for (int voie = 0; voie < 2; ++voie) {
                LecteurAudio l;
                auto e = raison(voie == 0 ? ouvrir_memoire(l, o) : ouvrir_tube_simule(l, o));
                EXPECT_EQ(e, std::string(textes::fichier_endommage) + textes::ogg_incomplet) << n;
            }
        }
        const auto r = lire([&](LecteurAudio& l) { return ouvrir_memoire(l, entier); });
        EXPECT_EQ(r.premiere_erreur(), std::nullopt);
        EXPECT_EQ(r.x.size(), 16000u);
    }
}

// A rate of zero is said plainly; another impossible header (a WAV file with two data chunks) is not
// called a rate of zero.
TEST(Lecteur, EnTeteIncoherentQuiNEstPasUneFrequenceNulle) {
    DossierTemporaire d;
    auto chemin = d.chemin / "essai.wav";
    ecrire_audio(chemin, sinus(1000, 0.5, 0.1, 8000), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    auto o = lire_octets(chemin);
    const Octets donnees(o.begin() + 36, o.end());  // "data", its size, its samples
    o.insert(o.end(), donnees.begin(), donnees.end());
    const std::uint32_t riff = static_cast<std::uint32_t>(o.size() - 8);
    std::memcpy(o.data() + 4, &riff, 4);
    LecteurAudio l;
    auto e = raison(ouvrir_memoire(l, o));
    ASSERT_TRUE(e.has_value());
    EXPECT_NE(*e, textes::frequence_nulle);
    EXPECT_TRUE(commence_par(e, textes::en_tete_incoherent)) << *e;
}

Echantillons salve_etsi() {
    return salve_spandsp(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID,
                         {{CLIP_DATETIME, "12251830"}, {CLIP_CALLER_NUMBER, "0123456789"}});
}

// Two files one after the other in a stream: the first one's bursts, then what could not be read.
TEST(Tube, DeuxFichiersALaSuite) {
    DossierTemporaire d;
    auto a = d.chemin / "a.wav", b = d.chemin / "b.wav";
    const auto x = suite({silence(0.5), salve_etsi(), silence(0.5)});
    ecrire_audio(a, x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ecrire_audio(b, x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    auto o = lire_octets(a);
    const auto taille_a = o.size();
    const auto ob = lire_octets(b);
    o.insert(o.end(), ob.begin(), ob.end());
    const auto suite_attendue = std::string(textes::suite_non_lue) + std::to_string(taille_a);
    for (auto r : {recepteur::recevoir_memoire(o), recepteur::recevoir_tube_simule(o)}) {
        EXPECT_EQ(r.erreur, suite_attendue);
        ASSERT_EQ(r.salves.size(), 1u);
        EXPECT_TRUE(r.salves[0].controle_ok);
        EXPECT_EQ(r.trames, static_cast<std::int64_t>(x.size()));
    }
    // Tavolin's file: an odd data size, its pad byte, then the next file.
    auto tav = d.chemin / "tavolin.wav";
    tavolin::Generateur g;
    tavolin::generer(g, tavolin::valeurs_initiales);
    tavolin::enregistrer(g, tav.string());
    auto deux = lire_octets(tav);
    const auto taille_tav = deux.size();
    deux.insert(deux.end(), ob.begin(), ob.end());
    auto r = recepteur::recevoir_memoire(deux);
    EXPECT_EQ(r.erreur, std::string(textes::suite_non_lue) + std::to_string(taille_tav));
    // The first file longer than the pipe's prefix: read as a stream, then the next file seen.
    const auto flux = lire([&](LecteurAudio& l) { return ouvrir_tube_simule(l, o, 4096); });
    EXPECT_EQ(flux.ouverture, std::nullopt);
    EXPECT_EQ(flux.x.size(), x.size());
    EXPECT_EQ(flux.fin, suite_attendue);
}

// One wild float sample inside a burst costs nothing beyond it, and a file a thousand times too loud reads
// at full scale (clipped to a square wave: 3 dB above a full-scale sine), not 60 dB above.
TEST(Lecteur, FlottantsHorsDeLaPleineEchelle) {
    DossierTemporaire d;
    auto chemin = d.chemin / "flottant.wav";
    auto x = suite({silence(0.3), salve_etsi(), silence(0.3)});
    for (double gain : {1.0, 1000.0}) {
        SCOPED_TRACE(gain);
        auto y = x;
        for (auto& v : y) v = static_cast<float>(v * gain);
        if (gain == 1) y[static_cast<std::size_t>(0.3 * 8000) + 1500] = 1e8f;
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* f = sf_open(chemin.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        sf_write_float(f, y.data(), static_cast<sf_count_t>(y.size()));  // no clipping on the way in
        sf_close(f);
        auto r = recepteur::recevoir_chemin(chemin.string());
        EXPECT_EQ(r.erreur, std::nullopt);
        ASSERT_EQ(r.salves.size(), 1u);
        EXPECT_TRUE(r.salves[0].controle_ok);
        EXPECT_LE(r.salves[0].niveau_dbfs, gain == 1 ? -6.0 : 3.02);
    }
}

// A stream that a WAV header says is 0x7FFFF000 bytes long (sox's placeholder on a pipe) is read to its end,
// here 16 MiB past it, through a real pipe.
TEST(Tube, TailleProvisoireLueJusquAuBoutDuFlux) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    constexpr std::uint64_t octets_donnees = 0x7FFFF000ull + (16u << 20);
    std::thread ecrivain([fd = fds[1]] {
        std::uint8_t entete[44] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A',  'V',  'E',  'f',  'm',  't',
                                   ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x40, 0x1F, 0,    0,    0x80, 0x3E,
                                   0,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0xF0, 0xFF, 0x7F};
        const std::uint32_t riff = 0x7FFFF000u + 36;
        std::memcpy(entete + 4, &riff, 4);
        std::vector<std::uint8_t> bloc(1 << 20);
        for (std::size_t k = 0; k < bloc.size(); k += 2) bloc[k + 1] = static_cast<std::uint8_t>(k >> 9);
        bool ok = ::write(fd, entete, sizeof entete) == sizeof entete;
        for (std::uint64_t fait = 0; ok && fait < octets_donnees;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(bloc.size(), octets_donnees - fait));
            ok = ::write(fd, bloc.data(), n) == static_cast<ssize_t>(n);
            fait += n;
        }
        ::close(fd);
    });
    LecteurAudio l;
    EXPECT_TRUE(ouvrir_chemin(l, "/dev/fd/" + std::to_string(fds[0])));
    EXPECT_EQ(l.trames_annoncees, -1);
    std::optional<std::string> erreur;
    std::vector<float> bloc(1 << 16);
    std::int64_t trames = 0;
    while (true) {
        const auto lues = lire_trames(l, bloc.data(), bloc.size());
        if (!lues) erreur = lues.raison();
        if (!lues || *lues == 0) break;
        trames += static_cast<std::int64_t>(*lues);
    }
    ecrivain.join();
    ::close(fds[0]);
    EXPECT_EQ(erreur, std::nullopt);
    EXPECT_EQ(trames, static_cast<std::int64_t>(octets_donnees / 2));
    EXPECT_EQ(raison(verifier_fin(l)), std::nullopt);
}

// A live source with a header (a recorder writing WAV to a pipe at the line's pace) is not kept waiting for
// the megabyte of the prefix: the reader opens on what has come and reads the rest as it comes.
TEST(Tube, SourceLenteOuverteSansAttendreLeMegaoctet) {
    DossierTemporaire d;
    auto wav = d.chemin / "lent.wav";
    ecrire_audio(wav, sinus(1000, 0.4, 10, 8000), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto o = lire_octets(wav);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::mutex m;
    std::condition_variable cv;
    bool ouvert = false, attendu_en_vain = false;
    std::thread ecrivain([&, fd = fds[1]] {
        const std::size_t debut = 20000;
        bool ok = ::write(fd, o.data(), debut) == static_cast<ssize_t>(debut);
        {
            std::unique_lock<std::mutex> verrou(m);
            attendu_en_vain = !cv.wait_for(verrou, std::chrono::seconds(20), [&] { return ouvert; });
        }
        if (ok) ok = ::write(fd, o.data() + debut, o.size() - debut) == static_cast<ssize_t>(o.size() - debut);
        ::close(fd);
    });
    LecteurAudio l;
    EXPECT_TRUE(ouvrir_chemin(l, "/dev/fd/" + std::to_string(fds[0])));
    {
        std::lock_guard<std::mutex> verrou(m);
        ouvert = true;
    }
    cv.notify_all();
    std::optional<std::string> erreur;
    const auto x = tout_lire(l, erreur);
    ecrivain.join();
    ::close(fds[0]);
    EXPECT_FALSE(attendu_en_vain);
    EXPECT_TRUE(l.en_flux);
    EXPECT_EQ(erreur, std::nullopt);
    EXPECT_EQ(x.size(), 80000u);
    EXPECT_EQ(raison(verifier_fin(l)), std::nullopt);
}

}  // namespace
