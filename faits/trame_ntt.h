// The NTT caller-ID packet (Japan), as spandsp's adsi.c frames it: V.23 tones at 1200 bit/s, no channel
// seizure, a mark run, then
//     DLE SOH header DLE STX type length parameters... DLE ETX CRC(low) CRC(high)
// where a DLE inside the length or the parameters is sent twice. Every character up to ETX carries even
// parity in bit 7; the CRC-16 (ITU, reflected, initial 0) covers the characters from the header to ETX as
// sent, parity included, so that it runs to 0 over the CRC bytes too. The length byte counts the parameter
// bytes as sent.
#pragma once

#include <cstdint>
#include <span>

namespace faits {

inline constexpr std::uint8_t ntt_dle = 0x10, ntt_soh = 0x01, ntt_stx = 0x02, ntt_etx = 0x03;
inline constexpr std::uint8_t ntt_entete = 0x07;
// Characters around the parameters: DLE SOH header DLE STX type length before, DLE ETX and the CRC after.
inline constexpr int ntt_avant_parametres = 7, ntt_apres_parametres = 4;

// The character with even parity in bit 7.
constexpr std::uint8_t avec_parite(std::uint8_t c) {
    int p = 0;
    for (int b = 0; b < 7; ++b) p ^= (c >> b) & 1;
    return static_cast<std::uint8_t>((c & 0x7F) | (p << 7));
}

constexpr bool parite_juste(std::uint8_t c) { return avec_parite(c) == c; }

// CRC-16 of ITU-T V.41 bit order reversed (polynomial 0x8408), from `crc`.
constexpr std::uint16_t crc16_itu(std::span<const std::uint8_t> octets, std::uint16_t crc = 0) {
    for (auto o : octets) {
        crc = static_cast<std::uint16_t>(crc ^ o);
        for (int b = 0; b < 8; ++b) crc = static_cast<std::uint16_t>(crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1);
    }
    return crc;
}

}  // namespace faits
