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
inline constexpr const char* credit = "Ostrevy : analyseur CLIP";
inline constexpr const char* message_appel = "message d appel de longueur ";
inline constexpr const char* octets = " octets";
inline constexpr const char* type_inconnu = "?";
inline constexpr const char* param_date_heure = "parametre \"Date-heure\" (format MMJJhhmm)";
inline constexpr const char* param_identite = "parametre \"Identité du demandeur\"";
inline constexpr const char* les = " les ";
inline constexpr const char* octets_suivants = " octets suivants";
}  // namespace ostrevy

}  // namespace plateforme::textes
