#include "sortie_recepteur.h"

#include "message_recu.h"
#include "textes_recepteur.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace recepteur {

namespace {

namespace t = textes;

std::string fixe(double v, int decimales) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimales, v);
    return b;
}

// The nearest double to v written with this many decimals, so that JSON shows it short.
double arrondi(double v, int decimales) { return std::strtod(fixe(v, decimales).c_str(), nullptr); }

const char* code_norme(Modulation n) {
    switch (n) {
    case Modulation::v23: return "v23";
    case Modulation::bell202: return "bell202";
    case Modulation::dtmf: return "dtmf";
    }
    return "v23";
}

std::string hex2(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

std::string nom_fichier(const std::string& chemin) { return chemin == "-" ? t::entree_standard : chemin; }

std::string chiffre_ou_absent(char c) { return c ? std::string(1, c) : std::string(t::absent); }

}  // namespace

bool reussi(const ResultatRecepteur& r) {
    if (r.erreur) return false;  // a read error midway: part of the recording was never searched
    for (const auto& s : r.salves)
        if (s.controle_ok) return true;
    return false;
}

void ecrire_texte(std::ostream& out, const std::string& chemin, const ResultatRecepteur& r) {
    out << nom_fichier(chemin) << " : ";
    if (r.erreur && r.freq_ech == 0) {
        out << t::erreur << *r.erreur << '\n';
        return;
    }
    out << r.freq_ech << " Hz, " << r.canaux << (r.canaux > 1 ? " canaux, " : " canal, ")
        << fixe(double(r.trames) / r.freq_ech, 3) << t::s << ", " << r.salves.size() << t::salves << '\n';
    int numero = 0;
    for (const auto& s : r.salves) {
        out << t::salve << ++numero << t::a << fixe(s.debut_s, 3) << t::s << ", " << t::canal << s.canal + 1 << ", "
            << nom_norme(s.norme) << ", " << t::niveau << fixe(s.niveau_dbfs, 1) << t::dbfs << ", " << t::rsb
            << fixe(s.rsb_db, 1) << t::db;
        if (s.prise_de_ligne) out << ", " << t::prise_de_ligne;
        out << '\n';
        if (s.norme == Modulation::dtmf) {
            out << "  " << t::p_chiffres_dtmf << " : " << s.chiffres << " (" << t::debut_fin_dtmf
                << chiffre_ou_absent(s.chiffre_debut) << t::fin_dtmf << chiffre_ou_absent(s.chiffre_fin) << ")\n";
            out << "  " << t::controle << (s.controle_ok ? t::controle_ok : t::controle_echec) << '\n';
        } else {
            out << "  " << t::octets << en_hex(s.octets) << '\n';
            out << "  " << t::controle << (s.controle_ok ? t::controle_ok : t::controle_echec);
            if (s.controle_ok)
                out << ", " << (s.sens_longueur == SensLongueur::etsi ? t::longueur_etsi
                                : s.sens_longueur == SensLongueur::ntt ? t::longueur_ntt
                                                                        : t::longueur_entiere);
            if (s.bits_corriges) out << ", " << s.bits_corriges << t::bits_corriges;
            out << '\n';
        }
        auto m = interpreter(s);
        if (s.norme != Modulation::dtmf)
            out << "  " << t::message << (m.type >= 0 ? hex2(m.type) + " " : "") << m.libelle << '\n';
        for (const auto& c : m.champs) {
            out << "  ";
            if (c.type >= 0) out << hex2(c.type) << ' ';
            out << c.libelle << " : " << c.valeur << '\n';
        }
    }
    if (r.erreur) out << t::erreur << *r.erreur << '\n';
}

