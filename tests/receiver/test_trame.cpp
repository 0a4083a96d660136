// Framing of received characters: both readings of the length byte, the check byte, and the repair of one
// character from its alternatives.
#include "recepteur/trame/trame.h"
#include "test_fsk_signaux.h"

#include <gtest/gtest.h>
extern "C" {
#include <spandsp.h>
}

#include <ostream>
#include <string>
#include <vector>

using namespace recepteur;
using namespace recepteur::essai;

namespace {

using Octets = std::vector<std::uint8_t>;

Octets concat(Octets a, const Octets& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// tavolin-cli --norme ntt --numero 0312, its packet as spandsp's JCLIP receiver accepts it.
const Octets paquet_ntt = {0x90, 0x81, 0x87, 0x90, 0x82, 0xC0, 0x06, 0x82, 0x84,
                           0x30, 0x33, 0xB1, 0xB2, 0x90, 0x03, 0x62, 0x45};

// The packet with its last two bytes replaced by the CRC of the header to ETX (spandsp's CRC-16).
Octets avec_crc(Octets m) {
    m.resize(m.size() - 2);
    const std::uint16_t crc = crc_itu16_calc(m.data() + 2, int(m.size()) - 2, 0);
    m.push_back(std::uint8_t(crc & 0xFF));
    m.push_back(std::uint8_t(crc >> 8));
    return m;
}

struct CasTrame {
    const char* nom;
    Octets recus;
    Octets attendus;
    SensLongueur sens;
    bool ok;
};

const CasTrame cas_trame[] = {
    {"tavolin_message_entier", message_tavolin(), message_tavolin(), SensLongueur::message_entier, true},
    {"tavolin_suivi_de_bruit", concat(message_tavolin(), {0x13, 0xFF, 0x7E}), message_tavolin(),
     SensLongueur::message_entier, true},
    {"etsi_mdmf", message_etsi(0x80, {{0x01, "12251830"}, {0x02, "0123456789"}}),
     message_etsi(0x80, {{0x01, "12251830"}, {0x02, "0123456789"}}), SensLongueur::etsi, true},
    {"etsi_attente_de_message", message_etsi(0x82, {{0x0B, "\xFF"}}), message_etsi(0x82, {{0x0B, "\xFF"}}),
     SensLongueur::etsi, true},
    {"sdmf_octets_bruts", message_sdmf(0x04, "12251830O"), message_sdmf(0x04, "12251830O"), SensLongueur::etsi, true},
    {"sdmf_attente", message_sdmf(0x06, "\x42\x42\x42"), message_sdmf(0x06, "\x42\x42\x42"), SensLongueur::etsi, true},
    // The check holds but the parameters overrun the length: not a message.
    {"structure_fausse", Octets{0x80, 0x05, 0x01, 0x09, 0x30, 0x30, 0x30, 0xE1},
     Octets{0x80, 0x05, 0x01, 0x09, 0x30, 0x30, 0x30, 0xE1}, SensLongueur::etsi, false},
    {"controle_faux",
     [] {
         auto m = message_tavolin();
         m[24] ^= 0x10;
         return m;
     }(),
     [] {
         auto m = message_tavolin();
         m[24] ^= 0x10;
         return m;
     }(),
     SensLongueur::message_entier, false},
    {"tronque",
     [] {
         auto m = message_tavolin();
         m.resize(13);
         return m;
     }(),
     [] {
         auto m = message_tavolin();
         m.resize(13);
         return m;
     }(),
     SensLongueur::etsi, false},
    // A type of no known framing whose parameters fill its length: read as MDMF, its real type kept.
    {"type_inconnu",
     [] {
         auto m = message_tavolin();
         m[0] = 0x55;
         m[24] = std::uint8_t(m[24] + 0x2B);
         return m;
     }(),
     [] {
         auto m = message_tavolin();
         m[0] = 0x55;
         m[24] = std::uint8_t(m[24] + 0x2B);
         return m;
     }(),
     SensLongueur::message_entier, true},
    {"type_inconnu_sans_structure", Octets{0x55, 0x02, 0x01, 0x05, 0xA3}, Octets{0x55, 0x02, 0x01, 0x05, 0xA3},
     SensLongueur::etsi, false},
    // The sum holds but a field cannot be what its type says: two bit-7 errors that cancel in the sum ...
    {"deux_bits_7_dans_le_numero",
     [] {
         auto m = message_tavolin();
         m[16] ^= 0x80;
         m[18] ^= 0x80;
         return m;
     }(),
     [] {
         auto m = message_tavolin();
         m[16] ^= 0x80;
         m[18] ^= 0x80;
         return m;
     }(),
     SensLongueur::etsi, false},
    {"deux_bits_7_etsi",
     [] {
         auto m = message_etsi(0x80, {{0x01, "12251830"}, {0x02, "0123456789"}});
         m[5] ^= 0x80;
         m[14] ^= 0x80;
         return m;
     }(),
     [] {
         auto m = message_etsi(0x80, {{0x01, "12251830"}, {0x02, "0123456789"}});
         m[5] ^= 0x80;
         m[14] ^= 0x80;
         return m;
     }(),
     SensLongueur::etsi, false},
    // ... a parameter type that no standard assigns (a bit-7 error in the date's type and one in a digit) ...
    {"type_de_parametre_impossible",
     [] {
         auto m = message_etsi(0x80, {{0x01, "12251830"}, {0x02, "0123456789"}});
         m[2] ^= 0x80;
         m[5] ^= 0x80;
         return m;
     }(),
     [] {
         auto m = message_etsi(0x80, {{0x01, "12251830"}, {0x02, "0123456789"}});
         m[2] ^= 0x80;
         m[5] ^= 0x80;
         return m;
     }(),
     SensLongueur::etsi, false},
    {"parametre_d_operateur", message_etsi(0x80, {{0x02, "0123456789"}, {0xE0, "\x01\x02"}}),
     message_etsi(0x80, {{0x02, "0123456789"}, {0xE0, "\x01\x02"}}), SensLongueur::etsi, true},
    // ... a date that is no date, a reason for absence of two letters, a number with a letter.
    {"date_impossible", message_etsi(0x80, {{0x01, "13321830"}, {0x02, "0123456789"}}),
     message_etsi(0x80, {{0x01, "13321830"}, {0x02, "0123456789"}}), SensLongueur::etsi, false},
    {"absence_de_deux_lettres", message_etsi(0x80, {{0x04, "OP"}}), message_etsi(0x80, {{0x04, "OP"}}),
     SensLongueur::etsi, false},
    {"numero_avec_une_lettre", message_etsi(0x80, {{0x02, "01234X6789"}}), message_etsi(0x80, {{0x02, "01234X6789"}}),
     SensLongueur::etsi, false},
    {"sdmf_date_impossible", message_sdmf(0x04, "12451830O"), message_sdmf(0x04, "12451830O"), SensLongueur::etsi,
     false},
    // NTT's packet: parity on each character up to ETX, the CRC over the header to ETX.
    {"ntt", paquet_ntt, paquet_ntt, SensLongueur::ntt, true},
    {"ntt_suivi_de_bruit", concat(paquet_ntt, {0x7E, 0x13}), paquet_ntt, SensLongueur::ntt, true},
    {"ntt_crc_faux",
     [] {
         auto m = paquet_ntt;
         m.back() ^= 0x01;
         return m;
     }(),
     [] {
         auto m = paquet_ntt;
         m.back() ^= 0x01;
         return m;
     }(),
     SensLongueur::ntt, false},
    // A digit whose parity bit is wrong, the CRC made to hold over it all the same.
    {"ntt_parite_fausse", avec_crc([] {
         auto m = paquet_ntt;
         m[10] ^= 0x80;
         return m;
     }()),
     avec_crc([] {
         auto m = paquet_ntt;
         m[10] ^= 0x80;
         return m;
     }()),
     SensLongueur::ntt, false},
    {"ntt_coupe", Octets(paquet_ntt.begin(), paquet_ntt.end() - 5), Octets(paquet_ntt.begin(), paquet_ntt.end() - 5),
     SensLongueur::ntt, false},
    // Tavolin's window sets any date digits: in its sense a date needs digits only.
    {"tavolin_date_hors_calendrier", message_tavolin("19390000"), message_tavolin("19390000"),
     SensLongueur::message_entier, true},
};

void PrintTo(const CasTrame& c, std::ostream* os) { *os << c.nom; }

class Cadrage : public ::testing::TestWithParam<CasTrame> {};

TEST_P(Cadrage, lecture_de_la_longueur_et_controle) {
    const auto& c = GetParam();
    MessageCadre t = cadrer(c.recus);
    EXPECT_EQ(t.controle_ok, c.ok);
    EXPECT_EQ(t.octets, c.attendus);
    if (c.ok) {
        EXPECT_EQ(t.sens, c.sens);
    }
    EXPECT_EQ(t.bits_corriges, 0);
}

INSTANTIATE_TEST_SUITE_P(Trame, Cadrage, ::testing::ValuesIn(cas_trame),
                         [](const ::testing::TestParamInfo<CasTrame>& i) { return std::string(i.param.nom); });

// A check byte that adds up keeps its verdict whatever the structure; the structure's first oddity is said beside.
struct CasForme {
    const char* nom;
    Octets recus;
    bool structure;  // the structure holds (the oddity is one a sender seldom sends)
    std::string forme;
};

void PrintTo(const CasForme& c, std::ostream* os) { *os << c.nom; }

const CasForme cas_formes[] = {
    // A receiver chip maker's application note: reason byte lowercase.
    {"note_d_application",
     {0x80, 0x19, 0x01, 0x08, 0x30, 0x34, 0x32, 0x38, 0x31, 0x33, 0x32, 0x30, 0x02, 0x0A, 0x34,
      0x30, 0x38, 0x34, 0x33, 0x34, 0x36, 0x34, 0x30, 0x30, 0x08, 0x01, 0x70, 0x44},
     false, "08 'p' valeur inconnue"},
    {"date_impossible", message_etsi(0x80, {{0x01, "13321830"}, {0x02, "0123456789"}}), false,
     "01 '13321830' valeur inconnue"},
    {"absence_de_deux_lettres", message_etsi(0x80, {{0x04, "OP"}}), false, "04 'OP' valeur inconnue"},
    {"numero_avec_une_lettre", message_etsi(0x80, {{0x02, "01234X6789"}}), false, "02 '01234X6789' valeur inconnue"},
    {"octet_non_imprimable", message_etsi(0x80, {{0x11, std::string("\x01\x02", 2)}}), false,
     "11 01 02 valeur inconnue"},
    {"parametre_debordant", essais::avec_octet_controle({0x80, 0x03, 0x02, 0x05, 0x31}), false,
     "paramètres débordant la longueur"},
    {"sdmf_date_impossible", message_sdmf(0x04, "12451830O"), false, "champs inattendus"},
    // Two eighth bits flipped keep the sum: a name beyond ASCII.
    {"nom_hors_ascii", message_etsi(0x80, {{0x01, "12251830"}, {0x07, "\xC8" "ENRI"}}), true, "07 caractère hors ASCII"},
    {"nom_ascii", message_etsi(0x80, {{0x07, "HENRI"}}), true, ""},
};

class Formes : public ::testing::TestWithParam<CasForme> {};

TEST_P(Formes, controle_juste_et_forme_dite) {
    const auto& c = GetParam();
    const MessageCadre t = cadrer(c.recus);
    EXPECT_TRUE(t.controle_juste);
    EXPECT_EQ(t.controle_ok, c.structure);
    EXPECT_EQ(t.octets, c.recus);
    EXPECT_EQ(t.forme_inhabituelle, c.forme);
}

INSTANTIATE_TEST_SUITE_P(Trame, Formes, ::testing::ValuesIn(cas_formes),
                         [](const ::testing::TestParamInfo<CasForme>& i) { return std::string(i.param.nom); });

// A check byte that does not add up: no verdict of the structure.
TEST(Trame, controle_faux_sans_forme) {
    auto m = message_etsi(0x80, {{0x04, "p"}});
    m.back() ^= 0x01;
    const MessageCadre t = cadrer(m);
    EXPECT_FALSE(t.controle_juste);
    EXPECT_FALSE(t.controle_ok);
    EXPECT_EQ(t.forme_inhabituelle, "");
}

std::vector<CaractereRecu> avec_variantes(const Octets& o) {
    std::vector<CaractereRecu> c(o.size());
    for (std::size_t i = 0; i < o.size(); ++i) {
        c[i].valeur = o[i];
        for (int b = 0; b < 8; ++b) c[i].variantes.push_back({std::uint8_t(o[i] ^ (1u << b)), 20.0f + float(b)});
    }
    return c;
}

TEST(Trame, reparation_du_caractere_le_plus_faible) {
    auto m = message_tavolin();
    auto c = avec_variantes(m);
    ASSERT_EQ(m[16], '2');
    c[16].valeur ^= 0x04;                // a digit with one bit wrong ...
    c[16].variantes[2] = {m[16], 1.5f};  // ... whose true value was a close second
    MessageCadre t = cadrer(c, 10.0f);
    EXPECT_TRUE(t.controle_ok);
    EXPECT_EQ(t.octets, m);
    EXPECT_EQ(t.bits_corriges, 1);
    EXPECT_EQ(t.sens, SensLongueur::message_entier);
}

TEST(Trame, reparation_refusee_trop_couteuse_ou_interdite) {
    auto m = message_tavolin();
    auto c = avec_variantes(m);
    c[16].valeur ^= 0x04;
    c[16].variantes[2] = {m[16], 14.0f};
    EXPECT_FALSE(cadrer(c, 10.0f).controle_ok);
    c[16].variantes[2] = {m[16], 1.5f};
    MessageCadre t = cadrer(c, 0.0f);
    EXPECT_FALSE(t.controle_ok);
    EXPECT_EQ(t.bits_corriges, 0);
    EXPECT_EQ(t.octets[16], std::uint8_t(m[16] ^ 0x04));
}

TEST(Trame, reparation_refusee_quand_deux_se_valent) {
    auto m = message_tavolin();
    auto c = avec_variantes(m);
    c[16].valeur ^= 0x04;
    c[16].variantes[2] = {m[16], 1.5f};
    // Another digit whose alternative would fix the same sum at nearly the same cost.
    c[18].variantes.push_back({std::uint8_t(m[18] - 0x04), 2.0f});
    EXPECT_FALSE(cadrer(c, 10.0f).controle_ok);
}

// Three doubtful characters: the repair that would make the sum hold may be hiding two other errors.
TEST(Trame, reparation_refusee_quand_trois_caracteres_sont_douteux) {
    auto m = message_tavolin();
    auto c = avec_variantes(m);
    c[16].valeur ^= 0x04;
    c[16].variantes[2] = {m[16], 1.5f};
    EXPECT_TRUE(cadrer(c, 10.0f).controle_ok);
    c[19].variantes[0].ecart = 4.0f;
    EXPECT_TRUE(cadrer(c, 10.0f).controle_ok);
    c[21].variantes[0].ecart = 6.0f;
    EXPECT_FALSE(cadrer(c, 10.0f).controle_ok);
}

TEST(Trame, longueur_attendue_couvre_les_deux_lectures) {
    EXPECT_EQ(longueur_attendue(0x80, 25), 28u);
    EXPECT_EQ(longueur_attendue(0x04, 18), 21u);
    EXPECT_TRUE(type_connu(0x80));
    EXPECT_TRUE(type_connu(0x04));
    EXPECT_FALSE(type_connu(0x00));
    EXPECT_FALSE(type_connu(0xFF));
}

}  // namespace
