#include "message_normes.h"

#include "dtmf.h"
#include "textes_normes.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace normes {

namespace t = textes;

namespace {

// ETSI and Bellcore MDMF parameter types.
constexpr std::uint8_t p_date = 0x01, p_numero = 0x02, p_absence_numero = 0x04, p_nom = 0x07,
                       p_absence_nom = 0x08, p_indicateur = 0x0B, p_type_appel = 0x11, p_nombre = 0x13;

[[noreturn]] void refuser(const char* option, const std::string& texte) { throw ErreurChamp{option, texte}; }

bool que_des_chiffres(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int deux_chiffres(const std::string& s, std::size_t i) { return (s[i] - '0') * 10 + (s[i + 1] - '0'); }

bool chiffre_dtmf(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#'; }

void verifier_date(const std::string& d) {
    if (d.size() != 8 || !que_des_chiffres(d)) refuser("--date", t::date_format + d);
    const int mois = deux_chiffres(d, 0), jour = deux_chiffres(d, 2), heure = deux_chiffres(d, 4),
              minute = deux_chiffres(d, 6);
    if (mois < 1 || mois > 12 || jour < 1 || jour > 31 || heure > 23 || minute > 59)
        refuser("--date", t::date_plage + d);
}

void ajouter(std::vector<std::uint8_t>& m, std::uint8_t type, const std::string& corps) {
    m.push_back(type);
    m.push_back(static_cast<std::uint8_t>(corps.size()));
    m.insert(m.end(), corps.begin(), corps.end());
}

void ajouter(std::vector<std::uint8_t>& m, std::uint8_t type, std::uint8_t valeur) {
    m.push_back(type);
    m.push_back(1);
    m.push_back(valeur);
}

// The parameters after the length byte.
std::vector<std::uint8_t> parametres(const ChampsMessage& c) {
    std::vector<std::uint8_t> p;
    if (c.norme == Norme::bellcore && c.trame == Trame::sdmf) {
        if (c.attente) {
            const std::uint8_t v = c.indicateur_actif ? 0x42 : 0x6F;
            p.assign(3, v);
        } else {
            p.insert(p.end(), c.date->begin(), c.date->end());
            if (c.numero)
                p.insert(p.end(), c.numero->begin(), c.numero->end());
            else
                p.push_back(static_cast<std::uint8_t>(*c.absence_numero));
        }
    } else {
        if (c.date) ajouter(p, p_date, *c.date);
        if (c.numero) ajouter(p, p_numero, *c.numero);
        if (c.absence_numero) ajouter(p, p_absence_numero, std::string(1, *c.absence_numero));
        if (c.nom) ajouter(p, p_nom, *c.nom);
        if (c.absence_nom) ajouter(p, p_absence_nom, std::string(1, *c.absence_nom));
        if (c.type_appel) ajouter(p, p_type_appel, static_cast<std::uint8_t>(*c.type_appel));
        if (c.attente) ajouter(p, p_indicateur, c.indicateur_actif ? 0xFF : 0x00);
        if (c.nombre_messages) ajouter(p, p_nombre, static_cast<std::uint8_t>(*c.nombre_messages));
    }
    p.insert(p.end(), c.params_bruts.begin(), c.params_bruts.end());
    return p;
}

std::uint8_t type_de(const ChampsMessage& c) {
    if (c.type_message) return static_cast<std::uint8_t>(*c.type_message);
    if (c.norme == Norme::bellcore && c.trame == Trame::sdmf) return c.attente ? 0x06 : 0x04;
    return c.attente ? 0x82 : 0x80;
}

// A DTMF form and its fields: the diverting number in a-c only, an absence code where the form has one.
void verifier_forme(const ChampsMessage& c) {
    using formes_dtmf::Variante;
    if (!c.forme_dtmf) {
        if (c.renvoi) refuser("--renvoi", t::renvoi_forme_a_c);
        return;
    }
    const auto* f = formes_dtmf::forme_nommee(*c.forme_dtmf);
    if (!f) refuser("--variante", t::variante_inconnue + *c.forme_dtmf);
    if (c.renvoi) {
        if (f->variante != Variante::a_c) refuser("--renvoi", t::renvoi_forme_a_c);
        if (c.renvoi->empty() || !que_des_chiffres(*c.renvoi)) refuser("--renvoi", t::numero_chiffres + *c.renvoi);
        if (static_cast<int>(c.renvoi->size()) > numero_max)
            refuser("--renvoi", t::numero_trop_long + std::to_string(numero_max) + t::chiffres_au_plus);
    }
    if (c.absence_numero && (f->variante == Variante::d_c || f->variante == Variante::diese))
        refuser("--absence-numero", t::absence_sans_code);
    if (c.numero && (c.absence_numero || c.renvoi) && f->variante != Variante::a_c)
        refuser("--absence-numero", t::absence_et_numero);
    if (!c.numero && f->variante != Variante::a_c && f->variante != Variante::a_diese)
        refuser("--numero", t::dtmf_sans_numero);
}

}  // namespace

void verifier_champs(const ChampsMessage& c) {
    const bool dtmf = c.norme == Norme::dtmf;
    const bool sdmf = c.norme == Norme::bellcore && c.trame == Trame::sdmf;

    if (c.date) verifier_date(*c.date);
    if (c.numero) {
        if (c.numero->empty() || !que_des_chiffres(*c.numero)) refuser("--numero", t::numero_chiffres + *c.numero);
        const int max = sdmf ? numero_max_sdmf : numero_max;
        if (static_cast<int>(c.numero->size()) > max)
            refuser("--numero", t::numero_trop_long + std::to_string(max) + t::chiffres_au_plus);
    }
    const bool international = dtmf && c.forme_dtmf && *c.forme_dtmf == "a-diese" && c.absence_numero == 'I';
    if (c.absence_numero && *c.absence_numero != 'O' && *c.absence_numero != 'P' && !international)
        refuser("--absence-numero", t::absence_valeurs);
    if (c.absence_nom && *c.absence_nom != 'O' && *c.absence_nom != 'P') refuser("--absence-nom", t::absence_valeurs);
    if (c.numero && c.absence_numero) refuser("--absence-numero", t::absence_et_numero);
    if (c.nom && c.absence_nom) refuser("--absence-nom", t::absence_et_nom);
    if (c.nom) {
        for (unsigned char ch : *c.nom)
            if (ch < 0x20 || ch > 0x7E) refuser("--nom", t::nom_caracteres);
        const int max = c.norme == Norme::bellcore ? nom_max_bellcore : nom_max_etsi;
        if (c.nom->empty()) refuser("--nom", t::nom_vide);
        if (static_cast<int>(c.nom->size()) > max)
            refuser("--nom", t::nom_trop_long + std::to_string(max) + t::caracteres_au_plus);
    }

    if (dtmf) {
        if (c.nom) refuser("--nom", t::pas_en_dtmf);
        if (c.absence_nom) refuser("--absence-nom", t::pas_en_dtmf);
        if (c.attente) refuser("--message", t::pas_en_dtmf);
        if (c.type_message) refuser("--message", t::pas_en_dtmf);
        if (c.type_appel) refuser("--type-appel", t::pas_en_dtmf);
        if (c.nombre_messages) refuser("--nb-messages", t::pas_en_dtmf);
        if (!c.params_bruts.empty()) refuser("--param", t::pas_en_dtmf);
        if (c.longueur_forcee) refuser("--longueur", t::pas_en_dtmf);
        if (c.somme_fausse) refuser("--somme-fausse", t::pas_en_dtmf);
        if (!chiffre_dtmf(c.chiffre_debut)) refuser("--debut", t::chiffre_dtmf);
        if (!chiffre_dtmf(c.chiffre_fin)) refuser("--fin", t::chiffre_dtmf);
        if (!c.numero && !c.absence_numero && !c.renvoi) refuser("--numero", t::dtmf_sans_numero);
        verifier_forme(c);
        return;
    }

    if (c.forme_dtmf) refuser("--variante", t::dtmf_seulement);
    if (c.renvoi) refuser("--renvoi", t::dtmf_seulement);
    if (c.type_appel && c.norme != Norme::etsi) refuser("--type-appel", t::etsi_seulement);
    if (c.nombre_messages && c.norme != Norme::etsi) refuser("--nb-messages", t::etsi_seulement);
    if (c.nombre_messages && !c.attente) refuser("--nb-messages", t::attente_seulement);
    if (sdmf) {
        if (c.nom) refuser("--nom", t::pas_de_nom_sdmf);
        if (c.absence_nom) refuser("--absence-nom", t::pas_de_nom_sdmf);
        if (!c.attente) {
            if (!c.date) refuser("--sans-date", t::sdmf_date);
            if (!c.numero && !c.absence_numero) refuser("--numero", t::sdmf_numero);
        }
    }
    if (parametres(c).size() > 255) refuser("--param", t::message_trop_long);
}

std::vector<std::uint8_t> construire_trame(const ChampsMessage& c) {
    verifier_champs(c);
    std::vector<std::uint8_t> p = parametres(c);
    std::vector<std::uint8_t> m(p.size() + 3);
    m[0] = type_de(c);
    m[1] = static_cast<std::uint8_t>(c.longueur_forcee ? *c.longueur_forcee : static_cast<int>(p.size()));
    std::copy(p.begin(), p.end(), m.begin() + 2);
    unsigned somme = 0;
    for (std::size_t i = 0; i + 1 < m.size(); ++i) somme += m[i];
    auto controle = static_cast<std::uint8_t>(0x100 - (somme & 0xFF));
    if (c.somme_fausse) controle = static_cast<std::uint8_t>(controle + 1);
    m.back() = controle;
    return m;
}

std::string construire_chiffres(const ChampsMessage& c) {
    verifier_champs(c);
    if (c.forme_dtmf)
        return chiffres_forme(formes_dtmf::forme_nommee(*c.forme_dtmf)->variante, c.numero, c.renvoi, c.absence_numero);
    // No number: the information digit B opens the string instead of the
    // start digit, with the code 00 (unavailable) or 10 (private).
    std::string s = c.numero ? c.chiffre_debut + *c.numero : std::string(*c.absence_numero == 'P' ? "B10" : "B00");
    s += c.chiffre_fin;
    return s;
}

std::string date_maintenant() {
    std::time_t maintenant = std::time(nullptr);
    std::tm local{};
    localtime_r(&maintenant, &local);
    char texte[16];
    std::strftime(texte, sizeof texte, "%m%d%H%M", &local);
    return texte;
}

std::optional<std::vector<std::uint8_t>> lire_hexa(const std::string& texte) {
    std::string chiffres;
    std::size_t i = 0;
    if (texte.size() >= 2 && texte[0] == '0' && (texte[1] == 'x' || texte[1] == 'X')) i = 2;
    for (; i < texte.size(); ++i) {
        const char ch = texte[i];
        if (ch == ' ' || ch == ':' || ch == ',') continue;
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
        chiffres += ch;
    }
    if (chiffres.empty() || chiffres.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> octets;
    for (std::size_t k = 0; k < chiffres.size(); k += 2)
        octets.push_back(static_cast<std::uint8_t>(std::stoi(chiffres.substr(k, 2), nullptr, 16)));
    return octets;
}

}  // namespace normes
