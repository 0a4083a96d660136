// The message layer on byte tables: every message type and parameter it knows, both senses of the length
// byte, unknown and truncated parameters, DTMF start and end digits.
#include "recepteur/message/message_recu.h"
#include "recepteur/textes/textes_recepteur.h"

#include "faits/trame_ntt.h"

#include "octet_controle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace recepteur;

namespace {

using Octets = std::vector<std::uint8_t>;

Octets operator+(Octets a, const Octets& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Octets ascii(const std::string& s) { return Octets(s.begin(), s.end()); }
Octets parametre(std::uint8_t type, const Octets& v) { return Octets{type, std::uint8_t(v.size())} + v; }

// A framed FSK message: type, length (in the chosen sense), parameters, check byte.
Salve fsk(std::uint8_t type, const Octets& corps, SensLongueur sens = SensLongueur::etsi,
          Modulation n = Modulation::v23) {
    Salve s;
    s.norme = n;
    s.sens_longueur = sens;
    std::size_t longueur = sens == SensLongueur::etsi ? corps.size() : corps.size() + 3;
    s.octets = essais::avec_octet_controle(Octets{type, std::uint8_t(longueur)} + corps);
    s.controle_ok = true;
    return s;
}

// The form field of each DTMF form, as the receiver shows it.
const std::string forme_a_c =
    "a-c (Belgique, Brésil, Danemark, Finlande, Islande, Inde, Pays-Bas, Arabie saoudite, Suède, Uruguay)";
const std::string forme_a_diese = "a-diese (ETSI, deuxième forme)";
const std::string forme_d_c = "d-c (Taïwan, Koweït)";
const std::string forme_diese = "diese (Danemark, Pays-Bas)";

Salve dtmf(char debut, const std::string& chiffres, char fin, bool correcte = true) {
    Salve s;
    s.norme = Modulation::dtmf;
    s.controle_ok = correcte;
    s.chiffre_debut = debut;
    s.chiffre_fin = fin;
    s.chiffres = chiffres;
    return s;
}

struct ChampAttendu {
    int type;
    std::string libelle, valeur;
};

struct Cas {
    std::string nom;
    Salve salve;
    int type;
    std::string libelle;
    std::vector<ChampAttendu> champs;
};

namespace t = textes;

const Octets date = parametre(0x01, ascii("12251830"));
const Octets numero = parametre(0x02, ascii("0123456789"));

const std::vector<Cas> cas = {
    {"EtablissementEtsi",
     fsk(0x80, date + numero),
     0x80,
     t::type_etablissement,
     {{1, t::p_date_heure, "25/12 18:30"}, {2, t::p_numero_appelant, "0123456789"}}},
    {"LongueurDuMessageEntier",
     fsk(0x80, date + numero, SensLongueur::message_entier),
     0x80,
     t::type_etablissement,
     {{1, t::p_date_heure, "25/12 18:30"}, {2, t::p_numero_appelant, "0123456789"}}},
    {"AbsencesDeNumeroEtDeNom",
     fsk(0x80, date + parametre(0x04, ascii("P")) + parametre(0x08, ascii("O"))),
     0x80,
     t::type_etablissement,
     {{1, t::p_date_heure, "25/12 18:30"},
      {4, t::p_absence_numero, std::string("P : ") + t::secret},
      {8, t::p_absence_nom, std::string("O : ") + t::indisponible}}},
    {"NomEtNumeroAppeleEtsi",
     fsk(0x80, numero + parametre(0x03, ascii("0987")) + parametre(0x07, ascii("JEAN DUPONT"))),
     0x80,
     t::type_etablissement,
     {{2, t::p_numero_appelant, "0123456789"}, {3, t::p_numero_appele, "0987"}, {7, t::p_nom_appelant, "JEAN DUPONT"}}},
    {"NumeroAnnuaireTelcordia",
     fsk(0x80, parametre(0x03, ascii("5551234")), SensLongueur::etsi, Modulation::bell202),
     0x80,
     t::type_etablissement,
     {{3, t::p_numero_annuaire, "5551234"}}},
    {"NomNonAscii",
     fsk(0x80, parametre(0x07, Octets{'L', 0xE9, 'a'})),
     0x80,
     t::type_etablissement,
     {{7, t::p_nom_appelant, "L\\xE9a"}}},
    {"TypesDAppel",
     fsk(0x80, parametre(0x11, {0x01}) + parametre(0x11, {0x81}) + parametre(0x11, {0x07})),
     0x80,
     t::type_etablissement,
     {{0x11, t::p_type_appel, std::string("01 : ") + t::appel_vocal},
      {0x11, t::p_type_appel, std::string("81 : ") + t::appel_message},
      {0x11, t::p_type_appel, std::string("07 : ") + t::valeur_inconnue}}},
    {"MessageEnAttenteMdmf",
     fsk(0x82, date + parametre(0x0B, {0xFF}) + parametre(0x13, {3})),
     0x82,
     t::type_message_attente,
     {{1, t::p_date_heure, "25/12 18:30"},
      {0x0B, t::p_indicateur_message, std::string("FF : ") + t::actif},
      {0x13, t::p_nombre_messages, "3"}}},
    {"IndicateurInactif",
     fsk(0x82, parametre(0x0B, {0x00})),
     0x82,
     t::type_message_attente,
     {{0x0B, t::p_indicateur_message, std::string("00 : ") + t::inactif}}},
    // The rest of ETSI's and BT's parameter set (as spandsp's adsi.h lists it).
    {"ParametresEtsiEtBt",
     fsk(0x80, parametre(0x10, ascii("0123")) + parametre(0x15, {0x01}) + parametre(0x16, {0x0A}) +
                   parametre(0x20, ascii("0150")) + parametre(0x21, ascii("01")) + parametre(0x23, ascii("000130")) +
                   parametre(0x50, ascii("BONJOUR")) + parametre(0x55, {0x02})),
     0x80,
     t::type_etablissement,
     {{0x10, t::p_numero_complementaire, "0123"},
      {0x15, t::p_type_renvoi, "01"},
      {0x16, t::p_type_appelant, "0A"},
      {0x20, t::p_taxe, "30 31 35 30"},
      {0x21, t::p_taxe_supplementaire, "30 31"},
      {0x23, t::p_duree_appel, "30 30 30 31 33 30"},
      {0x50, t::p_affichage, "BONJOUR"},
      {0x55, t::p_service, "02"}}},
    {"ParametreInconnuEnHex",
     fsk(0x80, parametre(0x77, {0xAA, 0xBB, 0xCC}) + numero),
     0x80,
     t::type_etablissement,
     {{0x77, t::p_inconnu, "AA BB CC"}, {2, t::p_numero_appelant, "0123456789"}}},
    {"ParametreTronque",
     fsk(0x80, date + Octets{0x02, 0x0A, '0', '1'}),
     0x80,
     t::type_etablissement,
     {{1, t::p_date_heure, "25/12 18:30"}, {2, t::p_tronque, "30 31"}}},
    {"DateHeureMalFormee",
     fsk(0x80, parametre(0x01, ascii("1225"))),
     0x80,
     t::type_etablissement,
     {{1, t::p_date_heure, "1225"}}},
    {"SdmfAppel",
     fsk(0x04, ascii("12251830") + ascii("5551234567")),
     0x04,
     t::type_sdmf_appel,
     {{-1, t::p_date_heure, "25/12 18:30"}, {-1, t::p_numero_appelant, "5551234567"}}},
    {"SdmfNumeroSecret",
     fsk(0x04, ascii("01010000P")),
     0x04,
     t::type_sdmf_appel,
     {{-1, t::p_date_heure, "01/01 00:00"}, {-1, t::p_absence_numero, std::string("P : ") + t::secret}}},
    {"SdmfAttenteActive",
     fsk(0x06, {0x42, 0x42, 0x42}),
     0x06,
     t::type_sdmf_attente,
     {{-1, t::p_indicateur_message, std::string("42 42 42 : ") + t::actif}}},
    {"SdmfAttenteInactive",
     fsk(0x06, {0x6F, 0x6F, 0x6F}),
     0x06,
     t::type_sdmf_attente,
     {{-1, t::p_indicateur_message, std::string("6F 6F 6F : ") + t::inactif}}},
    {"TypeInconnu", fsk(0x42, {0x01, 0x02}), 0x42, t::type_inconnu, {{-1, t::p_reste, "01 02"}}},
    // A type of no known service: its real type, its parameters read as they stand.
    {"TypeInconnuAvecParametres",
     fsk(0x81, numero + parametre(0x77, {0xAA})),
     0x81,
     t::type_inconnu,
     {{2, t::p_numero_appelant, "0123456789"}, {0x77, t::p_inconnu, "AA"}}},
    {"TypeInconnuTavolin",
     fsk(0x11, date, SensLongueur::message_entier),
     0x11,
     t::type_inconnu,
     {{1, t::p_date_heure, "25/12 18:30"}}},
    {"DtmfNumero",
     dtmf('A', "0123456789", 'C'),
     -1,
     t::norme_dtmf,
     {{-1, t::p_numero_appelant, "0123456789"}, {-1, t::p_forme_dtmf, forme_a_c}}},
    {"DtmfIndisponibleB",
     dtmf('B', "00", 'C'),
     -1,
     t::norme_dtmf,
     {{-1, t::p_absence_numero, std::string("00 : ") + t::indisponible}, {-1, t::p_forme_dtmf, forme_a_c}}},
    {"DtmfSecretB",
     dtmf('B', "10", 'C'),
     -1,
     t::norme_dtmf,
     {{-1, t::p_absence_numero, std::string("10 : ") + t::secret}, {-1, t::p_forme_dtmf, forme_a_c}}},
    {"DtmfIndisponibleD",
     dtmf('D', "3", '#'),
     -1,
     t::norme_dtmf,
     {{-1, t::p_absence_numero, std::string("3 : ") + t::indisponible}, {-1, t::p_forme_dtmf, forme_a_diese}}},
    {"DtmfInternationalD",
     dtmf('D', "2", '#'),
     -1,
     t::norme_dtmf,
     {{-1, t::p_absence_numero, std::string("2 : ") + t::appel_international}, {-1, t::p_forme_dtmf, forme_a_diese}}},
    {"DtmfRenvoi",
     dtmf('D', "0611", 'C'),
     -1,
     t::norme_dtmf,
     {{-1, t::p_renvoi_ou_appelant, "0611"}, {-1, t::p_forme_dtmf, forme_a_c + t::ou + forme_d_c}}},
    {"DtmfNumeroPuisRenvoi",
     dtmf('A', "0123D0611", 'C'),
     -1,
     t::norme_dtmf,
     {{-1, t::p_numero_appelant, "0123"}, {-1, t::p_numero_renvoi, "0611"}, {-1, t::p_forme_dtmf, forme_a_c}}},
    {"DtmfDieseSansDebut",
     dtmf(0, "0612", '#'),
     -1,
     t::norme_dtmf,
     {{-1, t::p_numero_appelant, "0612"}, {-1, t::p_forme_dtmf, forme_diese}}},
    {"DtmfSansDebut", dtmf(0, "123", 'C'), -1, t::norme_dtmf, {{-1, t::p_chiffres_dtmf, "123"}}},
    {"DtmfEchecSansForme",
     dtmf('B', "89", 'C', false),
     -1,
     t::norme_dtmf,
     {{-1, t::p_absence_numero, std::string("89 : ") + t::valeur_inconnue}}},
};

void PrintTo(const Cas& v, std::ostream* o) { *o << v.nom; }

class Interpretation : public testing::TestWithParam<Cas> {};

TEST_P(Interpretation, ChampsAttendus) {
    const auto& c = GetParam();
    auto m = interpreter(c.salve);
    EXPECT_EQ(m.type, c.type);
    EXPECT_EQ(m.libelle, c.libelle);
    ASSERT_EQ(m.champs.size(), c.champs.size());
    for (std::size_t k = 0; k < c.champs.size(); ++k) {
        EXPECT_EQ(m.champs[k].type, c.champs[k].type) << k;
        EXPECT_EQ(m.champs[k].libelle, c.champs[k].libelle) << k;
        EXPECT_EQ(m.champs[k].valeur, c.champs[k].valeur) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, Interpretation, testing::ValuesIn(cas),
                         [](const testing::TestParamInfo<Cas>& i) { return i.param.nom; });

TEST(Interpretation, OctetsDuChampGardes) {
    auto m = interpreter(fsk(0x80, parametre(0x55, {0x00, 0xFF})));
    ASSERT_EQ(m.champs.size(), 1u);
    EXPECT_EQ(m.champs[0].octets, (Octets{0x00, 0xFF}));
}

TEST(Interpretation, SalveVideOuTropCourte) {
    for (const Octets& o : {Octets{}, Octets{0x80}, Octets{0x80, 0x00}, Octets{0x80, 0x00, 0x80}}) {
        Salve s;
        s.octets = o;
        auto m = interpreter(s);
        EXPECT_TRUE(m.champs.empty()) << en_hex(o);
    }
}

TEST(Interpretation, Hexadecimal) { EXPECT_EQ(en_hex({0x00, 0x0A, 0xFF}), "00 0A FF"); }

// Each field's nature, and the bytes (FSK) or digits (DTMF) of the burst it was read from.
struct CasPlace {
    std::string nom;
    Salve salve;
    std::vector<std::pair<Nature, Place>> champs;
};

// NTT's packet: DLE SOH header DLE STX, type 0x40, the length, parameters (each DLE doubled), DLE ETX, CRC. The
// parity bits are the interpretation's to drop; the CRC is not read.
Salve ntt(const Octets& parametres) {
    Salve s;
    s.sens_longueur = SensLongueur::ntt;
    s.controle_ok = true;
    s.octets = Octets{0x10, 0x01, 0x07, 0x10, 0x02, 0x40, std::uint8_t(parametres.size())} + parametres +
               Octets{0x10, 0x03, 0x00, 0x00};
    for (auto& o : s.octets) o = faits::avec_parite(o);
    return s;
}

const std::vector<CasPlace> cas_places = {
    // Type and length bytes first: a parameter's field starts at its type byte.
    {"Mdmf",
     fsk(0x80, date + numero + parametre(0x07, ascii("DUPONT"))),
     {{Nature::date_heure, {2, 10}}, {Nature::numero_appelant, {12, 12}}, {Nature::nom_appelant, {24, 8}}}},
    {"MdmfAbsencesEtInconnu",
     fsk(0x80, parametre(0x04, ascii("P")) + parametre(0x08, ascii("O")) + parametre(0x77, {0xAA})),
     {{Nature::absence_numero, {2, 3}}, {Nature::absence_nom, {5, 3}}, {Nature::inconnu, {8, 3}}}},
    {"MdmfTronque",
     fsk(0x80, date + Octets{0x02, 0x0A, '0', '1'}),
     {{Nature::date_heure, {2, 10}}, {Nature::tronque, {12, 4}}}},
    {"NumeroAnnuaireTelcordia",
     fsk(0x80, parametre(0x03, ascii("5551234")), SensLongueur::etsi, Modulation::bell202),
     {{Nature::numero_appele, {2, 9}}}},
    {"LongueurDuMessageEntier", fsk(0x80, date, SensLongueur::message_entier), {{Nature::date_heure, {2, 10}}}},
    // SDMF's fixed fields: the date's eight digits, then the number or a reason for its absence.
    {"SdmfAppel",
     fsk(0x04, ascii("12251830") + ascii("5551234567")),
     {{Nature::date_heure, {2, 8}}, {Nature::numero_appelant, {10, 10}}}},
    {"SdmfSecret", fsk(0x04, ascii("01010000P")), {{Nature::date_heure, {2, 8}}, {Nature::absence_numero, {10, 1}}}},
    {"SdmfAttente", fsk(0x06, {0x42, 0x42, 0x42}), {{Nature::indicateur_message, {2, 3}}}},
    {"TypeInconnu", fsk(0x42, {0x01, 0x02}), {{Nature::reste, {2, 2}}}},
    // NTT: the packet's header takes seven bytes; a doubled DLE is one value byte from two burst bytes.
    {"Ntt",
     ntt(parametre(0x02, ascii("0312345678")) + parametre(0x09, ascii("061"))),
     {{Nature::numero_appelant, {7, 12}}, {Nature::numero_compose, {19, 5}}}},
    {"NttDleDouble",
     ntt(Octets{0x21, 0x02, 0x10, 0x10, 0x41} + parametre(0x04, ascii("C"))),
     {{Nature::description_appelant, {7, 5}}, {Nature::absence_numero, {12, 3}}}},
    // DTMF: a field is its start digit and its digits, in the whole string.
    {"DtmfChaine",
     dtmf('A', "0123D0611", 'C'),
     {{Nature::numero_appelant, {0, 5}}, {Nature::numero_renvoi, {5, 5}}, {Nature::forme_dtmf, {0, 11}}}},
    {"DtmfAbsence", dtmf('B', "10", 'C'), {{Nature::absence_numero, {0, 3}}, {Nature::forme_dtmf, {0, 4}}}},
    {"DtmfSansDebut", dtmf(0, "0612", '#'), {{Nature::numero_appelant, {0, 4}}, {Nature::forme_dtmf, {0, 5}}}},
    {"DtmfRenvoiOuAppelant",
     dtmf('D', "0611", 'C'),
     {{Nature::renvoi_ou_appelant, {0, 5}}, {Nature::forme_dtmf, {0, 6}}}},
};

class PlaceDesChamps : public testing::TestWithParam<CasPlace> {};

TEST_P(PlaceDesChamps, NatureEtOctets) {
    const auto& c = GetParam();
    const auto m = interpreter(c.salve);
    ASSERT_EQ(m.champs.size(), c.champs.size());
    for (std::size_t k = 0; k < c.champs.size(); ++k) {
        const auto& champ = m.champs[k];
        EXPECT_EQ(champ.nature, c.champs[k].first) << k << " " << champ.libelle;
        EXPECT_EQ(champ.place, c.champs[k].second)
            << k << " " << champ.libelle << " : " << champ.place.debut << "+" << champ.place.longueur;
        // An FSK parameter's bytes are its place's (NTT's: once parity and doubled DLE are dropped).
        if (c.salve.norme == Modulation::dtmf || c.salve.sens_longueur == SensLongueur::ntt) continue;
        ASSERT_LE(champ.place.debut + champ.place.longueur, c.salve.octets.size()) << k;
        const Octets lus(
            c.salve.octets.begin() + static_cast<std::ptrdiff_t>(champ.place.debut),
            c.salve.octets.begin() + static_cast<std::ptrdiff_t>(champ.place.debut + champ.place.longueur));
        const Octets fin(lus.end() - static_cast<std::ptrdiff_t>(std::min(lus.size(), champ.octets.size())), lus.end());
        EXPECT_EQ(fin, champ.octets) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, PlaceDesChamps, testing::ValuesIn(cas_places),
                         [](const testing::TestParamInfo<CasPlace>& i) { return i.param.nom; });

// TDD: the text is read from every code, shifts included.
TEST(PlaceDesChamps, TexteTdd) {
    Salve s;
    s.norme = Modulation::tdd;
    s.octets = {0x1F, 0x14, 0x01};
    s.texte = "HE";
    const auto m = interpreter(s);
    ASSERT_EQ(m.champs.size(), 1u);
    EXPECT_EQ(m.champs[0].nature, Nature::texte);
    EXPECT_EQ(m.champs[0].place, (Place{0, 3}));
}

}  // namespace

namespace {

// A burst framed as NTT's packet is named NTT's standard; the others by their modulation.
TEST(NomNorme, NttParSaTrame) {
    Salve s = fsk(0x80, numero);
    EXPECT_STREQ(nom_norme(s), t::norme_v23);
    s.sens_longueur = SensLongueur::ntt;
    EXPECT_STREQ(nom_norme(s), t::norme_v23_ntt);
    EXPECT_STREQ(nom_norme(dtmf('A', "1", 'C')), t::norme_dtmf);
    EXPECT_STREQ(nom_norme(fsk(0x80, numero, SensLongueur::etsi, Modulation::bell202)), t::norme_bell202);
}

}  // namespace
