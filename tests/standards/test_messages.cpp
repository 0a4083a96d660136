// Message layouts of the three standards, byte for byte, and the fields that
// each standard refuses, with the option that the refusal names.
#include "standards/message_normes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace normes;

namespace {

std::vector<std::uint8_t> hexa(const char* texte) { return *lire_hexa(texte); }

struct CasTrame {
    const char* nom;
    ChampsMessage champs;
    const char* octets;  // type, length, parameters, check byte
};

void PrintTo(const CasTrame& c, std::ostream* os) { *os << c.nom; }

const CasTrame cas_trames[] = {
    {"EtsiAppelComplet",
     {.date = "12251830", .numero = "0123456789", .nom = "DUPONT JEAN"},
     "80 23 01 08 31 32 32 35 31 38 33 30 02 0A 30 31 32 33 34 35 36 37 38 39 07 0B 44 55 50 4F 4E 54 20 4A 45 41 "
     "4E 7B"},
    {"EtsiAppelSecret",
     {.date = "01020304", .absence_numero = 'P', .absence_nom = 'O'},
     "80 10 01 08 30 31 30 32 30 33 30 34 04 01 50 08 01 4F 30"},
    {"EtsiAttente",
     {.attente = true, .date = "01020304", .nombre_messages = 3},
     "82 10 01 08 30 31 30 32 30 33 30 34 0B 01 FF 13 01 03 B9"},
    {"EtsiTypeAppelEtParamBrut",
     {.numero = "1", .type_appel = 1, .params_bruts = {0x0D, 0x01, 0x31}},
     "80 09 02 01 31 11 01 01 0D 01 31 F1"},
    {"BellcoreSdmf",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .date = "12251830", .numero = "0123456789"},
     "04 12 31 32 32 35 31 38 33 30 30 31 32 33 34 35 36 37 38 39 47"},
    {"BellcoreSdmfPrive",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .date = "12251830", .absence_numero = 'P'},
     "04 09 31 32 32 35 31 38 33 30 50 0D"},
    {"BellcoreSdmfAttenteActive",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .attente = true},
     "06 03 42 42 42 31"},
    {"BellcoreSdmfAttenteInactive",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .attente = true, .indicateur_actif = false},
     "06 03 6F 6F 6F AA"},
    {"BellcoreMdmf",
     {.norme = NormeEmission::bellcore, .date = "12251830", .numero = "5551234567", .nom = "SMITH JOHN"},
     "80 22 01 08 31 32 32 35 31 38 33 30 02 0A 35 35 35 31 32 33 34 35 36 37 07 0A 53 4D 49 54 48 20 4A 4F 48 4E C3"},
    {"BellcoreMdmfAttenteInactive",
     {.norme = NormeEmission::bellcore, .attente = true, .date = "01020304", .indicateur_actif = false},
     "82 0D 01 08 30 31 30 32 30 33 30 34 0B 01 00 D2"},
    {"AclipSdmf",
     {.norme = NormeEmission::aclip, .trame = FormeMessage::sdmf, .date = "12251830", .numero = "0123456789"},
     "04 12 31 32 32 35 31 38 33 30 30 31 32 33 34 35 36 37 38 39 47"},
    {"AclipMdmfNumeroCompose",
     {.norme = NormeEmission::aclip, .date = "12251830", .numero = "61234567", .numero_appele = "67654321"},
     "80 1E 01 08 31 32 32 35 31 38 33 30 02 08 36 31 32 33 34 35 36 37 03 08 36 37 36 35 34 33 32 31 6A"},
    {"LongueurFausse", {.numero = "1", .longueur_forcee = 9}, "80 09 02 01 31 43"},
    {"SommeFausse", {.numero = "1", .somme_fausse = true}, "80 03 02 01 31 4A"},
    {"TypeBrut", {.type_message = 0x86, .numero = "1"}, "86 03 02 01 31 43"},
};

