#include "tdd.h"

#include "modulateur_fsk.h"
#include "textes_normes.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace normes {

namespace t = textes;

namespace {

// The code of a character in one case, or -1.
int code_dans(const char (&cas)[33], char ch) {
    if (ch == 0) return -1;
    for (int k = 0; k < 32; ++k)
        if (cas[k] == ch) return k;
    return -1;
}

// Half-bits of a character: start 0, five data bits, one and a half stop bits.
void ajouter_caractere(std::vector<std::uint8_t>& demi_bits, std::uint8_t code) {
    demi_bits.insert(demi_bits.end(), 2, 0);
    for (int b = 0; b < 5; ++b) demi_bits.insert(demi_bits.end(), 2, (code >> b) & 1);
    demi_bits.insert(demi_bits.end(), 3, 1);
}

std::vector<std::uint8_t> demi_bits_de(const ChampsMessage& c, const ParametresSignal& p) {
    const auto codes = codes_baudot(c.texte.value_or(""));
    std::vector<std::uint8_t> d;
    const int maintien = static_cast<int>(std::ceil(tdd_maintien_ms * c.debit_tdd / 1000));
    const int marque = preambule_envoye(c.norme, p).marque;
    d.reserve(static_cast<std::size_t>(2 * (marque + maintien)) + 15 * codes->size());
    d.insert(d.end(), static_cast<std::size_t>(2 * marque), 1);
    for (auto code : *codes) ajouter_caractere(d, code);
    d.insert(d.end(), static_cast<std::size_t>(2 * maintien), 1);
    return d;
}

ModulateurFsk modulateur(const ChampsMessage& c, const ParametresSignal& p) {
    const double f = 1 + p.ecart_freq_pct / 100;
    return {static_cast<double>(p.frequence_ech), tdd_f_un * f, tdd_f_zero * f,
            2 * c.debit_tdd * (1 + p.ecart_debit_pct / 100), std::pow(10.0, p.niveau_dbfs / 20)};
}

}  // namespace

namespace {

// The character that starts at byte i, whole: its UTF-8 sequence, or "\xNN" for a byte that starts none.
std::string caractere_a(const std::string& texte, std::size_t i) {
    const auto o = static_cast<unsigned char>(texte[i]);
    const std::size_t n = o < 0x80 ? 1 : (o & 0xE0) == 0xC0 ? 2 : (o & 0xF0) == 0xE0 ? 3 : (o & 0xF8) == 0xF0 ? 4 : 0;
    bool entier = n > 0 && i + n <= texte.size();
    for (std::size_t k = 1; entier && k < n; ++k) entier = (static_cast<unsigned char>(texte[i + k]) & 0xC0) == 0x80;
    if (entier) return texte.substr(i, n);
    char b[8];
    std::snprintf(b, sizeof b, "\\x%02X", o);
    return b;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> codes_baudot(const std::string& texte, std::size_t* refuse) {
    std::vector<std::uint8_t> codes{baudot_lettres};
    bool figures = false;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(texte[i])));
        const int l = code_dans(baudot_cas_lettres, ch), f = code_dans(baudot_cas_figures, ch);
        if (l < 0 && f < 0) {
            if (refuse) *refuse = i;
            return std::nullopt;
        }
        if (l >= 0 && f >= 0) {  // blank, line feed, carriage return: the same in both cases
            codes.push_back(static_cast<std::uint8_t>(l));
        } else if (l >= 0) {
            if (figures) codes.push_back(baudot_lettres);
            figures = false;
            codes.push_back(static_cast<std::uint8_t>(l));
        } else {
            if (!figures) codes.push_back(baudot_figures);
            figures = true;
            codes.push_back(static_cast<std::uint8_t>(f));
        }
    }
    return codes;
}

void verifier_tdd(const ChampsMessage& c) {
    refuser_champs_sans_objet(c);
    if (!c.texte || c.texte->empty()) refuser("--texte", t::tdd_sans_texte);
    if (c.texte->size() > tdd_texte_max) refuser("--texte", t::texte_trop_long);
    std::size_t i = 0;
    if (!codes_baudot(*c.texte, &i)) refuser("--texte", t::caractere_baudot + caractere_a(*c.texte, i));
    if (c.debit_tdd != tdd_debits[0] && c.debit_tdd != tdd_debits[1]) refuser("--debit-tdd", t::debit_tdd_inconnu);
}

std::size_t longueur_tdd(const ChampsMessage& c, const ParametresSignal& p) {
    verifier_tdd(c);
    const std::size_t un = echantillons_pour(modulateur(c, p), demi_bits_de(c, p).size());
    const std::size_t ecart = echantillons_ms(p.intervalle_ms, p.frequence_ech);
    const double total = p.nombre * static_cast<double>(un) + (p.nombre - 1) * static_cast<double>(ecart);
    if (total > duree_max_s * p.frequence_ech) refuser("--nombre", t::signal_trop_long);
    return static_cast<std::size_t>(total);
}

double ajouter_tdd(const ChampsMessage& c, const ParametresSignal& p, std::vector<float>& s) {
    verifier_tdd(c);
    const ModulateurFsk m = modulateur(c, p);
    const auto d = demi_bits_de(c, p);
    for (int i = 0; i < p.nombre; ++i) {
        if (i > 0) s.resize(s.size() + echantillons_ms(p.intervalle_ms, p.frequence_ech), 0.0f);
        moduler(m, d, s);
    }
    return m.amplitude * m.amplitude / 2;
}

}  // namespace normes
