// The table's number, name and date columns, without Qt: each takes its fields by what they hold, whatever the
// standard that carried them and the label it gives them.
#include "analyser/recepteur_fenetre/tableau_salves.h"

#include "octet_controle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fenetre_recepteur;
using recepteur::Modulation;
using recepteur::Salve;
using Octets = std::vector<std::uint8_t>;

Octets ascii(const std::string& s) { return Octets(s.begin(), s.end()); }

Octets parametre(std::uint8_t type, const std::string& v) {
    Octets o{type, std::uint8_t(v.size())};
    o.insert(o.end(), v.begin(), v.end());
    return o;
}

Salve fsk(std::uint8_t type, const Octets& corps, Modulation n = Modulation::v23) {
    Salve s;
    s.norme = n;
    Octets o{type, std::uint8_t(corps.size())};
    o.insert(o.end(), corps.begin(), corps.end());
    s.octets = essais::avec_octet_controle(o);
    s.controle_ok = true;
    return s;
}

Salve dtmf(char debut, const std::string& chiffres, char fin) {
    Salve s;
    s.norme = Modulation::dtmf;
    s.controle_ok = true;
    s.chiffre_debut = debut;
    s.chiffres = chiffres;
    s.chiffre_fin = fin;
    return s;
}

Octets operator+(Octets a, const Octets& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct CasColonnes {
    std::string nom;
    Salve salve;
    std::string numero, nom_appelant, date;
};

const std::vector<CasColonnes> cas = {
    {"Mdmf",
     fsk(0x80, parametre(0x01, "12251830") + parametre(0x02, "0123456789") + parametre(0x07, "DUPONT")),
     "0123456789",
     "DUPONT",
     "25/12 18:30"},
    {"MdmfAbsences",
     fsk(0x80, parametre(0x04, "P") + parametre(0x08, "O")),
     "P : secret (appel privé)",
     "O : indisponible",
     ""},
    // The number called and Telcordia's directory number are not the caller's.
    {"NumeroAnnuaireTelcordia",
     fsk(0x80, parametre(0x03, "5551234") + parametre(0x02, "5550000"), Modulation::bell202),
     "5550000",
     "",
     ""},
    {"SdmfNumero", fsk(0x04, ascii("031415595551234567")), "5551234567", "", "14/03 15:59"},
    {"SdmfSecret", fsk(0x04, ascii("03141559P")), "P : secret (appel privé)", "", "14/03 15:59"},
    {"DtmfAppelantEtRenvoi", dtmf('A', "0123D0611", 'C'), "0123", "", ""},
    {"DtmfAbsence", dtmf('B', "10", 'C'), "10 : secret (appel privé)", "", ""},
    {"DtmfSansDebut", dtmf(0, "0612", '#'), "0612", "", ""},
};

class ColonnesTableau : public testing::TestWithParam<CasColonnes> {};

TEST_P(ColonnesTableau, ParNature) {
    const auto& c = GetParam();
    const auto m = recepteur::interpreter(c.salve);
    EXPECT_EQ(texte_cellule(c.salve, m, 1, c_numero), c.numero);
    EXPECT_EQ(texte_cellule(c.salve, m, 1, c_nom), c.nom_appelant);
    EXPECT_EQ(texte_cellule(c.salve, m, 1, c_date), c.date);
    // The clipboard's row and the CSV read each burst's message themselves: the same cells (none here holds a
    // comma or a quote), but for the CSV's start, which it keeps in seconds.
    std::string tabulee, rangee;
    for (int col = 0; col < nombre_colonnes; ++col) {
        if (col) {
            tabulee += '\t';
            rangee += ',';
        }
        tabulee += texte_cellule(c.salve, m, 1, col);
        rangee += col == c_temps ? std::string("0.000") : texte_cellule(c.salve, m, 1, col);
    }
    EXPECT_EQ(ligne_tabulee(c.salve, m, 1), tabulee);
    const std::string csv = en_csv({c.salve});
    EXPECT_EQ(csv.substr(csv.find('\n') + 1), rangee + "\n");
}

INSTANTIATE_TEST_SUITE_P(Salves, ColonnesTableau, testing::ValuesIn(cas),
                         [](const testing::TestParamInfo<CasColonnes>& i) { return i.param.nom; });

}  // namespace