class Trames : public testing::TestWithParam<CasTrame> {};

}  // namespace

TEST_P(Trames, OctetsDeLaNorme) { EXPECT_EQ(construire_trame(GetParam().champs), hexa(GetParam().octets)); }

INSTANTIATE_TEST_SUITE_P(Cas, Trames, testing::ValuesIn(cas_trames),
                         [](const testing::TestParamInfo<CasTrame>& i) { return std::string(i.param.nom); });

namespace {

struct CasChiffres {
    const char* nom;
    ChampsMessage champs;
    const char* chiffres;
};

void PrintTo(const CasChiffres& c, std::ostream* os) { *os << c.nom; }

const CasChiffres cas_chiffres[] = {
    {"NumeroParDefaut", {.norme = NormeEmission::dtmf, .numero = "0123456789"}, "A0123456789C"},
    {"DebutEtFinChoisis",
     {.norme = NormeEmission::dtmf, .numero = "0123", .chiffre_debut = 'D', .chiffre_fin = '#'},
     "D0123#"},
    {"Indisponible", {.norme = NormeEmission::dtmf, .absence_numero = 'O'}, "B00C"},
    {"Secret", {.norme = NormeEmission::dtmf, .absence_numero = 'P'}, "B10C"},
};

class Chiffres : public testing::TestWithParam<CasChiffres> {};

}  // namespace

TEST_P(Chiffres, ChaineDtmf) { EXPECT_EQ(construire_chiffres(GetParam().champs), GetParam().chiffres); }

INSTANTIATE_TEST_SUITE_P(Cas, Chiffres, testing::ValuesIn(cas_chiffres),
                         [](const testing::TestParamInfo<CasChiffres>& i) { return std::string(i.param.nom); });

namespace {

struct CasRefus {
    const char* nom;
    ChampsMessage champs;
    const char* option;
};

void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

const std::string nom_16(16, 'N'), nom_51(51, 'N');

const CasRefus cas_refus[] = {
    {"NomTropLongBellcore", {.norme = NormeEmission::bellcore, .date = "01020304", .nom = nom_16}, "--nom"},
    {"NomTropLongEtsi", {.date = "01020304", .nom = nom_51}, "--nom"},
    {"NomNonAscii", {.nom = "DUPONT J\xc3\xa9R\xc3\xb4ME"}, "--nom"},
    {"NomVide", {.nom = ""}, "--nom"},
    {"NomEnSdmf",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .date = "01020304", .numero = "1", .nom = "A"},
     "--nom"},
    {"NomEnDtmf", {.norme = NormeEmission::dtmf, .numero = "1", .nom = "A"}, "--nom"},
    {"NumeroNonNumerique", {.numero = "01234x6789"}, "--numero"},
    {"NumeroVide", {.numero = ""}, "--numero"},
    {"NumeroTropLong", {.numero = "012345678901234567890"}, "--numero"},
    {"NumeroTropLongSdmf",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .date = "01020304", .numero = "01234567890"},
     "--numero"},
    {"DateTropCourte", {.date = "0102030"}, "--date"},
    {"DateMoisTreize", {.date = "13020304"}, "--date"},
    {"DateMinuteSoixante", {.date = "01020360"}, "--date"},
    {"AbsenceInconnue", {.absence_numero = 'X'}, "--absence-numero"},
    {"AbsenceEtNumero", {.numero = "1", .absence_numero = 'O'}, "--absence-numero"},
    {"AbsenceNomEtNom", {.nom = "A", .absence_nom = 'P'}, "--absence-nom"},
    {"TypeAppelEnBellcore", {.norme = NormeEmission::bellcore, .type_appel = 1}, "--type-appel"},
    {"NombreSansAttente", {.nombre_messages = 2}, "--nb-messages"},
    {"SdmfSansDate", {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .numero = "1"}, "--sans-date"},
    {"SdmfSansNumero", {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .date = "01020304"}, "--numero"},
    {"DtmfSansNumero", {.norme = NormeEmission::dtmf}, "--numero"},
    {"NumeroComposeEnEtsi", {.numero = "1", .numero_appele = "2"}, "--numero-appele"},
    {"NumeroComposeEnSdmf",
     {.norme = NormeEmission::aclip,
      .trame = FormeMessage::sdmf,
      .date = "01020304",
      .numero = "1",
      .numero_appele = "2"},
     "--numero-appele"},
    {"TypeAppelEnAclip", {.norme = NormeEmission::aclip, .type_appel = 1}, "--type-appel"},
    {"DtmfDebutIncorrect", {.norme = NormeEmission::dtmf, .numero = "1", .chiffre_debut = 'E'}, "--debut"},
    {"DtmfParamBrut", {.norme = NormeEmission::dtmf, .numero = "1", .params_bruts = {1}}, "--param"},
    {"ParamTropLongs", {.params_bruts = std::vector<std::uint8_t>(256, 0)}, "--param"},
};

