// The address book: numbers matched by their meaning (national, international, 00, blanks and dashes, short
// numbers, another country, withheld), vCard 2.1/3.0/4.0 and CSV read as desktop address books write them.
#include "analyser/appels/carnet.h"

#include <gtest/gtest.h>

using namespace appels;

namespace {

struct Cas {
    const char* livre;  // the book's number
    const char* ligne;  // the line's
    const char* pays;
    bool meme;
};

const Cas cas[] = {
    {"0612345678", "0612345678", "FR", true},
    {"+33 6 12 34 56 78", "0612345678", "FR", true},
    {"0033612345678", "0612345678", "FR", true},
    {"06-12-34-56-78", "+33612345678", "FR", true},
    {"06.12.34.56.78", "0033 6 12 34 56 78", "FR", true},
    {"0612345678", "0612345679", "FR", false},
    {"0612345678", "612345678", "FR", true},  // the national prefix left out
    {"+44 20 7946 0958", "00442079460958", "FR", true},
    {"+44 20 7946 0958", "0442079460958", "FR", false},  // a French number, not the British one
    {"020 7946 0958", "+442079460958", "GB", true},
    {"3615", "3615", "FR", true},  // short numbers match themselves only
    {"112", "0612345678", "FR", false},
    {"15", "115", "FR", false},
    {"2125551234", "+1 212-555-1234", "US", true},
    {"(212) 555-1234", "12125551234", "US", true},
    {"0612345678", "", "FR", false},
    {"0612345678", "P", "FR", false},  // withheld: no number to match
    {"0612345678", "O", "FR", false},
};

class Correspondance : public testing::TestWithParam<Cas> {};

TEST_P(Correspondance, SelonLeSensDuNumero) {
    const Cas& c = GetParam();
    Carnet carnet(c.pays);
    carnet.charger_texte(std::string("Jean Dupont,") + c.livre + "\n");
    const auto trouve = carnet.chercher(c.ligne);
    EXPECT_EQ(trouve.has_value(), c.meme) << c.livre << " / " << c.ligne;
    if (trouve && c.meme) {
        EXPECT_EQ(trouve->nom, "Jean Dupont");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Correspondance, testing::ValuesIn(cas));

TEST(Carnet, NumeroAffichePourSonPays) {
    const std::pair<const char*, const char*> table[] = {
        {"0612345678", "06 12 34 56 78"},
        {"0033612345678", "06 12 34 56 78"},
        {"+442079460958", "+44 20 7946 0958"},
        {"3615", "3615"},        // no valid number: as given
        {"12\\x1B", "12\\x1B"},  // already visible, given back as it is
    };
    for (const auto& [numero, affiche] : table) EXPECT_EQ(numero_affiche(numero, "FR"), affiche) << numero;
}

TEST(Carnet, PaysInconnuRefuse) {
    EXPECT_THROW(Carnet("ZZ"), ErreurCarnet);
    EXPECT_NO_THROW(Carnet("fr"));
}

TEST(Carnet, VCard30LignesPlieesEtTypes) {
    Carnet c("FR");
    c.charger_texte(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dupont;Jean;;;\r\nFN:Jean Du\r\n pont\r\n"
        "TEL;TYPE=CELL,VOICE:+33 6 12 34 56 78\r\nitem1.TEL;type=HOME:01 23 45 67 89\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Martin;Claire;;Mme;\r\nTEL;TYPE=\"work,voice\":0498765432\r\nEND:VCARD\r\n");
    auto j = c.chercher("0612345678");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->nom, "Jean Dupont");
    EXPECT_EQ(j->type, "mobile");
    auto d = c.chercher("+33123456789");
    ASSERT_TRUE(d);
    EXPECT_EQ(nom_et_type(*d), "Jean Dupont (domicile)");
    auto m = c.chercher("0033498765432");
    ASSERT_TRUE(m);  // no FN: the structured name
    EXPECT_EQ(nom_et_type(*m), "Mme Claire Martin (travail)");
}

TEST(Carnet, VCard40UriEtEchappements) {
    Carnet c("FR");
    c.charger_texte(
        "BEGIN:VCARD\nVERSION:4.0\nFN:Dupont\\, Jean\\; fils\nTEL;VALUE=uri;TYPE=\"voice,cell\":tel:+33-6-11-22-33-44"
        ";ext=12\nEND:VCARD\n");
    auto j = c.chercher("0611223344");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->nom, "Dupont, Jean; fils");
}

TEST(Carnet, VCard21QuotedPrintable) {
    Carnet c("FR");
    c.charger_texte(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:L=C3=A9ger;Ren=C3=A9=\r\n"
        "e;;;\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ren=C3=A9e L=C3=A9ger\r\nTEL;CELL:0655443322\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Fran=E7ois\r\n"
        "TEL;HOME:0144556677\r\nEND:VCARD\r\n");
    auto r = c.chercher("0655443322");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nom,
              "Ren\xC3\xA9"
              "e L\xC3\xA9ger");
    EXPECT_EQ(r->type, "mobile");
    auto f = c.chercher("0144556677");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->nom, "Fran\xC3\xA7ois");
}

TEST(Carnet, NomsHostilesRendusVisibles) {
    Carnet c("FR");
    c.charger_texte("BEGIN:VCARD\nVERSION:3.0\nFN:A\x1B[31mB\x07\nTEL:0612345678\nEND:VCARD\n");
    auto j = c.chercher("0612345678");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->nom, "A\\x1B[31mB\\x07");
}

TEST(Carnet, CsvAvecEnteteGuillemetsEtPointVirgule) {
    Carnet c("FR");
    c.charger_texte(
        "\xEF\xBB\xBFnom,num\xC3\xA9ro\r\n\"Dupont, Jean\",06 12 34 56 78\r\n# commentaire\r\n\r\n"
        "Pharmacie \"\"du coin\"\";01-44-55-66-77\n  Sans numéro ,\n");
    EXPECT_EQ(c.taille(), 2u);
    auto j = c.chercher("+33612345678");
    ASSERT_TRUE(j);
    EXPECT_EQ(j->nom, "Dupont, Jean");
    auto p = c.chercher("0144556677");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nom, "Pharmacie \"\"du coin\"\"");  // an unquoted field keeps its quotes
}

TEST(Carnet, FichierSansNumeroOuIllisible) {
    Carnet c("FR");
    EXPECT_THROW(c.charger_texte("nom,numéro\nSans,\n"), ErreurCarnet);
    EXPECT_THROW(c.charger("/nonexistent/carnet.vcf"), ErreurCarnet);
}

}  // namespace
