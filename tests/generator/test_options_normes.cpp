// The table of --norme options as a library: the argument list read into a
// command without a process, each option's help line, and the command line
// quoted so that a shell gives back the very words.
#include "processus.h"

#include "generator/options_normes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace essais;

TEST(OptionsNormes, LectureDUneListe) {
    const std::vector<std::string> a = {"--norme", "bellcore",   "--date=03141559", "--numero", "5551234567",
                                        "--nom",   "SMITH JOHN", "--freq",          "22050",    "--format",
                                        "alaw",    "--jouer"};
    const auto cmd = normes::lire_options_normes(a);
    EXPECT_EQ(cmd.champs.norme, normes::NormeEmission::bellcore);
    EXPECT_EQ(cmd.champs.date, "03141559");
    EXPECT_EQ(cmd.champs.nom, "SMITH JOHN");
    EXPECT_EQ(cmd.signal.frequence_ech, 22050);
    EXPECT_EQ(cmd.format, normes::Format::alaw);
    EXPECT_TRUE(cmd.jouer);
    EXPECT_FALSE(cmd.sortie);
    try {
        normes::lire_options_normes(std::vector<std::string>{"--norme", "etsi", "--freq", "7999", "--jouer"});
        ADD_FAILURE() << "--freq 7999 lu";
    } catch (const normes::ErreurChamp& e) {
        EXPECT_EQ(e.option, "--freq");
        EXPECT_EQ(e.texte, "valeur hors plage : 8000 à 96000 : 7999");
    }
}

// Every option of the table has its line in the help, name and value first.
TEST(OptionsNormes, UneLigneDAideParOption) {
    const std::string aide = normes::aide_normes();
    for (const auto& o : normes::options_normes()) {
        std::string tete = "\n  ";
        tete += o.nom;
        if (!o.valeur.empty()) {
            tete += ' ';
            tete += o.valeur;
        }
        tete += ' ';
        EXPECT_NE(aide.find(tete), std::string::npos) << o.nom;
        EXPECT_FALSE(o.aide.empty()) << o.nom;
    }
}

TEST(OptionsNormes, LigneReluePasLeShell) {
    const std::vector<std::string> mots = {"tavolin-cli", "--nom",   "DUPONT JEAN", "--nom=l'as", "",
                                           "a\"b$c`d\\e", "--debut", "#",           "--fin",      "*",
                                           "é",           "-o",      "/tmp/x y.wav"};
    const auto r = lancer({"/bin/sh", "-c", "printf '%s\\n' " + normes::ligne_de_commande(mots)});
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    std::string attendu;
    for (const auto& m : mots) attendu += m + "\n";
    EXPECT_EQ(r.sortie, attendu);
    // And split back into the same words, as the shell did.
    EXPECT_EQ(normes::mots_de_ligne(normes::ligne_de_commande(mots)), mots);
    EXPECT_EQ(normes::mots_de_ligne("--nom \"A B\" --x='c d' e\\ f"),
              (std::vector<std::string>{"--nom", "A B", "--x=c d", "e f"}));
    EXPECT_FALSE(normes::mots_de_ligne("--nom 'A B"));
    EXPECT_EQ(normes::ligne_de_commande(std::vector<std::string>{"--norme", "etsi", "--freq", "8000"}),
              "--norme etsi --freq 8000");
}
