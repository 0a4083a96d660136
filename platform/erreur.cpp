#include "erreur.h"

namespace plateforme {

std::string texte_boite(const std::string& texte) {
    if (!texte.empty() && static_cast<unsigned char>(texte.back()) > static_cast<unsigned char>('.'))
        return texte + ".";
    return texte;
}

}  // namespace plateforme
