#include "recepteur/sorties/sortie_recepteur.h"

#include "recepteur/message/message_recu.h"
#include "recepteur/textes/textes_recepteur.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <sstream>

namespace recepteur::inline sorties {

std::string fixe(double v, int decimales) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimales, v);
    return b;
}

namespace {

namespace t = textes;
using json = nlohmann::ordered_json;

const char* code_norme(Modulation n) {
    switch (n) {
    case Modulation::v23: return "v23";
    case Modulation::bell202: return "bell202";
    case Modulation::dtmf: return "dtmf";
    case Modulation::tdd: return "tdd";
    }
    return "v23";
}

std::string hex2(int v) { return hex_octet(static_cast<std::uint8_t>(v & 0xFF)); }

std::string chiffre_ou_absent(char c) { return c ? std::string(1, c) : std::string(t::absent); }

// One line per alert signal, after the bursts; nothing when there is none.
std::string texte_alertes(const ResultatRecepteur& r) {
    std::string s;
    int numero = 0;
    for (const auto& a : r.alertes) s += ligne_alerte(++numero, a, true);
    return s;
}

json alertes_json(const ResultatRecepteur& r) {
    auto liste = json::array();
    for (const auto& a : r.alertes) {
        json j = alerte_en_json(a);
        j["salve"] = a.salve >= 0 ? json(a.salve + 1) : json();
        liste.push_back(std::move(j));
    }
    return liste;
}

}  // namespace

// The nearest double to v written with this many decimals, so that JSON shows it short.
double arrondi(double v, int decimales) { return std::strtod(fixe(v, decimales).c_str(), nullptr); }

std::string nom_fichier(const std::string& chemin) { return chemin == "-" ? t::entree_standard : chemin; }

std::string debit_canaux(const ResultatRecepteur& r) {
    return std::to_string(r.freq_ech) + " Hz, " + std::to_string(r.canaux) + (r.canaux > 1 ? " canaux" : " canal");
}

std::string duree_salves(const ResultatRecepteur& r, std::size_t salves) {
    return fixe(double(r.trames) / r.freq_ech, 3) + t::s + ", " + std::to_string(salves) + t::salves;
}

std::string texte_salve(int numero, const Salve& s) { return texte_salve(numero, s, interpreter(s)); }

// The block of one burst, numbered from 1.
std::string texte_salve(int numero, const Salve& s, const MessageRecu& m, const NomCarnet& nom_carnet) {
    std::ostringstream out;
    out << t::salve << numero << t::a << fixe(s.debut_s, 3) << t::s << ", " << t::canal << s.canal + 1 << ", "
        << nom_norme(s) << ", " << t::niveau << fixe(s.niveau_dbfs, 1) << t::dbfs << ", " << t::rsb << fixe(s.rsb_db, 1)
        << t::db;
    if (s.prise_de_ligne) out << ", " << t::prise_de_ligne;
    out << '\n';
    if (s.norme == Modulation::dtmf) {
        out << "  " << t::p_chiffres_dtmf << " : " << s.chiffres << " (" << t::debut_fin_dtmf
            << chiffre_ou_absent(s.chiffre_debut) << t::fin_dtmf << chiffre_ou_absent(s.chiffre_fin) << ")\n";
        out << "  " << t::controle << (s.controle_ok ? t::controle_ok : t::controle_echec) << '\n';
    } else {
        out << "  " << t::octets << en_hex(s.octets) << '\n';
        const bool fsk = s.norme != Modulation::tdd;
        // FSK: the check byte's own verdict, the structure's oddity beside it.
        const bool juste = fsk ? s.controle_juste : s.controle_ok;
        out << "  " << t::controle << (!fsk && juste ? t::sans_controle_tdd : juste ? t::controle_ok : t::controle_echec);
        if (!s.forme_inhabituelle.empty()) out << ", " << t::forme_inhabituelle << s.forme_inhabituelle;
        if (s.norme == Modulation::tdd) out << ", " << fixe(s.debit_bauds, 2) << t::bit_s;
        if (s.norme == Modulation::tdd && juste) out << ", " << t::confiance << fixe(100 * s.confiance, 0) << " %";
        if (s.erreurs_cadrage) out << ", " << s.erreurs_cadrage << t::erreurs_cadrage;
        if (juste && fsk)
            out << ", "
                << (s.sens_longueur == SensLongueur::etsi  ? t::longueur_etsi
                    : s.sens_longueur == SensLongueur::ntt ? t::longueur_ntt
                                                           : t::longueur_entiere);
        if (s.bits_corriges) out << ", " << s.bits_corriges << t::bits_corriges;
        out << '\n';
        if (verdict_salve(s) == Verdict::douteux) {
            out << "  " << t::verdict << t::douteux;
            if (s.pres_decision) out << ", " << t::pres_decision;
            out << '\n';
        }
    }
    if (s.norme != Modulation::dtmf)
        out << "  " << t::message << (m.type >= 0 ? hex2(m.type) + " " : "") << m.libelle << '\n';
    for (const auto& c : m.champs) {
        out << "  ";
        if (c.type >= 0) out << hex2(c.type) << ' ';
        out << c.libelle << " : " << c.valeur << '\n';
    }
    if (nom_carnet)
        if (const auto nom = nom_carnet(s)) out << "  " << t::nom_carnet << *nom << '\n';
    return out.str();
}

