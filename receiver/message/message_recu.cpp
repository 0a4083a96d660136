#include "recepteur/message/message_recu.h"

#include "recepteur/textes/textes_recepteur.h"

#include "faits/formes_dtmf.h"
#include "faits/parametres.h"
#include "faits/trame_ntt.h"
#include "faits/types_message.h"

#include <cstdio>

namespace recepteur::inline message {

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
    if (v.size() == 1 && v[0] == faits::absence_indisponible) return std::string("O : ") + t::indisponible;
    if (v.size() == 1 && v[0] == faits::absence_secret) return std::string("P : ") + t::secret;
    return texte(v) + " : " + t::valeur_inconnue;
}

// NTT adds a public telephone and a service conflict.
std::string absence_ntt(const Octets& v) {
    if (v.size() == 1 && v[0] == faits::absence_cabine) return std::string("C : ") + t::cabine_publique;
    if (v.size() == 1 && v[0] == faits::absence_conflit) return std::string("S : ") + t::conflit_service;
    if (v.size() == 1 && (v[0] == faits::absence_indisponible || v[0] == faits::absence_secret)) return absence(v);
    return texte(v) + " : " + t::valeur_inconnue;
}

std::string inconnue(const Octets& v) { return en_hex(v) + " : " + t::valeur_inconnue; }

std::string indicateur(const Octets& v) {
    if (v.size() == 1 && v[0] == faits::indicateur_actif) return std::string("FF : ") + t::actif;
    if (v.size() == 1 && v[0] == faits::indicateur_inactif) return std::string("00 : ") + t::inactif;
    return inconnue(v);
}

std::string type_appel(const Octets& v) {
    if (v.size() == 1) {
        switch (v[0]) {
        case faits::appel_vocal: return std::string("01 : ") + t::appel_vocal;
        case faits::appel_rappel_libre: return std::string("02 : ") + t::rappel_libre;
        case faits::appel_messagerie: return std::string("81 : ") + t::appel_message;
        }
    }
    return inconnue(v);
}

std::string qualificatif(const Octets& v) {
    if (v.size() == 1 && v[0] == faits::qualificatif_longue_distance) return std::string("L : ") + t::longue_distance;
    return texte(v) + " : " + t::valeur_inconnue;
}

std::string nombre(const Octets& v) {
    if (v.size() == 1) return std::to_string(v[0]);
    return inconnue(v);
}

// How each parameter code is named and read: one row a code.
using LectureValeur = std::string (*)(const Octets&);
struct LectureParametre {
    std::uint8_t code;
    Nature nature;
    const char* libelle;
    LectureValeur lire;
};

std::string hex(const Octets& v) { return en_hex(v); }

// The MDMF codes of ETSI, Telcordia and BT. Telcordia gives 0x03 another name than ETSI (see parametre()).
constexpr LectureParametre lectures_mdmf[] = {
    {faits::p_date_heure, Nature::date_heure, t::p_date_heure, date_heure},
    {faits::p_numero_appelant, Nature::numero_appelant, t::p_numero_appelant, texte},
    {faits::p_numero_appele, Nature::numero_appele, t::p_numero_appele, texte},
    {faits::p_absence_numero, Nature::absence_numero, t::p_absence_numero, absence},
    {faits::p_raison_renvoi, Nature::raison_renvoi, t::p_raison_renvoi, hex},
    {faits::p_qualificatif, Nature::qualificatif, t::p_qualificatif, qualificatif},
    {faits::p_nom_appelant, Nature::nom_appelant, t::p_nom_appelant, texte},
    {faits::p_absence_nom, Nature::absence_nom, t::p_absence_nom, absence},
    {faits::p_indicateur_message, Nature::indicateur_message, t::p_indicateur_message, indicateur},
    {faits::p_identifiant_message, Nature::identifiant_message, t::p_identifiant_message, hex},
    {faits::p_type_appel, Nature::type_appel, t::p_type_appel, type_appel},
    {faits::p_nombre_messages, Nature::nombre_messages, t::p_nombre_messages, nombre},
    {faits::p_numero_renvoi, Nature::numero_renvoi, t::p_numero_renvoi, texte},
    // ETSI's and BT's others.
    {faits::p_numero_complementaire, Nature::numero_complementaire, t::p_numero_complementaire, texte},
    {faits::p_type_renvoi, Nature::type_renvoi, t::p_type_renvoi, hex},
    {faits::p_type_appelant, Nature::type_appelant, t::p_type_appelant, hex},
    {faits::p_taxe, Nature::taxe, t::p_taxe, hex},
    {faits::p_taxe_supplementaire, Nature::taxe_supplementaire, t::p_taxe_supplementaire, hex},
    {faits::p_duree_appel, Nature::duree_appel, t::p_duree_appel, hex},
    {faits::p_affichage, Nature::affichage, t::p_affichage, texte},
    {faits::p_service, Nature::service, t::p_service, hex},
};

