// The receiver window's verdict of a burst, in its table, sort key, detail, CSV and row colours: the command
// line's ("correct", "douteux", "ÉCHEC", TDD "sans contrôle" with its confidence), not the pass flag alone.
#include "analyser/recepteur_fenetre/modele_salves.h"
#include "analyser/recepteur_fenetre/tableau_salves.h"

#include "octet_controle.h"
#include "recepteur/sorties/sortie_recepteur.h"
#include "recepteur/trame/trame.h"

#include <QBrush>
#include <QColor>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fenetre_recepteur;
using recepteur::Modulation;
using recepteur::Salve;
using Octets = std::vector<std::uint8_t>;

// An FSK burst framed by the receiver's own framing, then given the demodulator's verdict on its margins.
Salve fsk(const Octets& octets, bool pres_decision = false) {
    const auto cadre = recepteur::cadrer(octets);
    Salve s;
    s.norme = Modulation::v23;
    s.octets = cadre.octets;
    s.sens_longueur = cadre.sens;
    s.controle_juste = cadre.controle_juste;
    s.forme_inhabituelle = cadre.forme_inhabituelle;
    s.pres_decision = pres_decision;
    s.controle_ok = cadre.controle_ok && !pres_decision;
    return s;
}

Octets appel(std::uint8_t type_raison, std::uint8_t raison) {
    return essais::avec_octet_controle(
        {0x80, 0x0F, 0x02, 0x0A, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, type_raison, 0x01, raison});
}

// A receiver chip maker's application note: its check byte adds up, its reason byte is a lowercase "p".
const Octets note = {0x80, 0x19, 0x01, 0x08, 0x30, 0x34, 0x32, 0x38, 0x31, 0x33, 0x32, 0x30, 0x02, 0x0A, 0x34,
                     0x30, 0x38, 0x34, 0x33, 0x34, 0x36, 0x34, 0x30, 0x30, 0x08, 0x01, 0x70, 0x44};

Salve dtmf(bool propre) {
    Salve s;
    s.norme = Modulation::dtmf;
    s.chiffre_debut = 'A';
    s.chiffres = "0612";
    s.chiffre_fin = 'C';
    s.controle_ok = propre;
    return s;
}

Salve tdd(double confiance, int erreurs_cadrage) {
    Salve s;
    s.norme = Modulation::tdd;
    s.octets = {0x1F, 0x14, 0x01};
    s.texte = "HE";
    s.debit_bauds = 45.45;
    s.confiance = confiance;
    s.erreurs_cadrage = erreurs_cadrage;
    s.controle_ok = erreurs_cadrage == 0;
    return s;
}

enum class Couleur { aucune, rouge, ambre };

struct CasVerdict {
    std::string nom;
    Salve salve;
    std::string cellule;                  // the table's column, the CSV's, the detail's "Contrôle : " line
    std::string controle_cli;             // what the command line's "contrôle : " line begins with
    std::vector<std::string> dans_detail;  // more lines the detail holds
    Couleur couleur;
};

const std::vector<CasVerdict> cas = {
    {"FskCorrect", fsk(appel(0x08, 'P')), "correct", "  contrôle : correct, longueur comptant",
     {"Longueur : longueur comptant les octets qui la suivent\n"}, Couleur::aucune},
    {"FskFormeInhabituelle", fsk(note), "douteux", "  contrôle : correct, forme inhabituelle : 08 'p' valeur inconnue",
     {"Forme inhabituelle : 08 'p' valeur inconnue\n", "Longueur : longueur comptant les octets qui la suivent\n"},
     Couleur::ambre},
    {"FskLectureVoisine", fsk(appel(0x08, 'P'), true), "douteux", "  contrôle : correct, longueur comptant",
     {"Lecture : une lecture voisine passe aussi le contrôle\n"}, Couleur::ambre},
    {"FskEchec", [] {
         auto o = appel(0x08, 'P');
         o.back() ^= 0x01;
         return fsk(o);
     }(),
     "ÉCHEC", "  contrôle : ÉCHEC", {"Longueur : sans objet (contrôle en échec)\n"}, Couleur::rouge},
    {"DtmfCorrect", dtmf(true), "correct", "  contrôle : correct", {}, Couleur::aucune},
    {"DtmfEchec", dtmf(false), "ÉCHEC", "  contrôle : ÉCHEC", {}, Couleur::rouge},
    {"TddSansControle", tdd(0.974, 0), "sans contrôle (confiance 97 %)",
     "  contrôle : aucun, le TDD n'en a pas, 45.45 bit/s, confiance 97 %", {}, Couleur::aucune},
    {"TddCadrageFaux", tdd(0.5, 1), "ÉCHEC", "  contrôle : ÉCHEC, 45.45 bit/s, 1", {}, Couleur::rouge},
};

class VerdictTableau : public testing::TestWithParam<CasVerdict> {};

TEST_P(VerdictTableau, CommeLaLigneDeCommande) {
    const auto& c = GetParam();
    const auto m = recepteur::interpreter(c.salve);
    EXPECT_EQ(texte_cellule(c.salve, m, 1, c_controle), c.cellule);
    const std::string cli = recepteur::texte_salve(1, c.salve, m);
    EXPECT_NE(cli.find(c.controle_cli), std::string::npos) << cli;

    const std::string detail = detail_salve(c.salve, m, 1);
    EXPECT_NE(detail.find("Contrôle : " + c.cellule + "\n"), std::string::npos) << detail;
    for (const auto& l : c.dans_detail) EXPECT_NE(detail.find(l), std::string::npos) << detail;
    if (c.salve.forme_inhabituelle.empty()) {
        EXPECT_EQ(detail.find("Forme inhabituelle"), std::string::npos) << detail;
    }

    const std::string csv = en_csv({c.salve});
    const std::string rangee = csv.substr(csv.find('\n') + 1);
    // The check's cell, followed by the next column's (TDD's text) or the row's end.
    EXPECT_TRUE(rangee.find("," + c.cellule + ",") != std::string::npos ||
                rangee.find("," + c.cellule + "\n") != std::string::npos)
        << rangee;

    ModeleSalves modele;
    modele.ajouter(c.salve);
    const auto fond = modele.data(modele.index(0, c_controle), Qt::BackgroundRole);
    switch (c.couleur) {
    case Couleur::aucune: EXPECT_FALSE(fond.isValid()); break;
    case Couleur::rouge:
    case Couleur::ambre: {
        ASSERT_TRUE(fond.isValid());
        const QColor q = fond.value<QBrush>().color();
        if (c.couleur == Couleur::rouge) {
            EXPECT_LT(q.green(), 235) << q.name().toStdString();
        } else {
            EXPECT_GE(q.green(), 235) << q.name().toStdString();
        }
        EXPECT_GT(q.red(), q.blue());
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Salves, VerdictTableau, testing::ValuesIn(cas),
                         [](const testing::TestParamInfo<CasVerdict>& i) { return i.param.nom; });

// Sorted by the column, the worst come first: a failed check, a doubtful burst, TDD's unchecked, correct.
TEST(VerdictTableau, TriDuPireAuMeilleur) {
    Octets note_fausse = note;
    note_fausse.back() ^= 0x01;
    const Salve ordre[] = {fsk(note_fausse), fsk(note), tdd(0.9, 0), fsk(appel(0x08, 'P'))};
    for (std::size_t k = 1; k < std::size(ordre); ++k)
        EXPECT_LT(*cle_numerique(ordre[k - 1], 1, c_controle), *cle_numerique(ordre[k], 1, c_controle)) << k;
}

}  // namespace
