// ostrevy-cli --recepteur run as scripts run it: text and JSON output, exit statuses, standard input, every
// input format and several rates through sox, stereo files, bad input, progress on a terminal, speech and
// noise that must give no message.
#include "outils_recepteur.h"

#include "analyser/cli_recepteur.h"
#include "recepteur/commande/commande_recepteur.h"
#include "recepteur/textes/textes_recepteur.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>
#include <spandsp.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

using namespace essais;

namespace {

namespace t = recepteur::textes;

Echantillons dtmf(const std::vector<ChampAdsi>& champs) { return salve_spandsp(ADSI_STANDARD_CLIP_DTMF, 0, champs); }

const std::vector<ChampAdsi> numero = {{'A', "0123456789"}, {'C', ""}};

class CliRecepteur : public testing::Test {
protected:
    void SetUp() override {
        bon = d.chemin / "bon.wav";
        ecrire_audio(bon, suite({silence(0.3), dtmf(numero), silence(0.5)}), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        muet = d.chemin / "muet.wav";
        ecrire_audio(muet, silence(1), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }
    DossierTemporaire d;
    fs::path bon, muet;
};

TEST_F(CliRecepteur, TexteUnBlocParSalve) {
    auto s = lancer_cli("--recepteur " + q(bon));
    EXPECT_EQ(s.statut, 0);
    EXPECT_EQ(s.erreurs, "");
    auto l = lignes(s.sortie);
    ASSERT_EQ(l.size(), 6u) << s.sortie;
    char duree[32];
    std::snprintf(duree, sizeof duree, "%.3f", 0.8 + double(dtmf(numero).size()) / 8000);
    EXPECT_EQ(l[0], bon.string() + " : 8000 Hz, 1 canal, " + duree + " s, 1 salve(s)");
    EXPECT_EQ(l[1].substr(0, 11), "salve 1 à ");
    EXPECT_NE(l[1].find(" s, canal 1, DTMF, niveau -10."), std::string::npos) << l[1];
    EXPECT_NE(l[1].find(" dBFS, RSB 99.0 dB"), std::string::npos) << l[1];
    EXPECT_EQ(l[2], "  chiffres : 0123456789 (début A, fin C)");
    EXPECT_EQ(l[3], "  contrôle : correct");
    EXPECT_EQ(l[4], "  numéro de l'appelant : 0123456789");
    EXPECT_EQ(l[5].rfind(std::string("  ") + t::p_forme_dtmf + " : a-c (Belgique, Brésil, ", 0), 0u) << l[5];
}

// A failed write to standard output is an error, told on standard error, as in the default mode.
TEST_F(CliRecepteur, SortiePleineStatut1) {
    for (const char* json : {"", "--json "}) {
        auto s = lancer_cli(std::string("--recepteur ") + json + q(bon) + " >/dev/full");
        EXPECT_EQ(s.statut, 1) << json;
        EXPECT_EQ(s.erreurs, "ostrevy-cli : sortie standard : Disque plein\n") << json;
    }
}

TEST_F(CliRecepteur, JsonUnObjetParFichier) {
    auto s = lancer_cli("--recepteur --json " + q(bon) + " " + q(muet));
    EXPECT_EQ(s.statut, 1);  // the silent file gave nothing
    auto l = lignes(s.sortie);
    ASSERT_EQ(l.size(), 2u);
    auto a = nlohmann::json::parse(l[0]);
    EXPECT_EQ(a["fichier"], bon.string());
    EXPECT_EQ(a["freqech"], 8000);
    EXPECT_EQ(a["canaux"], 1);
    EXPECT_EQ(a["erreur"], nullptr);
    ASSERT_EQ(a["salves"].size(), 1u);
    const auto& b = a["salves"][0];
    EXPECT_EQ(b["norme"], "dtmf");
    EXPECT_EQ(b["canal"], 1);
    EXPECT_EQ(b["chiffre_debut"], "A");
    EXPECT_EQ(b["chiffre_fin"], "C");
    EXPECT_EQ(b["chiffres"], "0123456789");
    EXPECT_EQ(b["controle_ok"], true);
    EXPECT_NEAR(b["debut_s"].get<double>(), 0.3, 0.03);
    ASSERT_EQ(b["champs"].size(), 2u);
    EXPECT_EQ(b["champs"][0]["libelle"], t::p_numero_appelant);
    EXPECT_EQ(b["champs"][0]["valeur"], "0123456789");
    EXPECT_EQ(b["champs"][1]["libelle"], t::p_forme_dtmf);
    // Times to the microsecond, levels to the hundredth, written short.
    EXPECT_FALSE(std::regex_search(l[0], std::regex("[0-9]\\.[0-9]{7,}"))) << l[0];
    auto m = nlohmann::json::parse(l[1]);
    EXPECT_EQ(m["salves"].size(), 0u);
    EXPECT_EQ(m["erreur"], nullptr);
}

struct Statut {
    std::string nom;
    std::string arguments;  // $BON, $MUET and $ABSENT stand for the files
    int attendu;
};

void PrintTo(const Statut& v, std::ostream* o) { *o << v.nom; }

class StatutsCli : public CliRecepteur, public testing::WithParamInterface<Statut> {};

TEST_P(StatutsCli, CodeDeSortie) {
    std::string a = GetParam().arguments;
    for (auto [cle, valeur] : {std::pair<std::string, std::string>{"$BON", q(bon)},
                               {"$MUET", q(muet)},
                               {"$ABSENT", q(d.chemin / "absent.wav")}})
        for (std::size_t p; (p = a.find(cle)) != std::string::npos;) a.replace(p, cle.size(), valeur);
    auto s = lancer_cli(a);
    EXPECT_EQ(s.statut, GetParam().attendu) << a << "\n" << s.sortie << s.erreurs;
    if (GetParam().attendu == 2) {
        EXPECT_NE(s.erreurs.find("ostrevy-cli : "), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recepteur, StatutsCli,
    testing::Values(Statut{"UnBon", "--recepteur $BON", 0}, Statut{"DeuxBons", "--recepteur $BON $BON", 0},
                    Statut{"UnMuet", "--recepteur $BON $MUET", 1}, Statut{"UnAbsent", "--recepteur $ABSENT $BON", 1},
                    Statut{"JsonAvant", "--json --recepteur $BON", 0}, Statut{"AucunFichier", "--recepteur", 2},
                    Statut{"OptionInconnue", "--recepteur --rien $BON", 2},
                    Statut{"TiretsPuisFichier", "--recepteur -- $BON", 0}),
    [](const testing::TestParamInfo<Statut>& i) { return i.param.nom; });

TEST_F(CliRecepteur, EntreeStandardParTubeEtRedirection) {
    auto flac = d.chemin / "bon.flac";
    ASSERT_EQ(commande("sox " + q(bon) + " " + q(flac)), 0);
    for (const auto& [entree, arguments] :
         std::vector<std::pair<std::string, std::string>>{{"cat " + q(bon), "--recepteur -"},
                                                          {"cat " + q(flac), "--recepteur -"},
                                                          {"", "--recepteur - < " + q(bon)},
                                                          {"sox " + q(bon) + " -t wav -", "--recepteur --json -"}}) {
        auto s = lancer_cli(arguments, entree);
        EXPECT_EQ(s.statut, 0) << entree << " " << arguments << "\n" << s.sortie;
        EXPECT_NE(s.sortie.find("0123456789"), std::string::npos) << entree << " " << arguments;
        if (arguments.find("json") == std::string::npos) {
            EXPECT_EQ(s.sortie.substr(0, std::string(t::entree_standard).size()), t::entree_standard);
        }
    }
    // Past the megabyte that the pipe keeps for the format probes: the burst at the end is still read.
    auto long_ = d.chemin / "long.wav";
    ecrire_audio(long_, suite({silence(100), dtmf(numero), silence(0.5)}), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    for (const char* format : {"wav", "aiff", "flac"}) {
        auto s = lancer_cli("--recepteur --json -", "sox " + q(long_) + " -t " + format + " -");
        EXPECT_EQ(s.statut, 0) << format;
        auto j = nlohmann::json::parse(s.sortie);
        ASSERT_EQ(j["salves"].size(), 1u) << format;
        EXPECT_NEAR(j["salves"][0]["debut_s"].get<double>(), 100, 0.03) << format;
        EXPECT_EQ(j["salves"][0]["chiffres"], "0123456789") << format;
    }
    // A named pipe given by its path, FLAC through it.
    auto fifo = d.chemin / "tube", sortie = d.chemin / "sortie_tube";
    ASSERT_EQ(commande("mkfifo " + q(fifo)), 0);
    EXPECT_EQ(commande("cat " + q(flac) + " > " + q(fifo) + " & " + CHEMIN_OSTREVY_CLI + " --recepteur " + q(fifo) +
                       " > " + q(sortie) + "; s=$?; wait; exit $s"),
              0);
    std::ifstream in(sortie);
    std::string vu((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(vu.find("  chiffres : 0123456789 (début A, fin C)"), std::string::npos) << vu;

    auto vide = lancer_cli("--recepteur -", "printf ''");
    EXPECT_EQ(vide.statut, 1);
    EXPECT_EQ(vide.erreurs, std::string(t::entree_standard) + " : " + t::erreur + t::fichier_vide + "\n");
    EXPECT_EQ(vide.sortie, "");
}

// sox writes each form; the digits come out of all of them.
struct Conversion {
    std::string nom;
    std::string options;  // sox output options
    std::string extension;
    std::string effets = "";  // sox effects
};

void PrintTo(const Conversion& v, std::ostream* o) { *o << v.nom; }

class ConversionsSox : public CliRecepteur, public testing::WithParamInterface<Conversion> {};

TEST_P(ConversionsSox, ChiffresLus) {
    const auto& c = GetParam();
    auto f = d.chemin / ("conv" + c.extension);
    ASSERT_EQ(commande("sox " + q(bon) + " " + c.options + " " + q(f) + " " + c.effets), 0);
    auto s = lancer_cli("--recepteur --json " + q(f));
    EXPECT_EQ(s.statut, 0) << s.sortie;
    auto j = nlohmann::json::parse(s.sortie);
    ASSERT_EQ(j["salves"].size(), 1u) << s.sortie;
    EXPECT_EQ(j["salves"][0]["chiffres"], "0123456789");
    EXPECT_NEAR(j["salves"][0]["debut_s"].get<double>(), 0.3, 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    Recepteur, ConversionsSox,
    testing::Values(Conversion{"Pcm8", "-e unsigned -b 8", ".wav"}, Conversion{"Pcm24", "-b 24", ".wav"},
                    Conversion{"Pcm32", "-e signed -b 32", ".wav"}, Conversion{"Flottant", "-e float -b 32", ".wav"},
                    Conversion{"Alaw", "-e a-law", ".wav"}, Conversion{"Ulaw", "-e u-law", ".wav"},
                    Conversion{"Flac", "", ".flac"}, Conversion{"Aiff", "", ".aiff"},
                    Conversion{"F11025", "-r 11025", ".wav"}, Conversion{"F16000", "-r 16000", ".wav"},
                    Conversion{"F22050", "-r 22050", ".wav"}, Conversion{"F24000", "-e unsigned -b 8 -r 24000", ".wav"},
                    Conversion{"F44100", "-r 44100", ".wav"}, Conversion{"F48000", "-r 48000", ".wav"},
                    Conversion{"F96000", "-b 24 -r 96000", ".wav"}, Conversion{"F192000", "-r 192000", ".flac"},
                    // tones 2 % off both ways (and the timing with them)
                    Conversion{"Tons98", "", ".wav", "speed 0.98"}, Conversion{"Tons102", "", ".wav", "speed 1.02"},
                    Conversion{"Moins50dBFS", "", ".wav", "vol -40 dB"}),
    [](const testing::TestParamInfo<Conversion>& i) { return i.param.nom; });

TEST_F(CliRecepteur, StereoChaqueCanalCherche) {
    auto f = d.chemin / "stereo.wav";
    auto x = entrelacer({suite({silence(2), dtmf({{'B', "00"}, {'C', ""}}), silence(0.5)}),
                         suite({silence(0.5), dtmf(numero), silence(0.5)})});
    ecrire_audio(f, x, 8000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    auto s = lancer_cli("--recepteur --json " + q(f));
    EXPECT_EQ(s.statut, 0);
    auto j = nlohmann::json::parse(s.sortie);
    EXPECT_EQ(j["canaux"], 2);
    ASSERT_EQ(j["salves"].size(), 2u);
    EXPECT_EQ(j["salves"][0]["canal"], 2);  // time order: channel 2 spoke first
    EXPECT_EQ(j["salves"][0]["chiffres"], "0123456789");
    EXPECT_EQ(j["salves"][1]["canal"], 1);
    EXPECT_EQ(j["salves"][1]["chiffres"], "00");
    auto texte = lancer_cli("--recepteur " + q(f)).sortie;
    EXPECT_NE(texte.find(", canal 2, DTMF"), std::string::npos);
    EXPECT_NE(texte.find(", canal 1, DTMF"), std::string::npos);
    EXPECT_NE(texte.find("8000 Hz, 2 canaux"), std::string::npos);
}

TEST_F(CliRecepteur, SansFinControleEnEchec) {
    auto f = d.chemin / "sans_fin.wav";
    ecrire_audio(f, suite({silence(0.2), dtmf({{'A', "0612"}}), silence(1)}), 8000, 1,
                 SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    auto s = lancer_cli("--recepteur " + q(f));
    EXPECT_EQ(s.statut, 1);
    EXPECT_NE(s.sortie.find("  chiffres : 0612 (début A, fin absent)\n  contrôle : ÉCHEC\n"), std::string::npos)
        << s.sortie;
}

struct Mauvais {
    std::string nom;
    std::string fabrique;  // shell command writing $F
    std::string raison;
};

void PrintTo(const Mauvais& v, std::ostream* o) { *o << v.nom; }

class EntreesMauvaises : public CliRecepteur, public testing::WithParamInterface<Mauvais> {};

TEST_P(EntreesMauvaises, ErreurClaireEtStatut1) {
    auto f = d.chemin / "mauvais.wav";
    std::string c = GetParam().fabrique;
    for (std::size_t p; (p = c.find("$F")) != std::string::npos;) c.replace(p, 2, q(f));
    for (std::size_t p; (p = c.find("$BON")) != std::string::npos;) c.replace(p, 4, q(bon));
    ASSERT_EQ(commande(c), 0) << c;
    auto s = lancer_cli("--recepteur " + q(f));
    EXPECT_EQ(s.statut, 1);
    // On standard error, as in every Unix tool; nothing on standard output.
    const std::string attendu = f.string() + " : " + t::erreur + GetParam().raison;
    EXPECT_EQ(s.erreurs.substr(0, attendu.size()), attendu) << s.erreurs;
    EXPECT_EQ(lignes(s.erreurs).size(), 1u) << s.erreurs;
    EXPECT_EQ(s.sortie, "");
    auto j = nlohmann::json::parse(lancer_cli("--recepteur --json " + q(f)).sortie);
    EXPECT_EQ(j["erreur"].get<std::string>().substr(0, GetParam().raison.size()), GetParam().raison);
    EXPECT_EQ(j["freqech"], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Recepteur, EntreesMauvaises,
    testing::Values(Mauvais{"Vide", ": > $F", t::fichier_vide},
                    Mauvais{"PasAudio", "echo 'bonjour' > $F", t::pas_audio},
                    Mauvais{"Tronque", "head -c 30 $BON > $F", t::fichier_endommage},
                    // bytes 24 to 27: the rate
                    Mauvais{"FrequenceNulle", "{ head -c 24 $BON; printf '\\0\\0\\0\\0'; tail -c +29 $BON; } > $F",
                            t::frequence_nulle},
                    Mauvais{"Frequence1000", "sox $BON -r 1000 $F", std::string(t::frequence_hors_plage) + "1000 Hz"}),
    [](const testing::TestParamInfo<Mauvais>& i) { return i.param.nom; });

// Cut after the burst: the burst is still reported, the cut is an error, the status 1.
TEST_F(CliRecepteur, FichierTronqueSalveGardeeStatut1) {
    auto coupe = d.chemin / "coupe.wav";
    const std::size_t octets_wav = 44 + 2 * 8000 * 18 / 10;  // 1.8 s of the 2.06 s
    ASSERT_EQ(commande("head -c " + std::to_string(octets_wav) + " " + q(bon) + " > " + q(coupe)), 0);
    for (const auto& [arguments, entree] : std::vector<std::pair<std::string, std::string>>{
             {q(coupe), ""}, {"-", "head -c " + std::to_string(octets_wav) + " " + q(bon)}}) {
        auto s = lancer_cli("--recepteur " + arguments, entree);
        EXPECT_EQ(s.statut, 1) << arguments;
        const std::string nom = arguments == "-" ? std::string(t::entree_standard) : coupe.string();
        const std::string attendu = nom + " : " + t::erreur + t::fichier_tronque;
        EXPECT_EQ(s.erreurs.substr(0, attendu.size()), attendu) << arguments << "\n" << s.erreurs;
        EXPECT_NE(s.sortie.find("  contrôle : correct\n"), std::string::npos) << arguments << "\n" << s.sortie;
        auto j = nlohmann::json::parse(lancer_cli("--recepteur --json " + arguments, entree).sortie);
        EXPECT_EQ(j["freqech"], 8000);
        EXPECT_EQ(j["salves"].size(), 1u);
        EXPECT_EQ(j["erreur"].get<std::string>().substr(0, std::string(t::fichier_tronque).size()), t::fichier_tronque);
    }
}

// A writer that cannot seek back (sox into a pipe, a recorder stopped short) leaves a placeholder size in
// the WAV header: that is no cut, through a pipe or from a file.
TEST_F(CliRecepteur, TailleProvisoireSansErreur) {
    std::ifstream in(bon, std::ios::binary);
    std::string o((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::uint32_t taille : {0x7FFFF000u, 0xFFFFFFFFu}) {  // (libsndfile takes 0 at its word: no samples)
        auto f = d.chemin / "provisoire.wav";
        std::string p = o;
        std::memcpy(p.data() + p.find("data") + 4, &taille, 4);
        std::ofstream(f, std::ios::binary) << p;
        for (const auto& [arguments, entree] :
             std::vector<std::pair<std::string, std::string>>{{q(f), ""}, {"-", "cat " + q(f)}}) {
            auto s = lancer_cli("--recepteur --json " + arguments, entree);
            EXPECT_EQ(s.statut, 0) << taille << " " << arguments << "\n" << s.sortie;
            auto j = nlohmann::json::parse(s.sortie);
            EXPECT_EQ(j["erreur"], nullptr) << taille << " " << arguments;
            EXPECT_EQ(j["salves"].size(), 1u) << taille << " " << arguments;
        }
    }
}

TEST_F(CliRecepteur, ProgressionSeulementSurUnTerminal) {
    auto sans = lancer_cli("--recepteur " + q(bon));
    EXPECT_EQ(sans.erreurs, "");
    // script(1) gives the command a terminal; standard output goes to a file.
    if (commande("script -qec true /dev/null > /dev/null 2>&1") != 0) GTEST_SKIP() << "pas de pseudo-terminal ici";
    auto sortie = d.chemin / "sortie";
    auto terminal = d.chemin / "terminal";
    ASSERT_EQ(commande("script -qec \"" + std::string(CHEMIN_OSTREVY_CLI) + " --recepteur " + q(bon) + " > " +
                       q(sortie) + "\" /dev/null > " + q(terminal)),
              0);
    std::ifstream in(terminal);
    std::string vu((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(vu.find("réception : " + bon.string() + "  100 %"), std::string::npos) << vu;
}

// The command itself with the command line's terminal progress: by whole per cent, cleared at the end of
// each file.
TEST_F(CliRecepteur, ProgressionParPourcent) {
    auto long_ = d.chemin / "long.wav";
    ecrire_audio(long_, suite({silence(30), dtmf(numero)}), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::ostringstream sortie, progression;
    ostrevy::ProgressionTerminal terminal(progression);
    recepteur::SortiesCommande sorties;
    sorties.ecrire = [&](const std::string& texte) {
        terminal.effacer();
        sortie << texte;
        return true;
    };
    sorties.progression = [&](const std::string& chemin, std::int64_t lues, std::int64_t total) {
        terminal.suivre(chemin, lues, total);
    };
    sorties.fin_entree = [&] { terminal.effacer(); };
    EXPECT_EQ(recepteur::commande_recepteur({long_.string(), muet.string()}, {}, sorties), 1);
    const std::string p = progression.str();
    const std::string debut = "\r" + std::string(t::progression) + long_.string() + "  ";
    EXPECT_EQ(p.substr(0, debut.size()), debut);
    // One report per block of the first file (15 blocks), rising, the last at 100 %.
    std::vector<int> pour;
    for (std::size_t k = p.find(debut); k != std::string::npos; k = p.find(debut, k + 1))
        pour.push_back(std::atoi(p.c_str() + k + debut.size()));
    ASSERT_GE(pour.size(), 10u) << p;
    for (std::size_t k = 1; k < pour.size(); ++k) EXPECT_GT(pour[k], pour[k - 1]);
    EXPECT_EQ(pour.back(), 100);
    EXPECT_NE(p.find(debut + "100 %\r\033[K"), std::string::npos);
    EXPECT_EQ(p.substr(p.size() - 4), "\r\033[K");
    EXPECT_NE(sortie.str().find("0123456789"), std::string::npos);
    std::ostringstream sans;
    EXPECT_EQ(recepteur::commande_recepteur({long_.string()}, true, sans), 0);
    EXPECT_EQ(lignes(sans.str()).size(), 1u);
}

// No message out of speech or noise, at any level.
TEST_F(CliRecepteur, ParoleEtBruitSansMessage) {
    auto parole = d.chemin / "parole.wav";
    ASSERT_EQ(commande("espeak-ng -v fr -s 170 -w " + q(parole) +
                       " \"Bonjour, vous êtes bien sur le répondeur de Jean Dupont. Laissez un message après le "
                       "bip sonore, un, deux, trois, quatre, cinq, six, sept, huit, neuf, zéro, dièse, étoile.\""),
              0);
    std::vector<std::string> fichiers;
    for (double gain : {0.05, 0.5, 1.0}) {
        auto f = d.chemin / ("parole_" + std::to_string(gain) + ".wav");
        ASSERT_EQ(
            commande("sox " + q(parole) + " -r 8000 -b 16 " + q(f) + " vol " + std::to_string(gain) + " repeat 5"), 0);
        fichiers.push_back(q(f));
    }
    for (double rms : {0.001, 0.05, 0.3}) {
        auto f = d.chemin / ("bruit_" + std::to_string(rms) + ".wav");
        ecrire_audio(f, bruit(60, rms, 5), 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        fichiers.push_back(q(f));
    }
    std::string args = "--recepteur --json";
    for (const auto& f : fichiers) args += " " + f;
    auto s = lancer_cli(args);
    EXPECT_EQ(s.statut, 1);
    for (const auto& ligne : lignes(s.sortie)) {
        auto j = nlohmann::json::parse(ligne);
        EXPECT_EQ(j["erreur"], nullptr);
        for (const auto& b : j["salves"]) EXPECT_FALSE(b["controle_ok"].get<bool>()) << ligne;
    }
}

}  // namespace

namespace {

// Each form's output and status with --fils 1 and with several threads: the same bytes, in the input's order
// (the JSON Lines' wall-clock times taken out).
struct CasFils {
    const char* nom;
    const char* forme;
};

class FilsCli : public CliRecepteur, public testing::WithParamInterface<CasFils> {};

TEST_P(FilsCli, MemeSortieQuUnSeulFil) {
    // Channels that speak at different times, a silent file, one that is missing, the same file twice.
    auto trois = d.chemin / "trois.wav";
    ecrire_audio(trois,
                 entrelacer({suite({silence(1.5), dtmf({{'B', "00"}, {'C', ""}}), silence(0.3)}),
                             suite({silence(0.2), dtmf(numero), silence(0.5)}),
                             suite({silence(0.9), dtmf(numero), silence(0.2)})}),
                 8000, 3, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto absent = d.chemin / "absent.wav";
    const std::string fichiers = q(trois) + " " + q(muet) + " " + q(absent) + " " + q(bon) + " " + q(trois);
    const std::regex heure("\"heure\":\"[^\"]*\"");
    auto sortie = [&](int fils) {
        auto s = lancer_cli("--recepteur " + std::string(GetParam().forme) + " --fils " + std::to_string(fils) + " " +
                            fichiers);
        s.sortie = std::regex_replace(s.sortie, heure, "");
        return s;
    };
    const auto un = sortie(1);
    EXPECT_EQ(un.statut, 1);
    EXPECT_NE(un.sortie.find("0123456789"), std::string::npos) << un.sortie;
    for (int fils : {2, 4, 16}) {
        const auto n = sortie(fils);
        EXPECT_EQ(n.statut, un.statut) << fils;
        EXPECT_EQ(n.sortie, un.sortie) << fils;
        EXPECT_EQ(n.erreurs, un.erreurs) << fils;
    }
    // One multi-channel file: its channels side by side.
    const auto seul = lancer_cli("--recepteur " + std::string(GetParam().forme) + " --fils 1 " + q(trois));
    const auto cote = lancer_cli("--recepteur " + std::string(GetParam().forme) + " --fils 3 " + q(trois));
    EXPECT_EQ(std::regex_replace(cote.sortie, heure, ""), std::regex_replace(seul.sortie, heure, ""));
    EXPECT_EQ(cote.statut, 0);
}

INSTANTIATE_TEST_SUITE_P(Formes, FilsCli,
                         testing::Values(CasFils{"Texte", ""}, CasFils{"TexteMesures", "--mesures"},
                                         CasFils{"Json", "--json"}, CasFils{"JsonLignes", "--jsonl"}),
                         [](const testing::TestParamInfo<CasFils>& i) { return i.param.nom; });

TEST_F(CliRecepteur, FilsIncorrectsErreurDUsage) {
    for (const char* v : {"0", "-1", "deux", "257", ""}) {
        auto s = lancer_cli("--recepteur --fils '" + std::string(v) + "' " + q(bon));
        EXPECT_EQ(s.statut, 2) << v;
        EXPECT_NE(s.erreurs.find("nombre de fils incorrect (1 à 256) : " + std::string(v)), std::string::npos)
            << s.erreurs;
    }
}

// The hook and the log see the calls of a list in its order whatever the threads.
TEST_F(CliRecepteur, FilsJournalDansLOrdre) {
    auto autre = d.chemin / "autre.wav";
    ecrire_audio(autre, suite({silence(0.1), dtmf({{'A', "0999999999"}, {'C', ""}}), silence(0.2)}), 8000, 1,
                 SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string liste;
    for (int k = 0; k < 6; ++k) liste += " " + q(k % 2 ? autre : bon);
    auto journal = [&](int fils) {
        const auto j = d.chemin / ("journal" + std::to_string(fils));
        lancer_cli("--recepteur --fils " + std::to_string(fils) + " --journal " + q(j) + liste);
        std::ifstream in(j);
        const std::string texte((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string numeros;
        for (const auto& l : lignes(texte)) numeros += nlohmann::json::parse(l)["chiffres"].get<std::string>() + " ";
        return numeros;
    };
    const std::string attendu = "0123456789 0999999999 0123456789 0999999999 0123456789 0999999999 ";
    EXPECT_EQ(journal(1), attendu);
    EXPECT_EQ(journal(6), attendu);
}

}  // namespace

namespace {

// Many channels: the blocks are shorter (their samples bounded), and what a block decides is told in channel
// order, so that the threads must keep the same blocks. Here the last channel's burst is decided in a block
// before the first channel's, and JSON Lines tells it first.
TEST_F(CliRecepteur, FilsMemesBlocsSurVingtQuatreCanaux) {
    constexpr int canaux = 24;
    const auto salve = dtmf(numero);
    std::vector<Echantillons> voies(canaux, silence(3.6));
    auto placer = [&](int c, double debut) {
        for (std::size_t k = 0; k < salve.size(); ++k) voies[c][static_cast<std::size_t>(debut * 8000) + k] = salve[k];
    };
    placer(canaux - 1, 0.9);  // decided at about 2.35 s, after the second block's start (1.37 s)
    placer(0, 1.6);           // at about 3.05 s, in the third (2.73 s); blocks of 2.05 s would hold both
    const auto f = d.chemin / "vingt_quatre.wav";
    ecrire_audio(f, entrelacer(voies), 8000, canaux, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::regex heure("\"heure\":\"[^\"]*\"");
    auto jsonl = [&](int fils) {
        return lancer_cli("--recepteur --jsonl --fils " + std::to_string(fils) + " " + q(f)).sortie;
    };
    const auto brut = jsonl(1);
    const auto l = lignes(brut);
    ASSERT_EQ(l.size(), 2u) << brut;
    EXPECT_EQ(nlohmann::json::parse(l[0])["canal"], canaux) << brut;
    const auto un = std::regex_replace(brut, heure, "");
    EXPECT_EQ(std::regex_replace(jsonl(4), heure, ""), un);
    EXPECT_EQ(std::regex_replace(jsonl(24), heure, ""), un);
}

}  // namespace
