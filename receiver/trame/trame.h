// Framing of the characters of one FSK burst into a message. The length byte is read two ways: the bytes that
// follow it before the check byte (the usual sense) and the whole message, type and check byte included (as
// Tavolin writes it). A reading holds when the bytes it covers add up to a multiple of 256 and its fields can
// be what they say: a multiple-data message's parameters (type, length, value ...) fill exactly the stated
// length, a number holds digits, a date is a date, a one-byte field has one byte (faits/parametres.h); two
// errors that cancel in the sum seldom leave that intact. A type of no known framing reads as a multiple-data
// message. When neither holds, one character may be replaced by one of its demodulator's alternatives so that a
// reading holds, if the alternative is close enough to the best guess (the demodulator states how close, in
// log-likelihood); the repair is refused when two repairs compete or when more than two characters are that
// doubtful. A burst that no reading confirms keeps all its bytes. A burst that begins with NTT's DLE is framed
// as NTT's packet instead (faits/trame_ntt.h): parity on each character, the CRC, the control characters in their
// places and parameters that fill the length; it is never repaired. A message whose check byte holds and whose
// structure does not (a value the standard does not list) keeps its check verdict, its oddity said beside it.
#pragma once

#include "recepteur/salve/salve.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace recepteur::inline trame {

// One alternative value of a character and how much less likely it is than the best guess (>= 0).
struct VarianteOctet {
    std::uint8_t valeur = 0;
    float ecart = 0;
};

struct CaractereRecu {
    std::uint8_t valeur = 0;               // the best guess
    std::vector<VarianteOctet> variantes;  // next best guesses, closest first
};

// The message that the framing made of a burst's characters.
struct MessageCadre {
    std::vector<std::uint8_t> octets;
    SensLongueur sens = SensLongueur::etsi;
    bool controle_ok = false;     // check byte and structure hold
    bool controle_juste = false;  // the check byte holds, whatever the structure
    std::string forme_inhabituelle;  // where the check holds and the structure does not: its first oddity
    int bits_corriges = 0;
    // A reading that holds unrepaired: how much less likely (log-likelihood, from the characters' alternatives)
    // the likeliest other reading that holds as well is, two characters whose errors cancel in the sum;
    // infinite when none does.
    double rivale = std::numeric_limits<double>::infinity();
};

// First characters whose framing is known (the message types, NTT's DLE); the demodulator accepts a first
// character only among them.
bool type_connu(std::uint8_t type);
bool type_sdmf(std::uint8_t type);

// Bytes needed to finish the message once `octets` (type and length at least) are known: the largest of the
// two readings; 0 when the length byte allows none. For NTT, whose length comes later, the longest packet.
std::size_t longueur_attendue(std::uint8_t type, std::uint8_t longueur);

// Whether `octets` (the whole message, check byte last) holds in that sense: sum and structure.
bool lecture_valide(const std::vector<std::uint8_t>& octets, SensLongueur sens);

// What in `octets` (the whole message, check byte last) is not a message's structure in that sense, in French
// ("08 'p' valeur inconnue"); empty when nothing.
std::string forme_inhabituelle(const std::vector<std::uint8_t>& octets, SensLongueur sens);

// Whether the first bytes of `octets` hold a whole message in either sense of its length byte, its check byte
// adding up, whatever its type: a burst of a type this framing does not know is still a message.
bool cadre_complet(const std::vector<std::uint8_t>& octets);

// ecart_max: largest log-likelihood loss a repair may cost; 0 forbids repairs.
MessageCadre cadrer(const std::vector<CaractereRecu>& caracteres, float ecart_max);

// Same, for plain bytes (no alternatives).
MessageCadre cadrer(const std::vector<std::uint8_t>& octets);

}  // namespace recepteur::inline trame
