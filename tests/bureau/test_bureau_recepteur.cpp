// The receiver window under Xvfb and openbox, driven with xdotool as a person drives it: a line recording
// (48 kHz stereo FLAC, noise, speech, four bursts) opened by typing its name in the dialog, a row found on the
// screen (xwd) and double-clicked, which plays its burst through SDL's disk driver (what was played is compared
// with the recording's samples), the table exported as JSON Lines through the dialog, then another file opened
// and the menu still answering.
#include "bureau.h"
#include "dossier_temporaire.h"
#include "enregistrements.h"
#include "fichiers_essai.h"
#include "outils_recepteur.h"
#include "processus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using bureau::attendre;
using bureau::fenetre;
using bureau::nom_de;
using bureau::Processus;
using bureau::sortie;
using bureau::xdotool;

// A window's pixels as xwd dumps them (ZPixmap, 32 bits a pixel, 24-bit colour).
struct Image {
    int largeur = 0, hauteur = 0;
    std::vector<std::uint32_t> px;  // 0xRRGGBB
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * largeur + x]; }
};

std::optional<Image> capturer(const std::string& id) {
    const auto chemin = fs::temp_directory_path() / ("bureau_" + std::to_string(::getpid()) + ".xwd");
    (void)sortie("xwd -silent -id " + id + " -out " + chemin.string());
    const auto o = essais::lire_fichier(chemin);
    fs::remove(chemin);
    if (!o || o->size() < 100) return std::nullopt;
    auto mot = [&](std::size_t k) {
        const auto* b = o->data() + 4 * k;
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    };
    const std::uint32_t entete = mot(0), largeur = mot(4), hauteur = mot(5), ordre = mot(7), bpp = mot(11),
                        ligne = mot(12), couleurs = mot(19);
    if (bpp != 32) return std::nullopt;
    const std::size_t debut = entete + std::size_t(couleurs) * 12;
    if (o->size() < debut + std::size_t(ligne) * hauteur) return std::nullopt;
    Image im;
    im.largeur = static_cast<int>(largeur);
    im.hauteur = static_cast<int>(hauteur);
    for (std::uint32_t y = 0; y < hauteur; ++y)
        for (std::uint32_t x = 0; x < largeur; ++x) {
            const auto* p = o->data() + debut + std::size_t(y) * ligne + 4 * x;
            im.px.push_back(ordre == 0 ? (std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0])
                                       : (std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]));
        }
    return im;
}

// The selected row of the table: the highlight's band in the lower half, near the left edge; its top and height.
std::optional<std::pair<int, int>> ligne_choisie(const Image& im) {
    auto surlignee = [](std::uint32_t c) {
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return b > 150 && r < 100 && g > 100 && g < 180;
    };
    const int x = 40;
    int haut = -1, bas = -1;
    for (int y = im.hauteur / 2; y < im.hauteur; ++y) {
        if (surlignee(im.at(x, y))) {
            if (haut < 0) haut = y;
            bas = y;
        } else if (haut >= 0) {
            break;
        }
    }
    if (haut < 0) return std::nullopt;
    return std::make_pair(haut, bas - haut + 1);
}

