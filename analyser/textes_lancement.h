// Texts of Ostrevy's command line: ostrevy [FICHIER.wav].
#pragma once

namespace ostrevy::textes_lancement {

inline constexpr const char* usage = "usage : ostrevy [--help] [--version] [--] [FICHIER.wav]\n";
inline constexpr const char* aide =
    "Ouvre la fenêtre d'Ostrevy ; avec FICHIER.wav, lance la commande Analyse sur ce fichier\n"
    "comme s'il avait été choisi dans la boîte de dialogue.\n"
    "  --help     affiche cette aide\n"
    "  --version  affiche la version\n"
    "  --         la suite est un nom de fichier, même s'il commence par un tiret\n";
inline constexpr const char* prefixe = "ostrevy : ";
inline constexpr const char* option_inconnue = "option inconnue : ";
inline constexpr const char* trop_de_fichiers = "un seul fichier à la fois";

}  // namespace ostrevy::textes_lancement
