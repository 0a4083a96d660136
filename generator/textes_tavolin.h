// Tavolin's own French texts, exactly as shown: the window's and those of
// tavolin-cli. The run-time error texts are shared (platform/textes.h).
#pragma once

namespace tavolin {

// The window.
namespace textes_tavolin {
inline constexpr const char* titre = "Tavolin";
inline constexpr const char* date_heure = "Paramètre \"Date-heure\"";
inline constexpr const char* mois = "Mois";
inline constexpr const char* jour = "Jour";
inline constexpr const char* heure = "Heure";
inline constexpr const char* minute = "Minute";
inline constexpr const char* identite = "Paramètre \"Identité du demandeur\"";
inline constexpr const char* numero = "N° Tél de l'appelant ( 10 chiffres)";
inline constexpr const char* generer = "générer et écouter CLI";
inline constexpr const char* enregistrer = "enregistrer CLI";
inline constexpr const char* filtre = "wav (*.wav)";
inline constexpr const char* extension = "wav";
inline constexpr const char* credit = "Tavolin : générateur de signal CLIP V.23, 1200 bit/s";
}  // namespace textes_tavolin

// tavolin-cli.
namespace textes_cli {
inline constexpr const char* usage =
    "usage : tavolin-cli [--jouer] -o FICHIER.wav MMJJhhmm NUMERO [MMJJhhmm NUMERO ...]\n";
inline constexpr const char* aide =
    "Chaque paire MMJJhhmm NUMERO est une génération, dans l'ordre, comme dans une fenêtre de Tavolin\n"
    "qui vient de s'ouvrir ; l'image laissée par la dernière est enregistrée dans FICHIER.wav.\n"
    "  MMJJhhmm  mois, jour, heure, minute : 8 chiffres (dizaine du mois 0 à 1, du jour 0 à 3,\n"
    "            de l'heure 0 à 2, de la minute 0 à 5 ; les unités 0 à 9)\n"
    "  NUMERO    numéro de l'appelant : 10 chiffres\n"
    "  --jouer   joue chaque génération ; -o devient facultatif\n"
    "  -o -      écrit l'image WAV sur la sortie standard (jamais sur un terminal)\n"
    "  --        termine les options\n"
    "  --help    affiche cette aide\n"
    "  --version affiche la version\n"
    "  --norme N autre mode : signal ETSI, Bellcore ou DTMF (tavolin-cli --norme etsi --help)\n";
inline constexpr const char* prefixe = "tavolin-cli : ";
inline constexpr const char* voir_aide = "tavolin-cli --help pour l'aide\n";
inline constexpr const char* aucune_paire = "aucune paire MMJJhhmm NUMERO";
inline constexpr const char* sortie_manquante = "option -o manquante";
inline constexpr const char* sortie_sans_nom = "option -o sans nom de fichier";
inline constexpr const char* sortie_double = "option -o donnée deux fois";
inline constexpr const char* option_inconnue = "option inconnue : ";
inline constexpr const char* date_incorrecte = "date-heure incorrecte (8 chiffres MMJJhhmm dans leurs plages) : ";
inline constexpr const char* numero_incorrect = "numéro incorrect (10 chiffres) : ";
inline constexpr const char* numero_manquant = "NUMERO manquant après ";
inline constexpr const char* sortie_standard = "sortie standard : ";
inline constexpr const char* sortie_terminal = "l'image WAV n'est pas écrite sur un terminal (rediriger -o -)";
}  // namespace textes_cli

}  // namespace tavolin