// Waits for SDL's disk file, then finds the played samples in `canal` of `enregistrement` near `debut_s` and
// compares `duree_s` of them, to within the rounding of a 16-bit sample.
void comparer_joue(const fs::path& joue, const fs::path& enregistrement, int canal, double debut_s, double duree_s) {
    int freq = 0;
    const auto x = essais::lire_audio(enregistrement, freq, canal);
    ASSERT_GT(freq, 0);
    const std::size_t n = static_cast<std::size_t>(duree_s * freq);
    // While the device waits to be started, the disk driver writes whole buffers of silence: the burst begins
    // at the first sample that is not zero.
    std::vector<int> joues;
    auto lire = [&] {
        joues.clear();
        const auto brut = essais::lire_fichier(joue);
        if (!brut) return false;
        for (std::size_t k = 0; k + 1 < brut->size(); k += 2)
            joues.push_back(static_cast<std::int16_t>((*brut)[k] | (*brut)[k + 1] << 8));
        joues.erase(joues.begin(), std::find_if(joues.begin(), joues.end(), [](int v) { return v != 0; }));
        return joues.size() > n;
    };
    ASSERT_TRUE(attendre([&] { return fs::exists(joue) && lire(); }, 10s)) << "nothing played";
    const auto centre = static_cast<std::size_t>(debut_s * freq), rayon = static_cast<std::size_t>(0.05 * freq);
    std::size_t meilleur = 0;
    double ecart_min = 1e300;
    for (std::size_t d = centre - rayon; d < centre + rayon; ++d) {
        double e = 0;
        for (std::size_t k = 0; k < 400; ++k) e += std::abs(joues[k] - x[d + k] * 32767.0);
        if (e < ecart_min) {
            ecart_min = e;
            meilleur = d;
        }
    }
    EXPECT_NEAR(double(meilleur) / freq, debut_s, 0.01);
    int pire = 0;
    std::size_t ou = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const int e = int(std::lround(std::abs(joues[k] - x[meilleur + k] * 32767.0)));
        if (e > pire) {
            pire = e;
            ou = k;
        }
    }
    EXPECT_LE(pire, 2) << "the played samples differ from the recording's at " << ou << " of " << joues.size()
                       << ", aligned at " << double(meilleur) / freq << " s";
}

class BureauRecepteur : public testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"Xvfb", "openbox", "xdotool", "xwd", "espeak-ng", "sox"})
            if (!essais::trouver_programme(p)) GTEST_SKIP() << p << " manque";
        // Room for the window at its own size.
        ASSERT_EQ(bureau::demarrer(dossier_, "1280x1024x24", serveur_, gestionnaire_), "");
    }
    essais::DossierTemporaire dossier_;
    Processus serveur_, gestionnaire_;
};

// Types a name into the dialog whose title begins so, key by key, then Return.
void repondre(const std::string& dialogue, const std::string& nom) {
    ASSERT_TRUE(attendre([&] { return !fenetre(dialogue).empty(); })) << "no dialog " << dialogue;
    std::this_thread::sleep_for(400ms);
    xdotool("type --delay 15 '" + nom + "'");
    std::this_thread::sleep_for(600ms);
    xdotool("key Return");  // to the completion list when it shows the file, as the analyser's test does
    ASSERT_TRUE(attendre([&] { return fenetre(dialogue).empty(); })) << "the dialog stays open";
}

