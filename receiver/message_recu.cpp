#include "message_recu.h"

#include "textes_recepteur.h"

#include "standards/formes_dtmf.h"

#include <cstdio>

namespace recepteur {

namespace {

namespace t = textes;

using Octets = std::vector<std::uint8_t>;

// Printable ASCII as it stands, any other byte as \xNN.
std::string texte(const Octets& v) {
    std::string s;
    for (auto o : v) {
        if (o >= 0x20 && o < 0x7F)
            s += static_cast<char>(o);
        else
            s += "\\x" + hex_octet(o);
    }
    return s;
}

bool chiffres_seuls(const Octets& v) {
    for (auto o : v)
        if (o < '0' || o > '9') return false;
    return true;
}

// MMJJhhmm as "JJ/MM hh:mm"; anything else as text.
std::string date_heure(const Octets& v) {
    if (v.size() != 8 || !chiffres_seuls(v)) return texte(v);
    auto d = [&](int k) { return std::string{static_cast<char>(v[k]), static_cast<char>(v[k + 1])}; };
    return d(2) + "/" + d(0) + " " + d(4) + ":" + d(6);
}

std::string absence(const Octets& v) {
    if (v.size() == 1 && v[0] == 'O') return std::string("O : ") + t::indisponible;
    if (v.size() == 1 && v[0] == 'P') return std::string("P : ") + t::secret;
    return texte(v) + " : " + t::valeur_inconnue;
}

std::string inconnue(const Octets& v) { return en_hex(v) + " : " + t::valeur_inconnue; }

std::string indicateur(const Octets& v) {
    if (v.size() == 1 && v[0] == 0xFF) return std::string("FF : ") + t::actif;
    if (v.size() == 1 && v[0] == 0x00) return std::string("00 : ") + t::inactif;
    return inconnue(v);
}

std::string type_appel(const Octets& v) {
    if (v.size() == 1) {
        switch (v[0]) {
        case 0x01: return std::string("01 : ") + t::appel_vocal;
        case 0x02: return std::string("02 : ") + t::rappel_libre;
        case 0x81: return std::string("81 : ") + t::appel_message;
        }
    }
    return inconnue(v);
}

std::string qualificatif(const Octets& v) {
    if (v.size() == 1 && v[0] == 'L') return std::string("L : ") + t::longue_distance;
    return texte(v) + " : " + t::valeur_inconnue;
}

std::string nombre(const Octets& v) {
    if (v.size() == 1) return std::to_string(v[0]);
    return inconnue(v);
}

// One MDMF parameter, read by its type. Telcordia gives 0x03 another meaning than ETSI.
Champ parametre(std::uint8_t type, Octets v, Norme norme) {
    Champ c{type, t::p_inconnu, {}, std::move(v)};
    const Octets& o = c.octets;
    switch (type) {
    case 0x01: c.libelle = t::p_date_heure; c.valeur = date_heure(o); break;
    case 0x02: c.libelle = t::p_numero_appelant; c.valeur = texte(o); break;
    case 0x03:
        c.libelle = norme == Norme::bell202 ? t::p_numero_annuaire : t::p_numero_appele;
        c.valeur = texte(o);
        break;
    case 0x04: c.libelle = t::p_absence_numero; c.valeur = absence(o); break;
    case 0x05:
        c.libelle = t::p_raison_renvoi;
        c.valeur = en_hex(o);
        break;
    case 0x06: c.libelle = t::p_qualificatif; c.valeur = qualificatif(o); break;
    case 0x07: c.libelle = t::p_nom_appelant; c.valeur = texte(o); break;
    case 0x08: c.libelle = t::p_absence_nom; c.valeur = absence(o); break;
    case 0x0B: c.libelle = t::p_indicateur_message; c.valeur = indicateur(o); break;
    case 0x0D: c.libelle = t::p_identifiant_message; c.valeur = en_hex(o); break;
    case 0x11: c.libelle = t::p_type_appel; c.valeur = type_appel(o); break;
    case 0x13: c.libelle = t::p_nombre_messages; c.valeur = nombre(o); break;
    case 0x1A: c.libelle = t::p_numero_renvoi; c.valeur = texte(o); break;
    default: c.valeur = en_hex(o); break;
    }
    return c;
}

void mdmf(MessageRecu& m, const Octets& corps, Norme norme) {
    std::size_t k = 0;
    while (k < corps.size()) {
        std::uint8_t type = corps[k];
        if (k + 1 >= corps.size()) {
            m.champs.push_back({type, t::p_tronque, en_hex({type}), {}});
            return;
        }
        std::size_t n = corps[k + 1];
        if (k + 2 + n > corps.size()) {
            Octets reste(corps.begin() + static_cast<std::ptrdiff_t>(k + 2), corps.end());
            m.champs.push_back({type, t::p_tronque, en_hex(reste), reste});
            return;
        }
        Octets v(corps.begin() + static_cast<std::ptrdiff_t>(k + 2),
                 corps.begin() + static_cast<std::ptrdiff_t>(k + 2 + n));
        m.champs.push_back(parametre(type, std::move(v), norme));
        k += 2 + n;
    }
}

// SDMF caller ID: eight date-time digits, then the number or one reason-for-absence letter.
void sdmf_appel(MessageRecu& m, const Octets& corps) {
    Octets dh(corps.begin(), corps.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(8, corps.size())));
    m.champs.push_back({-1, t::p_date_heure, date_heure(dh), dh});
    if (corps.size() <= 8) return;
    Octets reste(corps.begin() + 8, corps.end());
    if (reste.size() == 1 && (reste[0] == 'O' || reste[0] == 'P'))
        m.champs.push_back({-1, t::p_absence_numero, absence(reste), reste});
    else
        m.champs.push_back({-1, t::p_numero_appelant, texte(reste), reste});
}

// SDMF message waiting: three times 0x42 for on, three times 0x6F for off.
void sdmf_attente(MessageRecu& m, const Octets& corps) {
    std::string v = inconnue(corps);
    if (corps == Octets{0x42, 0x42, 0x42}) v = std::string("42 42 42 : ") + t::actif;
    if (corps == Octets{0x6F, 0x6F, 0x6F}) v = std::string("6F 6F 6F : ") + t::inactif;
    m.champs.push_back({-1, t::p_indicateur_message, v, corps});
}

// DTMF: 'A' the calling number; 'D' the diverting number when 'C' ends the burst, else ('#') a reason for
// absence, as a code; 'B' a reason for absence; digits ended by '#' with no start digit, the calling number.
// One burst may chain several such fields ("A...D...C").
void champ_dtmf(MessageRecu& m, char d, char f, const std::string& c) {
    Octets brut(c.begin(), c.end());
    if (d == 'D' && f == '#') {
        std::string v = c == "1" ? t::secret : c == "2" ? t::appel_international : c == "3" ? t::indisponible : t::valeur_inconnue;
        m.champs.push_back({-1, t::p_absence_numero, c + " : " + v, brut});
    } else if (d == 'B') {
        // "00" the number is not available, "10" its presentation is restricted.
        std::string v = c == "00" ? t::indisponible : c == "10" ? t::secret : t::valeur_inconnue;
        m.champs.push_back({-1, t::p_absence_numero, c + " : " + v, brut});
    } else if (d == 'D') {
        m.champs.push_back({-1, t::p_numero_renvoi, c, brut});
    } else if (d == 'A' || (!d && f == '#')) {
        m.champs.push_back({-1, t::p_numero_appelant, c, brut});
    } else {
        m.champs.push_back({-1, t::p_chiffres_dtmf, c, brut});
    }
}

// The fields one after the other: each start digit opens one.
void champs_dtmf(MessageRecu& m, const Salve& s) {
    char d = s.chiffre_debut;
    std::string c;
    for (char x : s.chiffres) {
        if (d && (x == 'A' || x == 'B' || x == 'D')) {
            champ_dtmf(m, d, s.chiffre_fin, c);
            d = x;
            c.clear();
        } else {
            c += x;
        }
    }
    champ_dtmf(m, d, s.chiffre_fin, c);
}

void dtmf(MessageRecu& m, const Salve& s) {
    std::string tout = (s.chiffre_debut ? std::string(1, s.chiffre_debut) : "") + s.chiffres;
    if (s.chiffre_fin) tout += s.chiffre_fin;
    // A failed burst may hold stray digits around what it shows: its form is not known.
    const auto formes = s.controle_ok ? formes_dtmf::formes_de(tout) : std::vector<const formes_dtmf::Forme*>{};
    // D<number>C alone: a diverting number in one form, the caller's in the other.
    if (formes.size() > 1 && s.chiffre_debut == 'D') {
        m.champs.push_back({-1, t::p_renvoi_ou_appelant, s.chiffres, Octets(s.chiffres.begin(), s.chiffres.end())});
    } else {
        champs_dtmf(m, s);
    }
    // The form of the whole string, with the regions that use it.
    std::string noms;
    for (const auto* f : formes) noms += (noms.empty() ? "" : t::ou) + std::string(f->cle) + " (" + f->regions + ")";
    if (!noms.empty()) m.champs.push_back({-1, t::p_forme_dtmf, noms, {}});
}

}  // namespace

