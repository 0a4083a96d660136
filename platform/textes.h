// The run-time and file error texts that both programs show, exactly as
// shown. Each program's own texts sit beside its code.
#pragma once

namespace plateforme::textes {

inline constexpr const char* fichier_introuvable = "Fichier introuvable";
inline constexpr const char* nom_incorrect = "Nom de fichier incorrect";
inline constexpr const char* trop_de_fichiers = "Trop de fichiers ouverts";
inline constexpr const char* acces_refuse = "Accès au fichier refusé";
inline constexpr const char* disque_plein = "Disque plein";
inline constexpr const char* erreur_es = "Erreur E/S %d";
// Write failures that no text above names (standard output, pipes, devices).
inline constexpr const char* tube_ferme = "Tube fermé par le lecteur";
inline constexpr const char* sans_lecteur = "Aucun lecteur sur le tube ou périphérique absent";
inline constexpr const char* descripteur_ferme = "Descripteur de fichier fermé";
inline constexpr const char* erreur_materielle = "Erreur matérielle d'entrée-sortie";
inline constexpr const char* debordement_entier = "Débordement d'entier";
inline constexpr const char* memoire_insuffisante = "Mémoire insuffisante";
inline constexpr const char* verification_etendue = "Erreur de vérification d'étendue";
inline constexpr const char* sortie_standard = "sortie standard : ";
// An append-only log that is not a regular file, or whose folder is missing.
inline constexpr const char* dossier_introuvable = "Dossier introuvable : ";
inline constexpr const char* journal_dossier = "C'est un dossier, pas un fichier";
inline constexpr const char* journal_lien = "C'est un lien symbolique, pas un fichier";
inline constexpr const char* journal_special = "Ce n'est pas un fichier ordinaire (tube, périphérique, socket)";
// Standard output of a live input, when its reader lags.
inline constexpr const char* sortie_en_retard = "lecteur en retard, les plus anciennes lignes en attente sont abandonnées";
inline constexpr const char* textes_abandonnes = " ligne(s) abandonnée(s), lecteur en retard";
inline constexpr const char* virgule_flottante_incorrecte = "Opération en virgule flottante incorrecte";
// Sound asked for where SDL2 cannot be loaded (the system's reason follows).
inline constexpr const char* sdl_introuvable =
    "son indisponible : la bibliothèque SDL2 (paquet libsdl2-2.0-0) ne se charge pas : ";
inline constexpr const char* sdl_incomplet =
    "son indisponible : la bibliothèque SDL2 est trop ancienne (2.24 ou suivante requise), il lui manque ";
// A module of the programs' own that cannot be opened (module_partage.h): the path or the system's reason follows.
inline constexpr const char* module_introuvable = "module introuvable : ";
inline constexpr const char* module_illisible = "module illisible : ";
inline constexpr const char* module_incomplet = "module d'une autre version, il lui manque : ";

}  // namespace plateforme::textes
