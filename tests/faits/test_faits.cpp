// The caller-ID facts against values published beside the standards: the CRC-16 check value, parity, the check
// byte of a message whose bytes are known, and the tables that the sender and the receiver share.
#include "faits/clavier_dtmf.h"
#include "faits/octet_controle.h"
#include "faits/parametres.h"
#include "faits/trame_ntt.h"
#include "faits/types_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> octets(const std::string& s) { return {s.begin(), s.end()}; }

// The CRC-16 of "123456789" in the reflected ITU-T form with initial value 0 (CRC-16/KERMIT) is 0x2189; the CRC
// taken on over its own two bytes, low first, ends at 0.
TEST(Faits, Crc16ValeurDeControle) {
    auto m = octets("123456789");
    EXPECT_EQ(faits::crc16_itu(m), 0x2189);
    m.push_back(0x89);
    m.push_back(0x21);
    EXPECT_EQ(faits::crc16_itu(m), 0);
}

TEST(Faits, ParitePaire) {
    struct {
        std::uint8_t c, attendu;
    } cas[] = {{0x10, 0x90}, {0x01, 0x81}, {0x03, 0x03}, {0x07, 0x87}, {'0', '0'}, {'1', 0xB1}, {0x7F, 0xFF}};
    for (auto [c, attendu] : cas) {
        EXPECT_EQ(faits::avec_parite(c), attendu) << int(c);
        EXPECT_TRUE(faits::parite_juste(attendu));
        EXPECT_FALSE(faits::parite_juste(std::uint8_t(attendu ^ 0x80)));
    }
}

// The worked example of the call set-up message (12 25 18 30, 0123456789): its check byte is 0xAF.
TEST(Faits, OctetDeControle) {
    std::vector<std::uint8_t> m = {0x80, 25, 0x01, 0x08};
    for (char c : std::string("12251830")) m.push_back(std::uint8_t(c));
    m.push_back(0x02);
    m.push_back(0x0A);
    for (char c : std::string("0123456789")) m.push_back(std::uint8_t(c));
    EXPECT_EQ(faits::octet_controle(m), 0xAF);
    m.push_back(0xAF);
    EXPECT_TRUE(faits::controle_juste(m));
    m[5] ^= 0x80;
    m[6] ^= 0x80;
    EXPECT_TRUE(faits::controle_juste(m));  // two bit-7 errors cancel in the sum ...
    EXPECT_FALSE(faits::date_possible(std::vector<std::uint8_t>(m.begin() + 4, m.begin() + 12)));  // ... not here
}

TEST(Faits, DatesPossibles) {
    for (const char* d : {"01010000", "12312359", "02290000"}) EXPECT_TRUE(faits::date_possible(octets(d))) << d;
    for (const char* d :
         {"00010000", "13010000", "01000000", "01322359", "01012400", "01010060", "0101000", "0101000A"})
        EXPECT_FALSE(faits::date_possible(octets(d))) << d;
}

// 1 is 697 + 1209 Hz (row 0, column 0), D is 941 + 1633 Hz (row 3, column 3).
TEST(Faits, Clavier) {
    EXPECT_EQ(faits::touches_dtmf[0], '1');
    EXPECT_EQ(faits::tons_dtmf[0] + faits::tons_dtmf[4], 697 + 1209);
    EXPECT_EQ(faits::touches_dtmf[15], 'D');
    EXPECT_EQ(faits::tons_dtmf[3] + faits::tons_dtmf[7], 941 + 1633);
    EXPECT_EQ(faits::touches_dtmf[4 * 3 + 1], '0');
}

// A burst's first character: every message type, and NTT's DLE with its parity, never a digit.
TEST(Faits, PremiersCaracteres) {
    for (std::uint8_t t : {0x04, 0x06, 0x80, 0x82, 0x86, 0x89, 0x90}) EXPECT_TRUE(faits::type_fsk_connu(t)) << int(t);
    for (std::uint8_t t : {0x00, 0x10, 0x30, 0x55, 0xFF}) EXPECT_FALSE(faits::type_fsk_connu(t)) << int(t);
    EXPECT_TRUE(faits::forme_sdmf(0x04) && faits::forme_sdmf(0x06));
    EXPECT_FALSE(faits::forme_sdmf(0x80));
}

}  // namespace
