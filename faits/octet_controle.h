// The check byte of ETSI and Telcordia FSK messages: the two's complement of the sum of every byte before it,
// so that the whole message, check byte included, adds up to a multiple of 256.
#pragma once

#include <cstdint>
#include <span>

namespace faits {

constexpr std::uint8_t somme_octets(std::span<const std::uint8_t> octets) {
    unsigned s = 0;
    for (auto o : octets) s += o;
    return static_cast<std::uint8_t>(s & 0xFF);
}

// The check byte that follows `octets`.
constexpr std::uint8_t octet_controle(std::span<const std::uint8_t> octets) {
    return static_cast<std::uint8_t>(0x100 - somme_octets(octets));
}

// Whether a whole message, check byte last, holds.
constexpr bool controle_juste(std::span<const std::uint8_t> message) { return somme_octets(message) == 0; }

}  // namespace faits