void avec_nom_carnet(json& j, const Salve& s, const NomCarnet& nom_carnet) {
    if (!nom_carnet) return;
    const auto nom = nom_carnet(s);
    j["nom_carnet"] = nom ? json(*nom) : json();
}

// The line of one alert signal; `lie`: with the burst that follows it (known once the input is read whole).
std::string ligne_alerte(int numero, const Alerte& a, bool lie) {
    std::ostringstream out;
    out << t::alerte << numero << t::a << fixe(a.debut_s, 3) << t::s << ", " << t::canal << a.canal + 1 << ", "
        << mesures_alerte(a);
    if (lie) out << ", " << (a.salve >= 0 ? t::suivie_de_salve + std::to_string(a.salve + 1) : t::sans_salve);
    out << '\n';
    return out.str();
}

// An alert's own members, without its burst.
json alerte_en_json(const Alerte& a) {
    json j;
    j["debut_s"] = arrondi(a.debut_s, 6);
    j["duree_s"] = arrondi(a.duree_s, 6);
    j["canal"] = a.canal + 1;
    j["freq_basse_hz"] = arrondi(a.freq_bas, 2);
    j["niveau_bas_dbfs"] = arrondi(a.niveau_bas_dbfs, 2);
    j["freq_haute_hz"] = arrondi(a.freq_haut, 2);
    j["niveau_haut_dbfs"] = arrondi(a.niveau_haut_dbfs, 2);
    j["torsion_db"] = arrondi(a.niveau_haut_dbfs - a.niveau_bas_dbfs, 2);
    return j;
}

// A file's heading, its bursts and its alert signals, as the text form prints a file read whole.
std::string texte_fichier(const std::string& chemin, const ResultatRecepteur& r, const NomCarnet& nom_carnet) {
    std::string s = nom_fichier(chemin) + " : " + debit_canaux(r) + ", " + duree_salves(r, r.salves.size()) + '\n';
    int numero = 0;
    for (const auto& b : r.salves) s += texte_salve(++numero, b, interpreter(b), nom_carnet);
    return s + texte_alertes(r);
}

