// The message layer: what the bytes (or digits) of one burst say, in French. FSK bursts carry a message type,
// a length byte and parameters: the multiple-data-message form (MDMF, ETSI and Telcordia: call set-up 0x80,
// message waiting 0x82, ...) lists parameters as type, length, value; the single-data-message form (SDMF,
// Telcordia: caller ID 0x04, message waiting 0x06) holds fixed fields. The framing already chose how the length
// byte was meant (salve.h); this layer reads the bytes between it and the check byte. DTMF bursts name their
// field by their start digit. Unknown parameters and values are kept and shown in hex.
#pragma once

#include "recepteur/salve/salve.h"

#include <cstdint>
#include <string>
#include <vector>

namespace recepteur::inline message {

struct Champ {
    int type = -1;  // parameter type byte; -1 for a fixed SDMF or DTMF field
    std::string libelle;
    std::string valeur;                // readable value, or the bytes in hex when unknown
    std::vector<std::uint8_t> octets;  // the parameter's value bytes as received
};

struct MessageRecu {
    int type = -1;        // message type byte; -1 for DTMF
    std::string libelle;  // what the type names
    std::vector<Champ> champs;
};

MessageRecu interpreter(const Salve& s);

// Bytes as two-digit upper-case hex, separated by blanks.
std::string en_hex(const std::vector<std::uint8_t>& octets);
// One byte as two upper-case hex digits.
std::string hex_octet(std::uint8_t o);

// The name of a standard, as shown; a burst framed as NTT's packet is named NTT's.
const char* nom_norme(Modulation n);
const char* nom_norme(const Salve& s);

}  // namespace recepteur::inline message
