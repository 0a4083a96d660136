// Ostrevy's own French texts, exactly as shown: the window's, the results'
// and the analysis's errors, and those of ostrevy-cli. The run-time error
// texts are shared (platform/textes.h).
#pragma once

namespace ostrevy {

namespace textes_ostrevy {

// The window and its caption.
inline constexpr const char* titre = "Ostrevy";
inline constexpr const char* legende = "Ostrevy ";
inline constexpr const char* legende_fichier = "Ostrevy     ";
inline constexpr const char* donnees = "Données récupérées dans le fichier WAV";
inline constexpr const char* interpretation = "Interprétation";
inline constexpr const char* fichier = "Fichier";
inline constexpr const char* analyse = "Analyse";
inline constexpr const char* quitter = "Quitter";
inline constexpr const char* credit = "Analyseur CLIP";  // fits the 115-pixel credit line

// The interpretation of a message.
inline constexpr const char* message_appel = "message d appel de longueur ";
inline constexpr const char* octets = " octets";
inline constexpr const char* type_inconnu = "?";
inline constexpr const char* param_date_heure = "parametre \"Date-heure\" (format MMJJhhmm)";
inline constexpr const char* param_identite = "parametre \"Identité du demandeur\"";
inline constexpr const char* les = " les ";
inline constexpr const char* octets_suivants = " octets suivants";

// The analysis's own errors.
inline constexpr const char* marque_introuvable = "Tonalité de marque introuvable";
inline constexpr const char* depart_introuvable = "Bit de départ introuvable";

}  // namespace textes_ostrevy

// ostrevy-cli.
namespace textes_cli {
inline constexpr const char* usage = "usage : ostrevy-cli [--json] FICHIER.wav [FICHIER.wav ...]\n";
inline constexpr const char* prefixe = "ostrevy-cli : ";
inline constexpr const char* option_inconnue = "option inconnue : ";
inline constexpr const char* aucun_fichier = "aucun fichier";
inline constexpr const char* aide =
    "Analyse chaque fichier comme la commande Analyse d'une fenêtre d'Ostrevy qui vient de s'ouvrir,\n"
    "et affiche la légende de la fenêtre puis les textes des résultats, ou le texte de l'erreur.\n"
    "  -         lit le fichier sur l'entrée standard\n"
    "  --json    un objet JSON par fichier, sur une ligne\n"
    "  --        termine les options\n"
    "  --help    affiche cette aide\n"
    "  --version affiche la version\n"
    "Statut : 0 tout est décodé, 1 une erreur, 2 une erreur d'usage.\n"
    "Autre mode : ostrevy-cli --recepteur [--json] FICHIER... cherche dans tout enregistrement (tout format\n"
    "lu par libsndfile, toute fréquence, chaque canal) les salves V.23, Bell 202 et DTMF ; voir ostrevy-cli(1).\n";
inline constexpr const char* sortie_standard = "sortie standard : ";
}  // namespace textes_cli

// The ostrevy command line: ostrevy [FICHIER.wav].
namespace textes_lancement {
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
}  // namespace textes_lancement

}  // namespace ostrevy