// The path is the caller's bytes: one that is no UTF-8 shows U+FFFD where its bad bytes stand.
std::string ligne(const json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n'; }

bool reussi(const ResultatRecepteur& r) {
    if (r.erreur) return false;  // a read error midway: part of the recording was never searched
    for (const auto& s : r.salves)
        if (s.controle_ok) return true;
    return false;
}

std::string ligne_erreur(const std::string& chemin, const std::string& raison) {
    return nom_fichier(chemin) + " : " + t::erreur + raison + '\n';
}

void ecrire_texte(std::ostream& out, const std::string& chemin, const ResultatRecepteur& r) {
    if (r.erreur && r.freq_ech == 0) {
        out << ligne_erreur(chemin, *r.erreur);
        return;
    }
    out << texte_fichier(chemin, r);
    if (r.erreur) out << t::erreur << *r.erreur << '\n';
}

json salve_en_json(const Salve& s) { return salve_en_json(s, interpreter(s)); }

json salve_en_json(const Salve& s, const MessageRecu& m) {
    json j;
    j["debut_s"] = arrondi(s.debut_s, 6);
    j["duree_s"] = arrondi(s.duree_s, 6);
    j["canal"] = s.canal + 1;
    j["norme"] = code_norme(s.norme);
    j["niveau_dbfs"] = arrondi(s.niveau_dbfs, 2);
    j["rsb_db"] = arrondi(s.rsb_db, 2);
    j["controle_ok"] = s.controle_ok;
    j["verdict"] = code_verdict(verdict_salve(s));
    if (s.norme == Modulation::dtmf) {
        j["chiffre_debut"] = s.chiffre_debut ? json(std::string(1, s.chiffre_debut)) : json();
        j["chiffre_fin"] = s.chiffre_fin ? json(std::string(1, s.chiffre_fin)) : json();
        j["chiffres"] = s.chiffres;
    } else {
        j["prise_de_ligne"] = s.prise_de_ligne;
        j["octets"] = s.octets;
        j["sens_longueur"] = s.sens_longueur == SensLongueur::etsi  ? "etsi"
                             : s.sens_longueur == SensLongueur::ntt ? "ntt"
                                                                    : "message_entier";
        j["bits_corriges"] = s.bits_corriges;
        if (s.norme != Modulation::tdd) {
            // The check byte's own verdict, the structure's oddity, the least margin of a character.
            j["controle"] = s.controle_juste ? "correct" : "echec";
            j["forme_inhabituelle"] = s.forme_inhabituelle.empty() ? json() : json(s.forme_inhabituelle);
            j["marge"] = std::isfinite(s.marge) ? json(arrondi(s.marge, 2)) : json();
        }
        j["type_message"] = m.type;
        if (s.norme == Modulation::tdd) {
            j["texte"] = s.texte;
            j["debit_bauds"] = s.debit_bauds;
            j["erreurs_cadrage"] = s.erreurs_cadrage;
            j["confiance"] = arrondi(s.confiance, 3);
        }
    }
    j["libelle_message"] = m.libelle;
    auto champs = json::array();
    for (const auto& c : m.champs) {
        json cj;
        cj["type"] = c.type >= 0 ? json(c.type) : json();
        cj["libelle"] = c.libelle;
        cj["valeur"] = c.valeur;
        cj["octets"] = c.octets;
        champs.push_back(std::move(cj));
    }
    j["champs"] = std::move(champs);
    return j;
}

json en_json(const std::string& chemin, const ResultatRecepteur& r) {
    json o;
    o["fichier"] = chemin;
    auto si_lu = [&](auto v) { return r.freq_ech ? json(v) : json(); };
    o["freqech"] = si_lu(r.freq_ech);
    o["canaux"] = si_lu(r.canaux);
    o["trames"] = si_lu(r.trames);
    o["duree_s"] = r.freq_ech ? json(arrondi(double(r.trames) / r.freq_ech, 6)) : json();
    auto liste = json::array();
    for (const auto& s : r.salves) liste.push_back(salve_en_json(s));
    o["salves"] = std::move(liste);
    if (!r.alertes.empty()) o["alertes"] = alertes_json(r);
    o["erreur"] = r.erreur ? json(*r.erreur) : json();
    return o;
}

std::string heure_iso(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t s = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0));
    const int reste = static_cast<int>(((ms % 1000) + 1000) % 1000);
    std::tm tm{};
    localtime_r(&s, &tm);
    char b[64], z[16];
    std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S", &tm);
    std::strftime(z, sizeof z, "%z", &tm);  // +0100
    char sortie[96];
    std::snprintf(sortie, sizeof sortie, "%s.%03d%.3s:%s", b, reste, z, z + 3);
    return sortie;
}

std::string mesures_alerte(const Alerte& a) {
    std::ostringstream out;
    out << t::duree << fixe(a.duree_s * 1000, 1) << t::ms << ", " << fixe(a.freq_bas, 1) << t::hz << ' '
        << fixe(a.niveau_bas_dbfs, 1) << t::dbfs << ", " << fixe(a.freq_haut, 1) << t::hz << ' '
        << fixe(a.niveau_haut_dbfs, 1) << t::dbfs << ", " << t::torsion;
    std::string torsion = fixe(a.niveau_haut_dbfs - a.niveau_bas_dbfs, 1);
    if (torsion == "-0.0") torsion = "0.0";  // levels equal to the tenth
    out << torsion << t::db;
    return out.str();
}

json ligne_appel(const std::string& chemin, std::chrono::system_clock::time_point heure, const Salve& s) {
    return ligne_appel(chemin, heure, s, interpreter(s));
}

json ligne_appel(const std::string& chemin, std::chrono::system_clock::time_point heure, const Salve& s,
                 const MessageRecu& m) {
    json j;
    j["fichier"] = chemin;
    j["heure"] = heure_iso(heure);
    const json salve = salve_en_json(s, m);
    for (const auto& [cle, valeur] : salve.items()) j[cle] = valeur;
    return j;
}

}  // namespace recepteur::inline sorties
