#include "message_normes.h"

#include "dtmf.h"
#include "textes_normes.h"

#include "faits/octet_controle.h"
#include "faits/parametres.h"
#include "faits/trame_ntt.h"
#include "faits/types_message.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace normes {

namespace t = textes;

namespace {

bool que_des_chiffres(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool chiffre_dtmf(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || c == '*' || c == '#'; }

void verifier_date(const std::string& d) {
    if (d.size() != 8 || !que_des_chiffres(d)) refuser("--date", t::date_format + d);
    if (!faits::date_possible(std::vector<std::uint8_t>(d.begin(), d.end()))) refuser("--date", t::date_plage + d);
}

void verifier_numero(const char* option, const std::string& n, int max) {
    if (n.empty() || !que_des_chiffres(n)) refuser(option, t::numero_chiffres + n);
    if (static_cast<int>(n.size()) > max)
        refuser(option, t::numero_trop_long + std::to_string(max) + t::chiffres_au_plus);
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

// The MDMF parameters of the ETSI form, which Telcordia's MDMF shares.
void parametres_mdmf(const ChampsMessage& c, std::vector<std::uint8_t>& p) {
    if (c.date) ajouter(p, faits::p_date_heure, *c.date);
    if (c.numero) ajouter(p, faits::p_numero_appelant, *c.numero);
    if (c.numero_appele) ajouter(p, faits::p_numero_appele, *c.numero_appele);
    if (c.absence_numero) ajouter(p, faits::p_absence_numero, std::string(1, *c.absence_numero));
    if (c.nom) ajouter(p, faits::p_nom_appelant, *c.nom);
    if (c.absence_nom) ajouter(p, faits::p_absence_nom, std::string(1, *c.absence_nom));
    if (c.type_appel) ajouter(p, faits::p_type_appel, static_cast<std::uint8_t>(*c.type_appel));
    if (c.attente)
        ajouter(p, faits::p_indicateur_message,
                c.indicateur_actif ? faits::indicateur_actif : faits::indicateur_inactif);
    if (c.nombre_messages) ajouter(p, faits::p_nombre_messages, static_cast<std::uint8_t>(*c.nombre_messages));
}

void parametres_sdmf(const ChampsMessage& c, std::vector<std::uint8_t>& p) {
    if (c.attente) {
        p.assign(3, c.indicateur_actif ? faits::sdmf_indicateur_actif : faits::sdmf_indicateur_inactif);
        return;
    }
    p.insert(p.end(), c.date->begin(), c.date->end());
    if (c.numero)
        p.insert(p.end(), c.numero->begin(), c.numero->end());
    else
        p.push_back(static_cast<std::uint8_t>(*c.absence_numero));
}

// The parameters after the length byte.
std::vector<std::uint8_t> parametres(const ChampsMessage& c) {
    std::vector<std::uint8_t> p;
    switch (faits::descripteur(c.norme).cadrage) {
    case faits::Cadrage::telcordia:
        if (c.trame == FormeMessage::sdmf)
            parametres_sdmf(c, p);
        else
            parametres_mdmf(c, p);
        break;
    case faits::Cadrage::etsi: parametres_mdmf(c, p); break;
    case faits::Cadrage::ntt:
        if (c.numero) ajouter(p, faits::p_ntt_numero_appelant, *c.numero);
        if (c.absence_numero) ajouter(p, faits::p_ntt_absence, std::string(1, *c.absence_numero));
        if (c.numero_appele) ajouter(p, faits::p_ntt_numero_compose, *c.numero_appele);
        break;
    case faits::Cadrage::dtmf:
    case faits::Cadrage::baudot: break;
    }
    p.insert(p.end(), c.params_bruts.begin(), c.params_bruts.end());
    return p;
}

std::uint8_t type_de(const ChampsMessage& c) {
    if (c.type_message) return static_cast<std::uint8_t>(*c.type_message);
    if (forme_sdmf(c)) return c.attente ? faits::type_sdmf_attente : faits::type_sdmf_appel;
    if (faits::descripteur(c.norme).cadrage == faits::Cadrage::ntt) return faits::type_ntt_appel;
    return c.attente ? faits::type_attente : faits::type_etablissement;
}

// A DLE among the bytes is sent twice.
std::vector<std::uint8_t> doubler_dle(const std::vector<std::uint8_t>& octets) {
    std::vector<std::uint8_t> r;
    for (auto o : octets) {
        r.push_back(o);
        if (o == faits::ntt_dle) r.push_back(o);
    }
    return r;
}

// DLE SOH header DLE STX type length parameters DLE ETX, each with its parity, then the CRC, low byte first.
std::vector<std::uint8_t> paquet_ntt(const ChampsMessage& c) {
    const std::vector<std::uint8_t> p = doubler_dle(parametres(c));
    const auto longueur =
        static_cast<std::uint8_t>(c.longueur_forcee ? *c.longueur_forcee : static_cast<int>(p.size()));
    std::vector<std::uint8_t> m = {faits::ntt_dle, faits::ntt_soh, faits::ntt_entete, faits::ntt_dle,
                                   faits::ntt_stx, type_de(c),     longueur};
    if (longueur == faits::ntt_dle) m.push_back(longueur);
    m.insert(m.end(), p.begin(), p.end());
    m.push_back(faits::ntt_dle);
    m.push_back(faits::ntt_etx);
    for (auto& o : m) o = faits::avec_parite(o);
    auto crc = faits::crc16_itu(std::span(m).subspan(2));
    if (c.somme_fausse) crc = static_cast<std::uint16_t>(crc + 1);
    m.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    m.push_back(static_cast<std::uint8_t>(crc >> 8));
    return m;
}

// A DTMF form and its fields, as its row of formes_dtmf.h has them.
void verifier_forme(const ChampsMessage& c) {
    if (!c.forme_dtmf) {
        if (c.renvoi) refuser("--renvoi", t::renvoi_forme_a_c);
        return;
    }
    const auto* f = formes_dtmf::forme_nommee(*c.forme_dtmf);
    if (!f) refuser("--variante", t::variante_inconnue + *c.forme_dtmf);
    if (c.renvoi) {
        if (!f->renvoi) refuser("--renvoi", t::renvoi_forme_a_c);
        verifier_numero("--renvoi", *c.renvoi, faits::descripteur(c.norme).numero_max);
    }
    if (c.absence_numero && !f->absence) refuser("--absence-numero", t::absence_sans_code);
    if (c.numero && (c.absence_numero || c.renvoi) && !f->numero_et_autres)
        refuser("--absence-numero", t::absence_et_numero);
    if (!c.numero && f->numero_requis) refuser("--numero", t::dtmf_sans_numero);
}

// The fields a message may be given, each with its option and whether it is given, in the order of the refusals.
struct ChampDonne {
    faits::Champ champ;
    const char* option;
    bool (*donne)(const ChampsMessage&);
};

using faits::Champ;
using M = const ChampsMessage&;

const ChampDonne champs_donnes[] = {
    {Champ::numero_appele, "--numero-appele", [](M c) { return c.numero_appele.has_value(); }},
    {Champ::date, "--date", [](M c) { return c.date.has_value(); }},
    {Champ::numero, "--numero", [](M c) { return c.numero.has_value(); }},
    {Champ::absence_numero, "--absence-numero", [](M c) { return c.absence_numero.has_value(); }},
    {Champ::nom, "--nom", [](M c) { return c.nom.has_value(); }},
    {Champ::absence_nom, "--absence-nom", [](M c) { return c.absence_nom.has_value(); }},
    {Champ::attente, "--message", [](M c) { return c.attente; }},
    {Champ::type_message, "--message", [](M c) { return c.type_message.has_value(); }},
    {Champ::type_appel, "--type-appel", [](M c) { return c.type_appel.has_value(); }},
    {Champ::nombre_messages, "--nb-messages", [](M c) { return c.nombre_messages.has_value(); }},
    {Champ::params_bruts, "--param", [](M c) { return !c.params_bruts.empty(); }},
    {Champ::longueur_forcee, "--longueur", [](M c) { return c.longueur_forcee.has_value(); }},
    {Champ::somme_fausse, "--somme-fausse", [](M c) { return c.somme_fausse; }},
    {Champ::variante, "--variante", [](M c) { return c.forme_dtmf.has_value(); }},
    {Champ::renvoi, "--renvoi", [](M c) { return c.renvoi.has_value(); }},
    {Champ::texte, "--texte", [](M c) { return c.texte.has_value(); }},
};

// The refusals by their text's kind, in the order they are made: a field of NTT's and ACLIP's, one the standard
// lacks, a DTMF field, an ETSI field.
enum class Refus { ntt_aclip, sans_objet, dtmf, etsi, tdd };

Refus refus_de(Champ champ, NormeEmission n) {
    switch (champ) {
    case Champ::numero_appele: return Refus::ntt_aclip;
    case Champ::variante:
    case Champ::renvoi:
    case Champ::debut_fin:
    case Champ::duree_tonalite:
    case Champ::duree_pause: return Refus::dtmf;
    case Champ::texte:
    case Champ::debit_tdd: return Refus::tdd;
    case Champ::type_appel:
    case Champ::nombre_messages:
        switch (faits::descripteur(n).cadrage) {
        case faits::Cadrage::etsi:
        case faits::Cadrage::telcordia: return Refus::etsi;
        case faits::Cadrage::ntt:
        case faits::Cadrage::dtmf:
        case faits::Cadrage::baudot: return Refus::sans_objet;
        }
        return Refus::sans_objet;
    case Champ::date:
    case Champ::numero:
    case Champ::absence_numero:
    case Champ::nom:
    case Champ::absence_nom:
    case Champ::attente:
    case Champ::type_message:
    case Champ::params_bruts:
    case Champ::longueur_forcee:
    case Champ::somme_fausse:
    case Champ::trame:
    case Champ::prise:
    case Champ::marque:
    case Champ::ecart_debit: return Refus::sans_objet;
    }
    return Refus::sans_objet;
}

// A digit string has no place for the date: one set of fields given to every standard leaves it out there (the
// option reader refuses it on a command line).
bool laisse_de_cote(Champ champ, const faits::Descripteur& d) {
    return champ == Champ::date && d.cadrage == faits::Cadrage::dtmf;
}

}  // namespace

bool forme_sdmf(const ChampsMessage& c) { return messages_telcordia(c.norme) && c.trame == FormeMessage::sdmf; }

std::string texte_sans_objet(Champ champ, NormeEmission n) {
    switch (refus_de(champ, n)) {
    case Refus::ntt_aclip: return t::ntt_aclip_seulement;
    case Refus::dtmf: return t::dtmf_seulement;
    case Refus::etsi: return t::etsi_seulement;
    case Refus::tdd: return t::tdd_seulement;
    case Refus::sans_objet: break;
    }
    return t::sans_objet_norme + std::string(faits::descripteur(n).cle);
}

void refuser_champs_sans_objet(const ChampsMessage& c) {
    const auto& d = faits::descripteur(c.norme);
    for (Refus r : {Refus::ntt_aclip, Refus::sans_objet, Refus::dtmf, Refus::etsi, Refus::tdd})
        for (const auto& champ : champs_donnes)
            if (champ.donne(c) && !d.champs.a(champ.champ) && refus_de(champ.champ, c.norme) == r &&
                !laisse_de_cote(champ.champ, d))
                refuser(champ.option, texte_sans_objet(champ.champ, c.norme));
}

namespace {

const char* texte_absences(NormeEmission n) {
    switch (n) {
    case NormeEmission::ntt: return t::absence_valeurs_ntt;
    case NormeEmission::etsi:
    case NormeEmission::bellcore:
    case NormeEmission::dtmf:
    case NormeEmission::tdd:
    case NormeEmission::bt:
    case NormeEmission::aclip: return t::absence_valeurs;
    }
    return t::absence_valeurs;
}

bool absence_connue(char a) { return a == faits::absence_indisponible || a == faits::absence_secret; }

// The fields' values, whatever the standard.
void verifier_valeurs(const ChampsMessage& c, const faits::Descripteur& d) {
    const bool sdmf = forme_sdmf(c);
    if (c.date) verifier_date(*c.date);
    if (c.numero) verifier_numero("--numero", *c.numero, sdmf ? d.numero_max_sdmf : d.numero_max);
    const bool international =
        d.champs.a(Champ::variante) && c.forme_dtmf && *c.forme_dtmf == "a-diese" && c.absence_numero == 'I';
    if (c.absence_numero && d.absences.find(*c.absence_numero) == std::string_view::npos && !international)
        refuser("--absence-numero", texte_absences(c.norme));
    if (c.absence_nom && !absence_connue(*c.absence_nom)) refuser("--absence-nom", t::absence_valeurs);
    if (c.numero && c.absence_numero) refuser("--absence-numero", t::absence_et_numero);
    if (c.nom && c.absence_nom) refuser("--absence-nom", t::absence_et_nom);
    if (c.nom && d.champs.a(Champ::nom)) {
        for (unsigned char ch : *c.nom)
            if (ch < 0x20 || ch > 0x7E) refuser("--nom", t::nom_caracteres);
        if (c.nom->empty()) refuser("--nom", t::nom_vide);
        if (static_cast<int>(c.nom->size()) > d.nom_max)
            refuser("--nom", t::nom_trop_long + std::to_string(d.nom_max) + t::caracteres_au_plus);
    }
    if (c.numero_appele) {
        if (!d.champs.a(Champ::numero_appele))
            refuser("--numero-appele", texte_sans_objet(Champ::numero_appele, c.norme));
        if (sdmf && !d.champs_sdmf.a(Champ::numero_appele)) refuser("--numero-appele", t::pas_en_sdmf);
        verifier_numero("--numero-appele", *c.numero_appele, d.numero_max);
    }
}

void verifier_ntt(const ChampsMessage& c) {
    if (doubler_dle(parametres(c)).size() > parametres_max_ntt) refuser("--param", t::message_trop_long_ntt);
}

void verifier_dtmf(const ChampsMessage& c) {
    if (!chiffre_dtmf(c.chiffre_debut)) refuser("--debut", t::chiffre_dtmf);
    if (!chiffre_dtmf(c.chiffre_fin)) refuser("--fin", t::chiffre_dtmf);
    if (!c.numero && !c.absence_numero && !c.renvoi) refuser("--numero", t::dtmf_sans_numero);
    verifier_forme(c);
}

// ETSI's and Telcordia's messages: the message-waiting count, SDMF's fixed fields, the length.
void verifier_etsi(const ChampsMessage& c, const faits::Descripteur& d) {
    if (c.nombre_messages && !c.attente) refuser("--nb-messages", t::attente_seulement);
    if (forme_sdmf(c)) {
        if (c.nom && !d.champs_sdmf.a(Champ::nom)) refuser("--nom", t::pas_de_nom_sdmf);
        if (c.absence_nom && !d.champs_sdmf.a(Champ::absence_nom)) refuser("--absence-nom", t::pas_de_nom_sdmf);
        if (!c.attente) {
            if (!c.date) refuser("--sans-date", t::sdmf_date);
            if (!c.numero && !c.absence_numero) refuser("--numero", t::sdmf_numero);
        }
    }
    if (parametres(c).size() > 255) refuser("--param", t::message_trop_long);
}

}  // namespace

void verifier_champs(const ChampsMessage& c) {
    const auto& d = faits::descripteur(c.norme);
    verifier_valeurs(c, d);
    refuser_champs_sans_objet(c);
    switch (d.cadrage) {
    case faits::Cadrage::ntt: verifier_ntt(c); break;
    case faits::Cadrage::dtmf: verifier_dtmf(c); break;
    case faits::Cadrage::etsi:
    case faits::Cadrage::telcordia: verifier_etsi(c, d); break;
    case faits::Cadrage::baudot: break;
    }
}

std::vector<std::uint8_t> construire_trame(const ChampsMessage& c) {
    verifier_champs(c);
    if (faits::descripteur(c.norme).cadrage == faits::Cadrage::ntt) return paquet_ntt(c);
    std::vector<std::uint8_t> p = parametres(c);
    std::vector<std::uint8_t> m(p.size() + 3);
    m[0] = type_de(c);
    m[1] = static_cast<std::uint8_t>(c.longueur_forcee ? *c.longueur_forcee : static_cast<int>(p.size()));
    std::copy(p.begin(), p.end(), m.begin() + 2);
    auto controle = faits::octet_controle(std::span(m).first(m.size() - 1));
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
