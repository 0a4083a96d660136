#include "nettoyage.h"

#include <cstdint>
#include <cstdio>

namespace appels {

namespace {

// The length of the UTF-8 sequence at p (1 to 4) and its code point; 0 when it is not well formed
// (overlong forms and surrogates included).
int sequence(std::string_view t, std::size_t p, char32_t& c) {
    const auto o = [&](std::size_t k) { return static_cast<std::uint8_t>(t[p + k]); };
    const std::uint8_t b = o(0);
    int n;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (p + static_cast<std::size_t>(n) > t.size()) return 0;
    for (int k = 1; k < n; ++k) {
        if ((o(static_cast<std::size_t>(k)) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (o(static_cast<std::size_t>(k)) & 0x3F);
    }
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

// Controls and the code points that move or reorder text.
bool dangereux(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C ||
           c == 0xFEFF;
}

// "\x1B": a byte as the receiver writes it (recepteur::hex_octet), written here so that the calls' module
// links nothing of the receiver.
std::string code(std::uint8_t o) {
    char b[8];
    std::snprintf(b, sizeof b, "\\x%02X", o);
    return b;
}

}  // namespace

std::string visible(std::string_view t) {
    std::string s;
    s.reserve(t.size());
    for (std::size_t p = 0; p < t.size();) {
        char32_t c = 0;
        const int n = sequence(t, p, c);
        if (n == 0 || dangereux(c)) {
            const std::size_t fin = n == 0 ? p + 1 : p + static_cast<std::size_t>(n);
            for (; p < fin; ++p) s += code(static_cast<std::uint8_t>(t[p]));
            continue;
        }
        s.append(t.substr(p, static_cast<std::size_t>(n)));
        p += static_cast<std::size_t>(n);
    }
    return s;
}

std::string pour_balisage(std::string_view t) {
    std::string s;
    for (char c : visible(t)) {
        switch (c) {
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '&': s += "&amp;"; break;
        default: s += c;
        }
    }
    return s;
}

}  // namespace appels
