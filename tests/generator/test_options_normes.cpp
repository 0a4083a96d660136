// The table of --norme options as a library: the argument list read into a
// command without a process, each option's help line, and the command line
// quoted so that a shell gives back the very words.
#include "processus.h"

#include "generator/options_normes.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// A command line of each standard that the reader takes, to which one option is added.
struct LigneNorme {
    normes::NormeEmission norme;
    std::vector<std::string> arguments;
};

const LigneNorme lignes_normes[] = {
    {normes::NormeEmission::etsi, {"--norme", "etsi", "--numero", "1"}},
    {normes::NormeEmission::bellcore, {"--norme", "bellcore", "--numero", "1"}},
    {normes::NormeEmission::dtmf, {"--norme", "dtmf", "--numero", "1"}},
    {normes::NormeEmission::tdd, {"--norme", "tdd", "--texte", "A"}},
    {normes::NormeEmission::ntt, {"--norme", "ntt", "--numero", "1"}},
    {normes::NormeEmission::bt, {"--norme", "bt", "--numero", "1"}},
    {normes::NormeEmission::aclip, {"--norme", "aclip", "--numero", "1"}},
};

// A value each option takes with every other field of its line.
std::vector<std::string> avec_valeur(std::string_view option) {
    for (auto [o, v] :
         {std::pair{"--texte", "B"}, {"--debit-tdd", "50"},      {"--trame", "mdmf"},       {"--date", "12251830"},
          {"--numero", "2"},         {"--absence-numero", "O"},  {"--numero-appele", "3"},  {"--nom", "X"},
          {"--absence-nom", "O"},    {"--type-appel", "1"},      {"--indicateur", "actif"}, {"--nb-messages", "1"},
          {"--param", "0D0131"},     {"--longueur", "3"},        {"--debut", "D"},          {"--fin", "#"},
          {"--variante", "a-c"},     {"--renvoi", "4"},          {"--prise", "10"},         {"--marque", "10"},
          {"--ecart-debit", "1"},    {"--duree-tonalite", "50"}, {"--duree-pause", "50"}})
        if (option == o) return {std::string(o), v};
    return {std::string(option)};
}

}  // namespace

// What a window shows for a standard is what the reader takes: an option of a field the standard has is read;
// one of a field it lacks is refused, naming the option, except those the reader takes and leaves unused.
TEST(OptionsNormes, ChampsDesNormesCommeLeLecteur) {
    const std::vector<std::string> laissees = {"--prise", "--marque",         "--ecart-debit", "--debut",
                                               "--fin",   "--duree-tonalite", "--duree-pause", "--sans-date"};
    for (const auto& ligne : lignes_normes) {
        for (const auto& o : normes::options_normes()) {
            if (!o.regler || !normes::champ_de_l_option(o.nom)) continue;
            std::vector<std::string> a = ligne.arguments;
            if (o.nom == "--numero" || o.nom == "--absence-numero" || o.nom == "--texte") a.resize(2);
            if (ligne.norme == normes::NormeEmission::tdd && o.nom != "--texte") a = ligne.arguments;
            const auto plus = avec_valeur(o.nom);
            a.insert(a.end(), plus.begin(), plus.end());
            // The options that it needs, which a standard lacking it may refuse first.
            std::vector<std::string> noms = {std::string(o.nom)};
            if (o.nom == "--indicateur" || o.nom == "--nb-messages") {
                a.insert(a.end(), {"--message", "attente"});
                noms.push_back("--message");
            }
            if (o.nom == "--renvoi") {
                a.insert(a.end(), {"--variante", "a-c"});
                noms.push_back("--variante");
            }
            if (o.nom == "--texte" && ligne.norme != normes::NormeEmission::tdd) a.insert(a.end(), {"--numero", "1"});
            a.push_back("--jouer");
            const bool a_champ = normes::option_de_la_norme(o.nom, ligne.norme);
            SCOPED_TRACE(std::string(o.nom) + " " + a[1]);
            try {
                normes::lire_options_normes(a);
                EXPECT_TRUE(a_champ || std::find(laissees.begin(), laissees.end(), o.nom) != laissees.end());
            } catch (const normes::ErreurChamp& e) {
                EXPECT_FALSE(a_champ) << e.option << " : " << e.texte;
                EXPECT_NE(std::find(noms.begin(), noms.end(), e.option), noms.end()) << e.option << " : " << e.texte;
            }
        }
    }
}

// Telcordia's SDMF carries neither name nor dialled number; an ETSI message has no second form.
TEST(OptionsNormes, ChampsDeLaFormeSdmf) {
    using normes::FormeMessage;
    using normes::NormeEmission;
    const struct {
        const char* option;
        NormeEmission norme;
        FormeMessage forme;
        bool attendu;
    } cas[] = {
        {"--numero-appele", NormeEmission::aclip, FormeMessage::mdmf, true},
        {"--numero-appele", NormeEmission::aclip, FormeMessage::sdmf, false},
        {"--nom", NormeEmission::bellcore, FormeMessage::sdmf, false},
        {"--absence-nom", NormeEmission::aclip, FormeMessage::sdmf, false},
        {"--nom", NormeEmission::etsi, FormeMessage::sdmf, true},
        {"--numero", NormeEmission::bellcore, FormeMessage::sdmf, true},
        {"--freq", NormeEmission::dtmf, FormeMessage::mdmf, true},
        {"--prise", NormeEmission::dtmf, FormeMessage::mdmf, false},
    };
    for (const auto& c : cas) EXPECT_EQ(normes::option_de_la_norme(c.option, c.norme, c.forme), c.attendu) << c.option;
    // As the reader has it.
    EXPECT_THROW(normes::lire_options_normes(std::vector<std::string>{"--norme", "aclip", "--trame", "sdmf", "--date",
                                                                      "12251830", "--numero", "1", "--numero-appele",
                                                                      "2", "--jouer"}),
                 normes::ErreurChamp);
}