nlohmann::ordered_json en_json(const std::string& chemin, const ResultatRecepteur& r) {
    nlohmann::ordered_json o;
    o["fichier"] = chemin;
    auto si_lu = [&](auto v) { return r.freq_ech ? nlohmann::ordered_json(v) : nlohmann::ordered_json(); };
    o["freqech"] = si_lu(r.freq_ech);
    o["canaux"] = si_lu(r.canaux);
    o["trames"] = si_lu(r.trames);
    o["duree_s"] = r.freq_ech ? nlohmann::ordered_json(arrondi(double(r.trames) / r.freq_ech, 6))
                              : nlohmann::ordered_json();
    auto liste = nlohmann::ordered_json::array();
    for (const auto& s : r.salves) {
        nlohmann::ordered_json j;
        j["debut_s"] = arrondi(s.debut_s, 6);
        j["duree_s"] = arrondi(s.duree_s, 6);
        j["canal"] = s.canal + 1;
        j["norme"] = code_norme(s.norme);
        j["niveau_dbfs"] = arrondi(s.niveau_dbfs, 2);
        j["rsb_db"] = arrondi(s.rsb_db, 2);
        j["controle_ok"] = s.controle_ok;
        auto m = interpreter(s);
        if (s.norme == Modulation::dtmf) {
            j["chiffre_debut"] = s.chiffre_debut ? nlohmann::ordered_json(std::string(1, s.chiffre_debut))
                                                 : nlohmann::ordered_json();
            j["chiffre_fin"] = s.chiffre_fin ? nlohmann::ordered_json(std::string(1, s.chiffre_fin))
                                             : nlohmann::ordered_json();
            j["chiffres"] = s.chiffres;
        } else {
            j["prise_de_ligne"] = s.prise_de_ligne;
            j["octets"] = s.octets;
            j["sens_longueur"] = s.sens_longueur == SensLongueur::etsi  ? "etsi"
                                 : s.sens_longueur == SensLongueur::ntt ? "ntt"
                                                                        : "message_entier";
            j["bits_corriges"] = s.bits_corriges;
            j["type_message"] = m.type;
        }
        j["libelle_message"] = m.libelle;
        auto champs = nlohmann::ordered_json::array();
        for (const auto& c : m.champs) {
            nlohmann::ordered_json cj;
            cj["type"] = c.type >= 0 ? nlohmann::ordered_json(c.type) : nlohmann::ordered_json();
            cj["libelle"] = c.libelle;
            cj["valeur"] = c.valeur;
            cj["octets"] = c.octets;
            champs.push_back(std::move(cj));
        }
        j["champs"] = std::move(champs);
        liste.push_back(std::move(j));
    }
    o["salves"] = std::move(liste);
    o["erreur"] = r.erreur ? nlohmann::ordered_json(*r.erreur) : nlohmann::ordered_json();
    return o;
}

bool recevoir_et_ecrire(const std::string& chemin, bool json, std::ostream& out, std::ostream* progression) {
    int dernier = -1;
    SuiviProgression suivi;
    if (progression)
        suivi = [&](std::int64_t lues, std::int64_t total) {
            // A percentage when the length is known, else the frames read, by the million.
            int cle = total > 0 ? static_cast<int>(lues * 100 / total) : static_cast<int>(lues >> 20);
            if (cle == dernier) return;
            dernier = cle;
            *progression << t::progression << nom_fichier(chemin) << "  ";
            if (total > 0)
                *progression << cle << " %";
            else
                *progression << lues;
            progression->flush();
        };
    auto r = recevoir_chemin(chemin, suivi);
    if (progression && dernier != -1) *progression << "\r\033[K" << std::flush;
    if (json)
        out << en_json(chemin, r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    else
        ecrire_texte(out, chemin, r);
    return reussi(r);
}

int commande_recepteur(const std::vector<std::string>& fichiers, bool json, std::ostream& out,
                       std::ostream* progression) {
    int statut = 0;
    for (const auto& chemin : fichiers) {
        if (!recevoir_et_ecrire(chemin, json, out, progression)) statut = 1;
        out.flush();
    }
    return statut;
}

}  // namespace recepteur
