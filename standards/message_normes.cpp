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

// The parameters after the length byte.
std::vector<std::uint8_t> parametres(const ChampsMessage& c) {
    std::vector<std::uint8_t> p;
    if (messages_telcordia(c.norme) && c.trame == FormeMessage::sdmf) {
        if (c.attente) {
            const std::uint8_t v = c.indicateur_actif ? faits::sdmf_indicateur_actif : faits::sdmf_indicateur_inactif;
            p.assign(3, v);
        } else {
            p.insert(p.end(), c.date->begin(), c.date->end());
            if (c.numero)
                p.insert(p.end(), c.numero->begin(), c.numero->end());
            else
                p.push_back(static_cast<std::uint8_t>(*c.absence_numero));
        }
    } else if (c.norme == NormeEmission::ntt) {
        if (c.numero) ajouter(p, faits::p_ntt_numero_appelant, *c.numero);
        if (c.absence_numero) ajouter(p, faits::p_ntt_absence, std::string(1, *c.absence_numero));
        if (c.numero_appele) ajouter(p, faits::p_ntt_numero_compose, *c.numero_appele);
    } else {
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
    p.insert(p.end(), c.params_bruts.begin(), c.params_bruts.end());
    return p;
}

std::uint8_t type_de(const ChampsMessage& c) {
    if (c.type_message) return static_cast<std::uint8_t>(*c.type_message);
    if (messages_telcordia(c.norme) && c.trame == FormeMessage::sdmf)
        return c.attente ? faits::type_sdmf_attente : faits::type_sdmf_appel;
    if (c.norme == NormeEmission::ntt) return faits::type_ntt_appel;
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
        verifier_numero("--renvoi", *c.renvoi, numero_max);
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
    const bool dtmf = c.norme == NormeEmission::dtmf;
    const bool sdmf = messages_telcordia(c.norme) && c.trame == FormeMessage::sdmf;

    if (c.date) verifier_date(*c.date);
    if (c.numero) verifier_numero("--numero", *c.numero, sdmf ? numero_max_sdmf : numero_max);
    const bool ntt = c.norme == NormeEmission::ntt;
    const bool international = dtmf && c.forme_dtmf && *c.forme_dtmf == "a-diese" && c.absence_numero == 'I';
    auto absence_connue = [](char a) { return a == faits::absence_indisponible || a == faits::absence_secret; };
    auto absence_ntt = [&](char a) {
        return absence_connue(a) || a == faits::absence_cabine || a == faits::absence_conflit;
    };
    if (c.absence_numero && !(ntt ? absence_ntt(*c.absence_numero) : absence_connue(*c.absence_numero)) &&
        !international)
        refuser("--absence-numero", ntt ? t::absence_valeurs_ntt : t::absence_valeurs);
    if (c.absence_nom && !absence_connue(*c.absence_nom)) refuser("--absence-nom", t::absence_valeurs);
    if (c.numero && c.absence_numero) refuser("--absence-numero", t::absence_et_numero);
    if (c.nom && c.absence_nom) refuser("--absence-nom", t::absence_et_nom);
    if (c.nom) {
        for (unsigned char ch : *c.nom)
            if (ch < 0x20 || ch > 0x7E) refuser("--nom", t::nom_caracteres);
        const int max = c.norme == NormeEmission::bellcore ? nom_max_bellcore : nom_max_etsi;
        if (c.nom->empty()) refuser("--nom", t::nom_vide);
        if (static_cast<int>(c.nom->size()) > max)
            refuser("--nom", t::nom_trop_long + std::to_string(max) + t::caracteres_au_plus);
    }

    if (c.numero_appele) {
        if (!ntt && c.norme != NormeEmission::aclip) refuser("--numero-appele", t::ntt_aclip_seulement);
        if (sdmf) refuser("--numero-appele", t::pas_en_sdmf);
        verifier_numero("--numero-appele", *c.numero_appele, numero_max);
    }
    if (ntt) {
        if (c.date) refuser("--date", t::pas_en_ntt);
        if (c.nom) refuser("--nom", t::pas_en_ntt);
        if (c.absence_nom) refuser("--absence-nom", t::pas_en_ntt);
        if (c.attente) refuser("--message", t::pas_en_ntt);
        if (c.type_appel) refuser("--type-appel", t::pas_en_ntt);
        if (c.nombre_messages) refuser("--nb-messages", t::pas_en_ntt);
        if (c.forme_dtmf) refuser("--variante", t::dtmf_seulement);
        if (c.renvoi) refuser("--renvoi", t::dtmf_seulement);
        if (doubler_dle(parametres(c)).size() > parametres_max_ntt) refuser("--param", t::message_trop_long_ntt);
        return;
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
    const bool etsi = c.norme == NormeEmission::etsi || c.norme == NormeEmission::bt;
    if (c.type_appel && !etsi) refuser("--type-appel", t::etsi_seulement);
    if (c.nombre_messages && !etsi) refuser("--nb-messages", t::etsi_seulement);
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
    if (c.norme == NormeEmission::ntt) return paquet_ntt(c);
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
