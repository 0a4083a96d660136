// The check byte of FSK caller-ID messages, written here on its own so that the tests that build messages do not
// take the product's word for it: the byte that makes the sum of all the message's bytes a multiple of 256.
#pragma once

#include <cstdint>
#include <vector>

namespace essais {

// The check byte that follows these bytes.
inline std::uint8_t octet_controle(const std::vector<std::uint8_t>& avant) {
    unsigned somme = 0;
    for (auto o : avant) somme += o;
    return static_cast<std::uint8_t>(256 - somme % 256);
}

// The bytes with their check byte appended.
inline std::vector<std::uint8_t> avec_octet_controle(std::vector<std::uint8_t> octets) {
    octets.push_back(octet_controle(octets));
    return octets;
}

}  // namespace essais