TEST_F(BureauRecepteur, OuvrirEcouterExporterPuisRecommencer) {
    const auto flac = dossier_.chemin / "ligne.flac";
    essais::ecrire_enregistrement(flac, essais::quatre_salves_parole(), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const auto wav = dossier_.chemin / "trois.wav";
    essais::ecrire_enregistrement(wav, essais::trois_salves(), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto joue = dossier_.chemin / "joue.raw";
    Processus ostrevy({CHEMIN_OSTREVY, "--recepteur"}, [&] {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", joue.c_str(), 1);
    });
    std::string w;
    ASSERT_TRUE(attendre([&] { return !(w = fenetre("Ostrevy")).empty(); })) << "no window";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(nom_de(w), "Ostrevy — récepteur");

    // Ctrl+O, the name typed.
    xdotool("windowactivate --sync " + w);
    xdotool("key ctrl+o");
    repondre("Ouvrir", flac.string());
    ASSERT_TRUE(attendre([&] { return nom_de(w) == "Ostrevy — récepteur — ligne.flac"; })) << nom_de(w);

    // The first burst is chosen once the reading ends: its row is highlighted; the second row lies below.
    std::optional<std::pair<int, int>> rang;
    ASSERT_TRUE(attendre([&] {
        auto im = capturer(w);
        return im && (rang = ligne_choisie(*im));
    })) << "no highlighted row";
    const int premier = rang->first;
    const int y2 = rang->first + rang->second + rang->second / 2;
    xdotool("mousemove --window " + w + " 60 " + std::to_string(y2) + " click --repeat 2 --delay 60 1");

    // What SDL played: the second burst (Bellcore, channel 2), sample for sample.
    comparer_joue(joue, flac, 1, 2.5, 0.6);

    // Ctrl+E: export as JSON Lines through the dialog.
    const auto export_ = dossier_.chemin / "salves.jsonl";
    xdotool("windowactivate --sync " + w);
    xdotool("key ctrl+e");
    repondre("Enregistrer", export_.string());
    ASSERT_TRUE(attendre([&] { return fs::exists(export_) && fs::file_size(export_) > 0; })) << "no export";
    std::this_thread::sleep_for(200ms);
    std::ifstream in(export_);
    std::vector<nlohmann::json> lignes;
    for (std::string l; std::getline(in, l);) lignes.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lignes.size(), 4u);
    const char* normes[] = {"v23", "bell202", "dtmf", "v23"};
    const int canaux[] = {1, 2, 1, 2};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(lignes[k]["norme"], normes[k]) << k;
        EXPECT_EQ(lignes[k]["canal"], canaux[k]) << k;
        EXPECT_TRUE(lignes[k]["controle_ok"].get<bool>()) << k;
    }

    // And again: another file, its first row double-clicked plays its first burst.
    fs::remove(joue);
    xdotool("windowactivate --sync " + w);
    xdotool("key ctrl+o");
    repondre("Ouvrir", wav.string());
    ASSERT_TRUE(attendre([&] { return nom_de(w) == "Ostrevy — récepteur — trois.wav"; })) << nom_de(w);
    ASSERT_TRUE(attendre([&] {
        auto im = capturer(w);
        // The first row chosen anew, not the last file's second row still on the screen.
        return im && (rang = ligne_choisie(*im)) && rang->first == premier;
    })) << "the first row is not highlighted";
    xdotool("mousemove --window " + w + " 60 " + std::to_string(rang->first + rang->second / 2) +
            " click --repeat 2 --delay 60 1");
    comparer_joue(joue, wav, 0, 0.5, 0.6);
}

}  // namespace

// The sound heard stopped as a person stops it: a wide span played (Maj+Espace after zooming out), Échap, and
// SDL's disk driver receives nothing more; the window with its playhead and stop button kept as a picture.
TEST_F(BureauRecepteur, EcouteArreteeParEchap) {
    const auto wav = dossier_.chemin / "trois.wav";
    essais::ecrire_enregistrement(wav, essais::trois_salves(), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto joue = dossier_.chemin / "joue_echap.raw";
    Processus ostrevy({CHEMIN_OSTREVY, "--recepteur", wav.string()}, [&] {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", joue.c_str(), 1);
    });
    std::string w;
    ASSERT_TRUE(attendre([&] { return !(w = fenetre("Ostrevy — récepteur — trois.wav")).empty(); })) << "no window";
    ASSERT_TRUE(attendre([&] {
        auto im = capturer(w);
        return im && ligne_choisie(*im);
    })) << "no burst chosen";
    xdotool("windowactivate --sync " + w);
    for (int k = 0; k < 3; ++k) xdotool("key ctrl+minus");
    std::this_thread::sleep_for(300ms);
    xdotool("key shift+space");
    auto taille = [&] { return fs::exists(joue) ? fs::file_size(joue) : std::uintmax_t{0}; };
    ASSERT_TRUE(attendre([&] { return taille() > 0; })) << "nothing played";
    std::this_thread::sleep_for(400ms);
    const auto pendant = taille();
    std::this_thread::sleep_for(400ms);
    EXPECT_GT(taille(), pendant) << "the sound was not going on";
    (void)sortie("xwd -silent -id " + w +
                 " -out '" DOSSIER_CAPTURE "/bureau_ecoute.xwd' && convert '" DOSSIER_CAPTURE
                 "/bureau_ecoute.xwd' '" DOSSIER_CAPTURE "/bureau_ecoute.png'");
    xdotool("key Escape");
    std::this_thread::sleep_for(400ms);
    const auto arretee = taille();
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(taille(), arretee) << "the sound goes on after Escape";
}