// NTT's own set.
constexpr LectureParametre lectures_ntt[] = {
    {faits::p_ntt_numero_appelant, Nature::numero_appelant, t::p_numero_appelant, texte},
    {faits::p_ntt_numero_compose, Nature::numero_compose, t::p_numero_compose, texte},
    {faits::p_ntt_description_appelant, Nature::description_appelant, t::p_description_appelant, hex},
    {faits::p_ntt_description_compose, Nature::description_compose, t::p_description_compose, hex},
    {faits::p_ntt_absence, Nature::absence_numero, t::p_absence_numero, absence_ntt},
};

// A code no row names keeps its bytes in hex.
template <std::size_t N>
Champ lire_par_table(const LectureParametre (&table)[N], std::uint8_t type, Octets v) {
    Champ c{type, Nature::inconnu, t::p_inconnu, {}, std::move(v), {}};
    for (const auto& l : table)
        if (l.code == type) {
            c.nature = l.nature;
            c.libelle = l.libelle;
            c.valeur = l.lire(c.octets);
            return c;
        }
    c.valeur = en_hex(c.octets);
    return c;
}

// One MDMF parameter, read by its type.
Champ parametre(std::uint8_t type, Octets v, Modulation norme) {
    Champ c = lire_par_table(lectures_mdmf, type, std::move(v));
    if (type == faits::p_numero_appele && norme == Modulation::bell202) c.libelle = t::p_numero_annuaire;
    return c;
}

// One parameter of NTT's own set.
Champ parametre_ntt(std::uint8_t type, Octets v, Modulation) {
    return lire_par_table(lectures_ntt, type, std::move(v));
}

using LecteurParametre = Champ (*)(std::uint8_t, Octets, Modulation);

// Where each byte of a message's parameters begins in the burst's bytes, and one more entry for the end of the
// last: a byte read from two (NTT's doubled DLE) spans both.
using Origines = std::vector<std::size_t>;

// The burst's bytes that parameter bytes [debut, fin) came from.
Place place_de(const Origines& origine, std::size_t debut, std::size_t fin) {
    return {origine[debut], origine[fin] - origine[debut]};
}

// `n` parameter bytes as they stand in the burst from its byte `premier`.
Origines a_la_suite(std::size_t premier, std::size_t n) {
    Origines o(n + 1);
    for (std::size_t k = 0; k <= n; ++k) o[k] = premier + k;
    return o;
}

// The parameters of an FSK message follow its type and length bytes.
constexpr std::size_t debut_corps = 2;

void mdmf(MessageRecu& m, const Octets& corps, const Origines& origine, Modulation norme,
          LecteurParametre lire = parametre) {
    std::size_t k = 0;
    while (k < corps.size()) {
        std::uint8_t type = corps[k];
        if (k + 1 >= corps.size()) {
            m.champs.push_back(
                {type, Nature::tronque, t::p_tronque, en_hex({type}), {}, place_de(origine, k, corps.size())});
            return;
        }
        std::size_t n = corps[k + 1];
        if (k + 2 + n > corps.size()) {
            Octets reste(corps.begin() + static_cast<std::ptrdiff_t>(k + 2), corps.end());
            m.champs.push_back(
                {type, Nature::tronque, t::p_tronque, en_hex(reste), reste, place_de(origine, k, corps.size())});
            return;
        }
        Octets v(corps.begin() + static_cast<std::ptrdiff_t>(k + 2),
                 corps.begin() + static_cast<std::ptrdiff_t>(k + 2 + n));
        m.champs.push_back(lire(type, std::move(v), norme));
        m.champs.back().place = place_de(origine, k, k + 2 + n);
        k += 2 + n;
    }
}

// NTT's packet: parity bits dropped, the CRC left out, the parameters between "type length" and DLE ETX with
// each doubled DLE read once.
void paquet_ntt(MessageRecu& m, const Octets& o) {
    namespace f = faits;
    Octets c;
    for (std::size_t i = 0; i + 2 < o.size(); ++i) c.push_back(o[i] & 0x7F);
    if (c.size() < std::size_t(f::ntt_avant_parametres)) {
        m.libelle = t::type_inconnu;
        if (!o.empty()) m.champs.push_back({-1, Nature::reste, t::p_reste, en_hex(o), o, {0, o.size()}});
        return;
    }
    m.type = c[5];
    m.libelle = c[5] == f::type_ntt_appel ? t::type_ntt_appel : t::type_inconnu;
    std::size_t debut = std::size_t(f::ntt_avant_parametres) + (c[6] == f::ntt_dle ? 1 : 0);
    std::size_t fin = c.size();
    if (fin >= debut + 2 && c[fin - 2] == f::ntt_dle && c[fin - 1] == f::ntt_etx) fin -= 2;
    Octets corps;
    Origines origine;
    for (std::size_t i = debut; i < fin; ++i) {
        corps.push_back(c[i]);
        origine.push_back(i);
        if (c[i] == f::ntt_dle && i + 1 < fin && c[i + 1] == f::ntt_dle) ++i;
    }
    origine.push_back(fin);
    mdmf(m, corps, origine, Modulation::v23, parametre_ntt);
}