std::string hex_octet(std::uint8_t o) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", o);
    return b;
}

std::string en_hex(const std::vector<std::uint8_t>& octets) {
    std::string s;
    for (std::size_t k = 0; k < octets.size(); ++k) {
        if (k) s += ' ';
        s += hex_octet(octets[k]);
    }
    return s;
}

const char* nom_norme(Norme n) {
    switch (n) {
    case Norme::v23: return t::norme_v23;
    case Norme::bell202: return t::norme_bell202;
    case Norme::dtmf: return t::norme_dtmf;
    case Norme::tdd: return t::norme_tdd;
    }
    return t::norme_v23;
}

MessageRecu interpreter(const Salve& s) {
    MessageRecu m;
    if (s.norme == Norme::dtmf) {
        m.libelle = t::norme_dtmf;
        dtmf(m, s);
        return m;
    }
    if (s.norme == Norme::tdd) {
        m.libelle = t::type_tdd;
        m.champs.push_back({-1, t::p_texte, s.texte, std::vector<std::uint8_t>(s.texte.begin(), s.texte.end())});
        return m;
    }
    const Octets& o = s.octets;
    if (o.empty()) {
        m.libelle = t::type_inconnu;
        return m;
    }
    m.type = o[0];
    // The parameters lie between the length byte and the check byte, whichever way the length was meant.
    Octets corps;
    if (o.size() > 3) corps.assign(o.begin() + 2, o.end() - 1);
    switch (o[0]) {
    case 0x80: m.libelle = t::type_etablissement; mdmf(m, corps, s.norme); break;
    case 0x82: m.libelle = t::type_message_attente; mdmf(m, corps, s.norme); break;
    case 0x86: m.libelle = t::type_taxation; mdmf(m, corps, s.norme); break;
    case 0x89: m.libelle = t::type_sms; mdmf(m, corps, s.norme); break;
    case 0x04: m.libelle = t::type_sdmf_appel; sdmf_appel(m, corps); break;
    case 0x06: m.libelle = t::type_sdmf_attente; sdmf_attente(m, corps); break;
    default:
        m.libelle = t::type_inconnu;
        if (!corps.empty()) m.champs.push_back({-1, t::p_reste, en_hex(corps), corps});
        break;
    }
    return m;
}

}  // namespace recepteur