class Refus : public testing::TestWithParam<CasRefus> {};

}  // namespace

TEST_P(Refus, ErreurNommeLOption) {
    const auto& c = GetParam().champs;
    try {
        if (c.norme == NormeEmission::dtmf)
            construire_chiffres(c);
        else
            construire_trame(c);
        ADD_FAILURE() << "accepté";
    } catch (const ErreurChamp& e) {
        EXPECT_EQ(e.option, GetParam().option);
        EXPECT_FALSE(e.texte.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, Refus, testing::ValuesIn(cas_refus),
                         [](const testing::TestParamInfo<CasRefus>& i) { return std::string(i.param.nom); });

// The longest fields each standard takes are accepted.
TEST(Champs, LimitesAtteintes) {
    EXPECT_NO_THROW(
        construire_trame({.date = "12312359", .numero = std::string(20, '9'), .nom = std::string(50, 'Z')}));
    EXPECT_NO_THROW(construire_trame(
        {.norme = NormeEmission::bellcore, .numero = std::string(20, '9'), .nom = std::string(15, 'Z')}));
    EXPECT_NO_THROW(construire_trame({.norme = NormeEmission::bellcore,
                                      .trame = FormeMessage::sdmf,
                                      .date = "01010000",
                                      .numero = std::string(10, '9')}));
}

// Local time: in a zone 14 hours ahead of UTC the date is UTC's plus 14 hours.
TEST(Champs, DateMaintenantHeureLocale) {
    const char* avant_tz = std::getenv("TZ");
    const std::string tz_precedent = avant_tz ? avant_tz : "";
    ::setenv("TZ", "<+14>-14", 1);
    ::tzset();
    const std::time_t avant = std::time(nullptr);
    const std::string d = date_maintenant();
    const std::time_t apres = std::time(nullptr);
    if (avant_tz)
        ::setenv("TZ", tz_precedent.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    auto attendu = [](std::time_t t) {
        t += 14 * 3600;
        std::tm u{};
        gmtime_r(&t, &u);
        const int champs[] = {u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min};
        std::string s;
        for (int c : champs) s += char('0' + c / 10), s += char('0' + c % 10);
        return s;
    };
    EXPECT_TRUE(d == attendu(avant) || d == attendu(apres)) << d;
}

TEST(Champs, LectureHexa) {
    EXPECT_EQ(lire_hexa("0B01FF"), (std::vector<std::uint8_t>{0x0B, 0x01, 0xFF}));
    EXPECT_EQ(lire_hexa("0x0d 01 31"), (std::vector<std::uint8_t>{0x0D, 0x01, 0x31}));
    EXPECT_EQ(lire_hexa("0B0"), std::nullopt);
    EXPECT_EQ(lire_hexa("0G"), std::nullopt);
    EXPECT_EQ(lire_hexa(""), std::nullopt);
}