// Whether the bytes are a whole list of parameters (type, length, value ...).
bool parametres_entiers(const Octets& corps) {
    std::size_t k = 0;
    while (k + 2 <= corps.size()) k += 2 + corps[k + 1];
    return !corps.empty() && k == corps.size();
}

// SDMF caller ID: eight date-time digits, then the number or one reason-for-absence letter.
void sdmf_appel(MessageRecu& m, const Octets& corps) {
    Octets dh(corps.begin(), corps.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(8, corps.size())));
    m.champs.push_back({-1, Nature::date_heure, t::p_date_heure, date_heure(dh), dh, {debut_corps, dh.size()}});
    if (corps.size() <= 8) return;
    Octets reste(corps.begin() + 8, corps.end());
    const Place place{debut_corps + 8, reste.size()};
    if (reste.size() == 1 && (reste[0] == faits::absence_indisponible || reste[0] == faits::absence_secret))
        m.champs.push_back({-1, Nature::absence_numero, t::p_absence_numero, absence(reste), reste, place});
    else
        m.champs.push_back({-1, Nature::numero_appelant, t::p_numero_appelant, texte(reste), reste, place});
}

// SDMF message waiting: three times 0x42 for on, three times 0x6F for off.
void sdmf_attente(MessageRecu& m, const Octets& corps) {
    std::string v = inconnue(corps);
    if (corps == Octets(3, faits::sdmf_indicateur_actif)) v = std::string("42 42 42 : ") + t::actif;
    if (corps == Octets(3, faits::sdmf_indicateur_inactif)) v = std::string("6F 6F 6F : ") + t::inactif;
    m.champs.push_back(
        {-1, Nature::indicateur_message, t::p_indicateur_message, v, corps, {debut_corps, corps.size()}});
}

// DTMF: 'A' the calling number; 'D' the diverting number when 'C' ends the burst, else ('#') a reason for
// absence, as a code; 'B' a reason for absence; digits ended by '#' with no start digit, the calling number.
// One burst may chain several such fields ("A...D...C").
// `place`: the start digit and the digits in the whole digit string.
void champ_dtmf(MessageRecu& m, char d, char f, const std::string& c, Place place) {
    Octets brut(c.begin(), c.end());
    if (d == 'D' && f == '#') {
        std::string v = c == "1"   ? t::secret
                        : c == "2" ? t::appel_international
                        : c == "3" ? t::indisponible
                                   : t::valeur_inconnue;
        m.champs.push_back({-1, Nature::absence_numero, t::p_absence_numero, c + " : " + v, brut, place});
    } else if (d == 'B') {
        // "00" the number is not available, "10" its presentation is restricted.
        std::string v = c == "00" ? t::indisponible : c == "10" ? t::secret : t::valeur_inconnue;
        m.champs.push_back({-1, Nature::absence_numero, t::p_absence_numero, c + " : " + v, brut, place});
    } else if (d == 'D') {
        m.champs.push_back({-1, Nature::numero_renvoi, t::p_numero_renvoi, c, brut, place});
    } else if (d == 'A' || (!d && f == '#')) {
        m.champs.push_back({-1, Nature::numero_appelant, t::p_numero_appelant, c, brut, place});
    } else {
        m.champs.push_back({-1, Nature::chiffres, t::p_chiffres_dtmf, c, brut, place});
    }
}

// The fields one after the other: each start digit opens one.
void champs_dtmf(MessageRecu& m, const Salve& s) {
    char d = s.chiffre_debut;
    std::string c;
    std::size_t debut = 0, k = d ? 1 : 0;  // where the field and the next digit stand in the digit string
    for (char x : s.chiffres) {
        if (d && (x == 'A' || x == 'B' || x == 'D')) {
            champ_dtmf(m, d, s.chiffre_fin, c, {debut, k - debut});
            d = x;
            debut = k;
            c.clear();
        } else {
            c += x;
        }
        ++k;
    }
    champ_dtmf(m, d, s.chiffre_fin, c, {debut, k - debut});
}

