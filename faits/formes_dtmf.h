// The facts of caller ID by DTMF, shared by the generator and the receiver: the keypad (clavier_dtmf.h) and
// the forms of the digit string in use (ETSI ES 200 778 / EN 300 659 variants, as spandsp lists them), each
// with the regions that use it.
//   a-c      A<number> D<diverting number> B<code> C, each field optional; code 00 number not available,
//            10 presentation restricted
//   a-diese  A<number>#; D1# restricted, D2# international call, D3# not available
//   d-c      D<number>C
//   diese    <number># (no start digit)
#pragma once

#include "clavier_dtmf.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace formes_dtmf {

inline constexpr auto& frequences = faits::tons_dtmf;
inline constexpr std::string_view touches = faits::touches_dtmf;

enum class Variante { a_c, a_diese, d_c, diese };

// Each form's fields: a diverting number, an absence code, a number beside them, a number always. Not checked
// against ES 200 778-1 (no text at hand): the forms as spandsp's adsi.c and the regions' practice give them.
struct Forme {
    Variante variante;
    const char* cle;      // as the generator's option takes it
    const char* regions;  // French, as shown
    bool renvoi = false;
    bool absence = false;
    bool numero_et_autres = false;  // a number beside an absence code or a diverting number
    bool numero_requis = true;
};

inline constexpr Forme formes[] = {
    {Variante::a_c, "a-c",
     "Belgique, Brésil, Danemark, Finlande, Islande, Inde, Pays-Bas, Arabie saoudite, Suède, Uruguay", true, true, true,
     false},
    {Variante::a_diese, "a-diese", "ETSI, deuxième forme", false, true, false, false},
    {Variante::d_c, "d-c", "Taïwan, Koweït", false, false, false, true},
    {Variante::diese, "diese", "Danemark, Pays-Bas", false, false, false, true},
};

inline bool chiffre(char c) { return c >= '0' && c <= '9'; }
inline bool chiffre_numero(char c) { return chiffre(c) || c == '*'; }

// Digits of a number from position k on; the position after them.
inline std::size_t numero(std::string_view s, std::size_t k) {
    while (k < s.size() && chiffre_numero(s[k])) ++k;
    return k;
}

// Whether the whole string (start digit to end digit) has this form.
inline bool suit(Variante v, std::string_view s) {
    if (s.size() < 2) return false;
    switch (v) {
    case Variante::a_c: {
        if (s.back() != 'C') return false;
        std::size_t k = 0;
        for (char champ : {'A', 'D'}) {
            if (k < s.size() && s[k] == champ) {
                const std::size_t f = numero(s, k + 1);
                if (f == k + 1) return false;
                k = f;
            }
        }
        if (k < s.size() && s[k] == 'B') {
            if (k + 3 > s.size() || !chiffre(s[k + 1]) || !chiffre(s[k + 2])) return false;
            k += 3;
        }
        return k > 0 && k + 1 == s.size();
    }
    case Variante::a_diese:
        if (s.back() != '#') return false;
        if (s[0] == 'A') return s.size() > 2 && numero(s, 1) == s.size() - 1;
        return s[0] == 'D' && s.size() == 3 && chiffre(s[1]);
    case Variante::d_c: return s[0] == 'D' && s.back() == 'C' && s.size() > 2 && numero(s, 1) == s.size() - 1;
    case Variante::diese: {
        std::size_t k = 0;
        while (k < s.size() && chiffre(s[k])) ++k;
        return k > 0 && k + 1 == s.size() && s.back() == '#';
    }
    }
    return false;
}

// Every form the string has (D<number>C is both a-c and d-c).
inline std::vector<const Forme*> formes_de(std::string_view s) {
    std::vector<const Forme*> r;
    for (const auto& f : formes)
        if (suit(f.variante, s)) r.push_back(&f);
    return r;
}

inline const Forme* forme_de(std::string_view s) {
    for (const auto& f : formes)
        if (suit(f.variante, s)) return &f;
    return nullptr;
}

inline const Forme* forme_nommee(std::string_view cle) {
    for (const auto& f : formes)
        if (cle == f.cle) return &f;
    return nullptr;
}

}  // namespace formes_dtmf
