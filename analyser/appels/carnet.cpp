#include "carnet.h"

#include "nettoyage.h"
#include "textes_appels.h"

#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace appels {

namespace {

namespace t = textes;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

std::string minuscules(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string majuscules(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string_view sans_blancs(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::optional<PhoneNumber> lire_numero(std::string_view numero, const std::string& pays) {
    const std::string n(sans_blancs(numero));
    bool chiffre = false;
    for (char c : n) chiffre = chiffre || (c >= '0' && c <= '9');
    if (!chiffre) return std::nullopt;
    PhoneNumber p;
    if (PhoneNumberUtil::GetInstance()->Parse(n, pays, &p) != PhoneNumberUtil::NO_PARSING_ERROR) return std::nullopt;
    return p;
}

// ---- vCard ------------------------------------------------------------------------------------------------

// RFC 6350 3.2 (and RFC 2425 5.8.1): a line break followed by a blank continues the line.
std::vector<std::string> lignes_depliees(std::string_view contenu) {
    std::vector<std::string> lignes;
    std::size_t p = 0;
    while (p < contenu.size()) {
        std::size_t fin = contenu.find('\n', p);
        if (fin == std::string_view::npos) fin = contenu.size();
        std::string_view l = contenu.substr(p, fin - p);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        p = fin + 1;
        if (!l.empty() && (l[0] == ' ' || l[0] == '\t') && !lignes.empty())
            lignes.back().append(l.substr(1));
        else
            lignes.emplace_back(l);
        // vCard 2.1 quoted-printable: a value ending in '=' goes on at the next line (a soft break).
        while (!lignes.back().empty() && lignes.back().back() == '=' &&
               minuscules(lignes.back().substr(0, lignes.back().find(':'))).find("quoted-printable") !=
                   std::string::npos &&
               p < contenu.size()) {
            lignes.back().pop_back();
            fin = contenu.find('\n', p);
            if (fin == std::string_view::npos) fin = contenu.size();
            std::string_view suite = contenu.substr(p, fin - p);
            if (!suite.empty() && suite.back() == '\r') suite.remove_suffix(1);
            lignes.back().append(suite);
            p = fin + 1;
        }
    }
    return lignes;
}

struct Propriete {
    std::string nom;                      // upper case, without its group
    std::vector<std::string> parametres;  // lower case: "type=cell", "cell", "encoding=quoted-printable"...
    std::string valeur;
};

std::optional<Propriete> lire_propriete(const std::string& ligne) {
    // The value starts at the first ':' outside a quoted parameter value.
    bool guillemets = false;
    std::size_t deux_points = std::string::npos;
    for (std::size_t k = 0; k < ligne.size(); ++k) {
        if (ligne[k] == '"') guillemets = !guillemets;
        if (ligne[k] == ':' && !guillemets) {
            deux_points = k;
            break;
        }
    }
    if (deux_points == std::string::npos) return std::nullopt;
    Propriete p;
    p.valeur = ligne.substr(deux_points + 1);
    std::vector<std::string> morceaux;
    std::string courant;
    guillemets = false;
    for (std::size_t k = 0; k < deux_points; ++k) {
        const char c = ligne[k];
        if (c == '"') {
            guillemets = !guillemets;
        } else if (c == ';' && !guillemets) {
            morceaux.push_back(courant);
            courant.clear();
        } else {
            courant += c;
        }
    }
    morceaux.push_back(courant);
    p.nom = majuscules(morceaux[0]);
    if (auto point = p.nom.rfind('.'); point != std::string::npos) p.nom = p.nom.substr(point + 1);  // item1.TEL
    for (std::size_t k = 1; k < morceaux.size(); ++k) p.parametres.push_back(minuscules(morceaux[k]));
    return p;
}

bool a_parametre(const Propriete& p, std::string_view mot) {
    for (const auto& q : p.parametres) {
        std::string_view v = q;
        if (auto egal = v.find('='); egal != std::string_view::npos) v = v.substr(egal + 1);
        // "type=cell,voice" and the bare 2.1 form "cell".
        std::size_t debut = 0;
        while (debut <= v.size()) {
            std::size_t fin = v.find(',', debut);
            if (fin == std::string_view::npos) fin = v.size();
            if (v.substr(debut, fin - debut) == mot) return true;
            debut = fin + 1;
        }
    }
    return false;
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// RFC 2045 6.7.
std::string quoted_printable(const std::string& v) {
    std::string s;
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (v[k] == '=' && k + 2 < v.size() && hex(v[k + 1]) >= 0 && hex(v[k + 2]) >= 0) {
            s += static_cast<char>(hex(v[k + 1]) * 16 + hex(v[k + 2]));
            k += 2;
        } else {
            s += v[k];
        }
    }
    return s;
}

// ISO 8859-1 to UTF-8, for 2.1 values that say CHARSET=ISO-8859-1.
std::string latin1(const std::string& v) {
    std::string s;
    for (unsigned char c : v) {
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

// The components of a structured value (RFC 6350 3.4): split at unescaped ';', then \n \, \; \\ undone.
std::vector<std::string> composantes(const std::string& v) {
    std::vector<std::string> c(1);
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (v[k] == '\\' && k + 1 < v.size()) {
            const char s = v[++k];
            c.back() += (s == 'n' || s == 'N') ? ' ' : s;
        } else if (v[k] == ';') {
            c.emplace_back();
        } else {
            c.back() += v[k];
        }
    }
    return c;
}

std::string valeur_texte(const Propriete& p) {
    std::string v = p.valeur;
    if (a_parametre(p, "quoted-printable")) v = quoted_printable(v);
    for (const auto& q : p.parametres)
        if (q == "charset=iso-8859-1" || q == "charset=windows-1252") v = latin1(v);
    return v;
}

std::string type_tel(const Propriete& p) {
    if (a_parametre(p, "fax")) return t::type_fax;
    if (a_parametre(p, "cell")) return t::type_mobile;
    if (a_parametre(p, "work")) return t::type_travail;
    if (a_parametre(p, "home")) return t::type_domicile;
    return "";
}

// ---- CSV --------------------------------------------------------------------------------------------------

// One record's fields (RFC 4180 quoting), the separator given.
std::vector<std::string> champs_csv(std::string_view l, char separateur) {
    std::vector<std::string> champs(1);
    bool guillemets = false;
    for (std::size_t k = 0; k < l.size(); ++k) {
        const char c = l[k];
        if (guillemets) {
            if (c == '"' && k + 1 < l.size() && l[k + 1] == '"') {
                champs.back() += '"';
                ++k;
            } else if (c == '"') {
                guillemets = false;
            } else {
                champs.back() += c;
            }
        } else if (c == '"' && champs.back().empty()) {
            guillemets = true;
        } else if (c == separateur) {
            champs.emplace_back();
        } else {
            champs.back() += c;
        }
    }
    return champs;
}

}  // namespace

std::optional<std::string> cle_numero(std::string_view numero, const std::string& pays) {
    const auto p = lire_numero(numero, pays);
    if (!p) return std::nullopt;
    std::string e164;
    PhoneNumberUtil::GetInstance()->Format(*p, PhoneNumberUtil::E164, &e164);
    return e164;
}

std::string numero_affiche(std::string_view numero, const std::string& pays) {
    const auto p = lire_numero(numero, pays);
    const auto* u = PhoneNumberUtil::GetInstance();
    if (!p || !u->IsValidNumber(*p)) return std::string(numero);
    std::string region, s;
    u->GetRegionCodeForNumber(*p, &region);
    u->Format(*p, region == pays ? PhoneNumberUtil::NATIONAL : PhoneNumberUtil::INTERNATIONAL, &s);
    return s;
}

bool pays_connu(const std::string& pays) {
    std::set<std::string> regions;
    PhoneNumberUtil::GetInstance()->GetSupportedRegions(&regions);
    return regions.count(pays) > 0;
}

std::string nom_et_type(const Contact& c) { return c.type.empty() ? c.nom : c.nom + " (" + c.type + ")"; }

Carnet::Carnet(std::string pays) : pays_(majuscules(std::move(pays))) {
    if (!pays_connu(pays_)) throw ErreurCarnet{t::pays_inconnu + visible(pays_)};
}

void Carnet::charger(const std::string& chemin) {
    std::ifstream in(chemin, std::ios::binary);
    if (!in) throw ErreurCarnet{t::carnet_illisible + visible(chemin)};
    std::ostringstream contenu;
    contenu << in.rdbuf();
    if (in.bad()) throw ErreurCarnet{t::carnet_illisible + visible(chemin)};
    charger_texte(contenu.str());
}

void Carnet::charger_texte(std::string_view contenu) {
    if (contenu.substr(0, 3) == "\xEF\xBB\xBF") contenu.remove_prefix(3);
    std::string_view debut = contenu.substr(0, 64);
    while (!debut.empty() && std::isspace(static_cast<unsigned char>(debut.front()))) debut.remove_prefix(1);
    if (majuscules(std::string(debut.substr(0, 11))) == "BEGIN:VCARD")
        lire_vcard(contenu);
    else
        lire_csv(contenu);
    if (contacts_.empty()) throw ErreurCarnet{t::carnet_vide};
}

void Carnet::ajouter(const std::string& numero, Contact c) {
    const auto cle = cle_numero(numero, pays_);
    if (!cle || c.nom.empty()) return;
    contacts_.emplace(*cle, std::move(c));  // the first card that gives a number keeps it
}

void Carnet::lire_vcard(std::string_view contenu) {
    std::string fn, n;
    std::vector<std::pair<std::string, std::string>> tels;  // number, type
    for (const auto& ligne : lignes_depliees(contenu)) {
        const auto p = lire_propriete(ligne);
        if (!p) continue;
        if (p->nom == "BEGIN") {
            fn.clear();
            n.clear();
            tels.clear();
        } else if (p->nom == "FN") {
            fn = composantes(valeur_texte(*p))[0];
        } else if (p->nom == "N") {
            // Family; Given; Additional; Prefixes; Suffixes.
            const auto c = composantes(valeur_texte(*p));
            std::string nom;
            for (std::size_t k : {std::size_t{3}, std::size_t{1}, std::size_t{2}, std::size_t{0}, std::size_t{4}}) {
                if (k >= c.size() || sans_blancs(c[k]).empty()) continue;
                if (!nom.empty()) nom += ' ';
                nom.append(sans_blancs(c[k]));
            }
            n = nom;
        } else if (p->nom == "TEL") {
            std::string v = valeur_texte(*p);
            if (minuscules(v.substr(0, 4)) == "tel:") v = v.substr(4);  // 4.0's URI form
            if (auto ext = v.find(';'); ext != std::string::npos) v.resize(ext);
            tels.emplace_back(v, type_tel(*p));
        } else if (p->nom == "END") {
            const std::string nom = visible(std::string(sans_blancs(fn.empty() ? n : fn)));
            for (const auto& [numero, type] : tels) ajouter(numero, {nom, type});
            tels.clear();
        }
    }
}

void Carnet::lire_csv(std::string_view contenu) {
    std::size_t p = 0;
    while (p < contenu.size()) {
        std::size_t fin = contenu.find('\n', p);
        if (fin == std::string_view::npos) fin = contenu.size();
        const std::string_view ligne = sans_blancs(contenu.substr(p, fin - p));
        p = fin + 1;
        if (ligne.empty() || ligne[0] == '#') continue;
        const char separateur =
            ligne.find(';') != std::string_view::npos && ligne.find(',') == std::string_view::npos ? ';' : ',';
        const auto champs = champs_csv(ligne, separateur);
        if (champs.size() < 2) continue;
        // A heading line ("nom,numéro") gives no number and is passed over.
        ajouter(std::string(sans_blancs(champs[1])), {visible(std::string(sans_blancs(champs[0]))), ""});
    }
}

std::optional<Contact> Carnet::chercher(std::string_view numero) const {
    const auto cle = cle_numero(numero, pays_);
    if (!cle) return std::nullopt;
    const auto p = contacts_.find(*cle);
    if (p == contacts_.end()) return std::nullopt;
    return p->second;
}

}  // namespace appels
