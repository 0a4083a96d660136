// Message types of FSK caller ID (ETSI EN 300 659-3, Telcordia GR-30, BT SIN 227, NTT), as in spandsp's
// adsi.h. A single-data message (SDMF) holds fixed fields; a multiple-data message (MDMF) a list of
// parameters (type, length, value). The framing knows the types of `types_fsk` and reads the others as MDMF.
#pragma once

#include "trame_ntt.h"

#include <cstdint>

namespace faits {

inline constexpr std::uint8_t type_sdmf_appel = 0x04;     // Telcordia: date-time and number
inline constexpr std::uint8_t type_sdmf_attente = 0x06;   // Telcordia: message waiting
inline constexpr std::uint8_t type_etablissement = 0x80;  // call set-up (caller ID)
inline constexpr std::uint8_t type_reserve_81 = 0x81;     // framed as MDMF, no service of its own
inline constexpr std::uint8_t type_attente = 0x82;        // message waiting indicator
inline constexpr std::uint8_t type_taxation = 0x86;       // advice of charge
inline constexpr std::uint8_t type_sms = 0x89;            // short message service
inline constexpr std::uint8_t type_ntt_appel = 0x40;      // NTT: caller ID

// The first characters a burst is searched by: the message types, and NTT's DLE with its parity bit.
inline constexpr std::uint8_t types_fsk[] = {type_sdmf_appel, type_sdmf_attente,   type_etablissement,
                                             type_reserve_81, type_attente,        type_taxation,
                                             type_sms,        avec_parite(ntt_dle)};

constexpr bool type_fsk_connu(std::uint8_t type) {
    for (auto t : types_fsk)
        if (t == type) return true;
    return false;
}

constexpr bool forme_sdmf(std::uint8_t type) { return type == type_sdmf_appel || type == type_sdmf_attente; }

}  // namespace faits