void dtmf(MessageRecu& m, const Salve& s) {
    std::string tout = (s.chiffre_debut ? std::string(1, s.chiffre_debut) : "") + s.chiffres;
    if (s.chiffre_fin) tout += s.chiffre_fin;
    // A failed burst may hold stray digits around what it shows: its form is not known.
    const auto formes = s.controle_ok ? formes_dtmf::formes_de(tout) : std::vector<const formes_dtmf::Forme*>{};
    // D<number>C alone: a diverting number in one form, the caller's in the other.
    if (formes.size() > 1 && s.chiffre_debut == 'D') {
        const Place place{0, 1 + s.chiffres.size()};
        Octets brut(s.chiffres.begin(), s.chiffres.end());
        m.champs.push_back({-1, Nature::renvoi_ou_appelant, t::p_renvoi_ou_appelant, s.chiffres, brut, place});
    } else {
        champs_dtmf(m, s);
    }
    // The form of the whole string, with the regions that use it.
    std::string noms;
    for (const auto* f : formes) noms += (noms.empty() ? "" : t::ou) + std::string(f->cle) + " (" + f->regions + ")";
    if (!noms.empty()) m.champs.push_back({-1, Nature::forme_dtmf, t::p_forme_dtmf, noms, {}, {0, tout.size()}});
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

Verdict verdict_salve(const Salve& s) {
    switch (s.norme) {
    case Modulation::dtmf: return s.controle_ok ? Verdict::correct : Verdict::echec;
    case Modulation::tdd: return s.controle_ok ? Verdict::sans_controle : Verdict::echec;
    case Modulation::v23:
    case Modulation::bell202: break;
    }
    if (s.controle_ok) return Verdict::correct;
    return s.controle_juste ? Verdict::douteux : Verdict::echec;
}

const char* code_verdict(Verdict v) {
    switch (v) {
    case Verdict::correct: return "correct";
    case Verdict::douteux: return "douteux";
    case Verdict::echec: return "echec";
    case Verdict::sans_controle: return "sans_controle";
    }
    return "";
}

std::string texte_verdict(const Salve& s) {
    switch (verdict_salve(s)) {
    case Verdict::correct: return t::controle_ok;
    case Verdict::douteux: return t::douteux;
    case Verdict::echec: return t::controle_echec;
    case Verdict::sans_controle: break;
    }
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", 100 * s.confiance);  // as the text form rounds it
    return std::string(t::sans_controle) + " (" + t::confiance + b + " %)";
}

const char* nom_norme(const Salve& s) {
    return s.sens_longueur == SensLongueur::ntt ? t::norme_v23_ntt : nom_norme(s.norme);
}

const char* nom_norme(Modulation n) {
    switch (n) {
    case Modulation::v23: return t::norme_v23;
    case Modulation::bell202: return t::norme_bell202;
    case Modulation::dtmf: return t::norme_dtmf;
    case Modulation::tdd: return t::norme_tdd;
    }
    return t::norme_v23;
}

MessageRecu interpreter(const Salve& s) {
    MessageRecu m;
    if (s.norme == Modulation::dtmf) {
        m.libelle = t::norme_dtmf;
        dtmf(m, s);
        return m;
    }
    if (s.norme == Modulation::tdd) {
        m.libelle = t::type_tdd;
        m.champs.push_back(
            {-1, Nature::texte, t::p_texte, s.texte, Octets(s.texte.begin(), s.texte.end()), {0, s.octets.size()}});
        return m;
    }
    const Octets& o = s.octets;
    if (o.empty()) {
        m.libelle = t::type_inconnu;
        return m;
    }
    if (s.sens_longueur == SensLongueur::ntt) {
        paquet_ntt(m, o);
        return m;
    }
    m.type = o[0];
    // The parameters lie between the length byte and the check byte, whichever way the length was meant.
    Octets corps;
    if (o.size() > 3) corps.assign(o.begin() + debut_corps, o.end() - 1);
    // A type of no service known here: its parameters when they make a whole list, else its bytes.
    bool service = true;
    switch (o[0]) {
    case faits::type_etablissement: m.libelle = t::type_etablissement; break;
    case faits::type_attente: m.libelle = t::type_message_attente; break;
    case faits::type_taxation: m.libelle = t::type_taxation; break;
    case faits::type_sms: m.libelle = t::type_sms; break;
    case faits::type_sdmf_appel: m.libelle = t::type_sdmf_appel; break;
    case faits::type_sdmf_attente: m.libelle = t::type_sdmf_attente; break;
    default:
        m.libelle = t::type_inconnu;
        service = false;
        break;
    }
    if (o[0] == faits::type_sdmf_appel)
        sdmf_appel(m, corps);
    else if (o[0] == faits::type_sdmf_attente)
        sdmf_attente(m, corps);
    else if (service || parametres_entiers(corps))
        mdmf(m, corps, a_la_suite(debut_corps, corps.size()), s.norme);
    else if (!corps.empty())
        m.champs.push_back({-1, Nature::reste, t::p_reste, en_hex(corps), corps, {debut_corps, corps.size()}});
    return m;
}

}  // namespace recepteur::inline message
