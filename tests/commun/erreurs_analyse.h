// Every text an analysis can end with, for the checks that any input gives
// either a result or one of them.
#pragma once

#include "analyser/textes_ostrevy.h"
#include "platform/textes.h"

#include <array>
#include <string_view>

namespace essais {

inline constexpr std::array<const char*, 6> erreurs_analyse = {
    plateforme::textes::debordement_entier,      plateforme::textes::memoire_insuffisante,
    plateforme::textes::verification_etendue,    plateforme::textes::virgule_flottante_incorrecte,
    ostrevy::textes_ostrevy::marque_introuvable, ostrevy::textes_ostrevy::depart_introuvable,
};

inline bool erreur_d_analyse(std::string_view texte) {
    for (const char* connu : erreurs_analyse)
        if (texte == connu) return true;
    return false;
}

}  // namespace essais
