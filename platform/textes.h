// Every French text of both programs, in one place, exactly as shown.
#pragma once

namespace plateforme::textes {

// Run-time and file errors.
inline constexpr const char* fichier_introuvable = "Fichier introuvable";
inline constexpr const char* nom_incorrect = "Nom de fichier incorrect";
inline constexpr const char* trop_de_fichiers = "Trop de fichiers ouverts";
inline constexpr const char* acces_refuse = "Accès au fichier refusé";
inline constexpr const char* lecture_fin_fichier = "Lecture au-delà de la fin de fichier";
inline constexpr const char* disque_plein = "Disque plein";
inline constexpr const char* saisie_incorrecte = "Saisie numérique incorrecte";
inline constexpr const char* erreur_es = "Erreur E/S %d";
inline constexpr const char* debordement_entier = "Débordement d'entier";
inline constexpr const char* memoire_insuffisante = "Mémoire insuffisante";
inline constexpr const char* verification_etendue = "Erreur de vérification d'étendue";
inline constexpr const char* virgule_flottante_incorrecte = "Opération en virgule flottante incorrecte";
inline constexpr const char* division_par_zero = "Division par zéro en virgule flottante";
inline constexpr const char* debordement_flottant = "Débordement en virgule flottante";
inline constexpr const char* marque_introuvable = "Tonalité de marque introuvable";
inline constexpr const char* depart_introuvable = "Bit de départ introuvable";

// Tavolin window.
namespace tavolin {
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
}  // namespace tavolin

// tavolin-cli.
namespace tavolin_cli {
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
    "  --help    affiche cette aide\n";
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
}  // namespace tavolin_cli

// ostrevy-cli.
namespace ostrevy_cli {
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
    "Statut : 0 tout est décodé, 1 une erreur, 2 une erreur d'usage.\n";
inline constexpr const char* sortie_standard = "sortie standard : ";
}  // namespace ostrevy_cli

// Ostrevy window and interpretation.
namespace ostrevy {
inline constexpr const char* titre = "Ostrevy";
inline constexpr const char* legende = "Ostrevy ";
inline constexpr const char* legende_fichier = "Ostrevy     ";
inline constexpr const char* donnees = "Données récupérées dans le fichier WAV";
inline constexpr const char* interpretation = "Interprétation";
inline constexpr const char* fichier = "Fichier";
inline constexpr const char* analyse = "Analyse";
inline constexpr const char* quitter = "Quitter";
inline constexpr const char* credit = "Analyseur CLIP";  // fits the 115-pixel credit line
inline constexpr const char* message_appel = "message d appel de longueur ";
inline constexpr const char* octets = " octets";
inline constexpr const char* type_inconnu = "?";
inline constexpr const char* param_date_heure = "parametre \"Date-heure\" (format MMJJhhmm)";
inline constexpr const char* param_identite = "parametre \"Identité du demandeur\"";
inline constexpr const char* les = " les ";
inline constexpr const char* octets_suivants = " octets suivants";
}  // namespace ostrevy

}  // namespace plateforme::textes
