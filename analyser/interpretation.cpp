#include "interpretation.h"

#include "textes_ostrevy.h"

#include "platform/erreur.h"
#include "platform/textes.h"

#include <string>

namespace ostrevy {

namespace textes = plateforme::textes;

namespace {

std::int32_t lire(const EtatAnalyse& a, std::int32_t k) {
    if (k < 0 || k >= static_cast<std::int32_t>(a.message_clip.size()))
        throw plateforme::Erreur(textes::verification_etendue);
    return a.message_clip[static_cast<std::size_t>(k)];
}

std::string valeur(const EtatAnalyse& a, std::int32_t k) { return std::to_string(lire(a, k)); }
std::string chiffre(const EtatAnalyse& a, std::int32_t k) { return std::to_string(lire(a, k) - 48); }

// " " then each code after " ", ":   ", then each digit after "  ".
std::string codes_et_chiffres(EtatAnalyse& a, std::int32_t debut, std::int32_t fin) {
    std::string texte = " ";
    for (a.i = debut; a.i <= fin; ++a.i) texte.append(" ").append(valeur(a, a.i));
    texte += ":   ";
    for (a.i = debut; a.i <= fin; ++a.i) texte.append("  ").append(chiffre(a, a.i));
    return texte;
}

std::string parametre(const EtatAnalyse& a, std::int32_t type, const char* nom) {
    return valeur(a, type) + " " + valeur(a, type + 1) + ": " + nom + textes_ostrevy::les + valeur(a, type + 1) +
           textes_ostrevy::octets_suivants;
}

}  // namespace

void afficher_resultat(EtatAnalyse& a) {
    Libelles& l = a.libelles;
    const std::int32_t longueur = lire(a, 2);

    l.Label3 = "";
    for (a.i = 1; a.i <= longueur; ++a.i) *l.Label3 += valeur(a, a.i) + "  ";

    a.good = false;
    if (lire(a, 1) == 128) {
        l.Label5 = valeur(a, 1) + " " + valeur(a, 2) + ": " + textes_ostrevy::message_appel + valeur(a, 2) +
                   textes_ostrevy::octets;
        a.good = true;
    } else {
        l.Label5 = valeur(a, 1) + ": " + textes_ostrevy::type_inconnu;
    }
    if (!a.good) return;

    if (lire(a, 3) == 1) {
        l.Label6 = parametre(a, 3, textes_ostrevy::param_date_heure);
        l.Label7 = codes_et_chiffres(a, 5, 12);
    }
    if (lire(a, 13) == 2) {
        l.Label8 = parametre(a, 13, textes_ostrevy::param_identite);
        l.Label9 = codes_et_chiffres(a, 15, longueur - 1);
    }
}

}  // namespace ostrevy
