#include "appel.h"

#include "nettoyage.h"
#include "textes_appels.h"

#include "recepteur/textes/textes_recepteur.h"

namespace appels {

namespace {

namespace t = textes;
namespace tr = recepteur::textes;

std::string chaine(const nlohmann::json& j, const char* cle) {
    const auto p = j.find(cle);
    return p != j.end() && p->is_string() ? visible(p->get<std::string>()) : std::string();
}

// The receiver writes a reason as "P : secret (appel privé)", "O : indisponible", "10 : ..." (DTMF).
Absence absence_de(const std::string& valeur) {
    if (valeur.find(tr::secret) != std::string::npos) return Absence::secret;
    if (valeur.find(tr::indisponible) != std::string::npos) return Absence::indisponible;
    return Absence::autre;
}

}  // namespace

std::optional<Appel> appel_de_json(const nlohmann::json& j) {
    if (!j.is_object() || !j.contains("norme") || !j.contains("champs") || !j["champs"].is_array()) return std::nullopt;
    Appel a;
    a.heure = chaine(j, "heure");
    a.norme = chaine(j, "norme");
    a.source = chaine(j, "fichier");
    if (auto p = j.find("controle_ok"); p != j.end() && p->is_boolean()) a.controle_ok = p->get<bool>();
    if (auto p = j.find("debut_s"); p != j.end() && p->is_number()) a.debut_s = p->get<double>();
    if (auto p = j.find("canal"); p != j.end() && p->is_number_integer()) a.canal = p->get<int>();
    for (const auto& c : j["champs"]) {
        if (!c.is_object()) continue;
        const std::string libelle = chaine(c, "libelle"), valeur = chaine(c, "valeur");
        if (libelle == tr::p_numero_appelant && a.numero.empty())
            a.numero = valeur;
        else if (libelle == tr::p_nom_appelant && a.nom_reseau.empty())
            a.nom_reseau = valeur;
        else if (libelle == tr::p_absence_numero)
            a.absence_numero = absence_de(valeur);
        else if (libelle == tr::p_absence_nom)
            a.absence_nom = absence_de(valeur);
    }
    if (auto p = j.find("nom_carnet"); p != j.end() && p->is_string()) a.nom_carnet = visible(p->get<std::string>());
    return a;
}

std::string cle(const Appel& a) {
    char debut[32];
    std::snprintf(debut, sizeof debut, "%.6f", a.debut_s);
    return a.source + '\n' + a.heure + '\n' + debut + '\n' + std::to_string(a.canal);
}

std::string nom_affiche(const Appel& a) {
    if (!a.nom_carnet.empty()) return a.nom_carnet;
    if (!a.nom_reseau.empty()) return a.nom_reseau;
    switch (a.absence_nom) {
    case Absence::secret: return t::nom_secret;
    case Absence::indisponible: return t::nom_indisponible;
    case Absence::autre:
    case Absence::aucune: break;
    }
    return "";
}

std::string absence_numero_affichee(const Appel& a) {
    if (!a.numero.empty()) return "";
    switch (a.absence_numero) {
    case Absence::secret: return t::numero_secret;
    case Absence::indisponible: return t::numero_indisponible;
    case Absence::autre:
    case Absence::aucune: break;
    }
    return t::numero_absent;
}

}  // namespace appels
