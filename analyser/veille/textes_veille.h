// The French texts of the watcher (ostrevy --veille): its tray menu, notifications, history window, options.
#pragma once

namespace veille::textes {

inline constexpr const char* option_veille = "--veille";
inline constexpr const char* nom_application = "ostrevy-veille";
inline constexpr const char* titre = "Ostrevy veille";

// Tray.
inline constexpr const char* info_ecoute = "Ostrevy veille : écoute de ";
inline constexpr const char* info_pause = "Ostrevy veille : en pause";
inline constexpr const char* info_perdue = "Ostrevy veille : entrée son perdue, nouvel essai chaque seconde";
inline constexpr const char* menu_historique = "Historique des appels…";
inline constexpr const char* menu_entree = "Entrée son";
inline constexpr const char* entree_defaut = "Entrée par défaut";
inline constexpr const char* menu_reglages = "Réglages…";
inline constexpr const char* menu_pause = "Pause";
inline constexpr const char* menu_demarrage = "Lancer à l'ouverture de session";
inline constexpr const char* menu_quitter = "Quitter";

// Settings.
inline constexpr const char* titre_reglages = "Réglages de la veille — Ostrevy";
inline constexpr const char* etiquette_carnet = "Carnet d'adresses :";
inline constexpr const char* etiquette_pays = "Pays des numéros :";
inline constexpr const char* etiquette_mqtt = "Courtier MQTT :";
inline constexpr const char* carnet_aucun = "aucun (vCard ou CSV nom,numéro)";
inline constexpr const char* parcourir = "Parcourir…";
inline constexpr const char* filtre_carnet = "Carnets (*.vcf *.vcard *.csv);;Tous les fichiers (*)";

// Notification.
inline constexpr const char* appel_de = "Appel : ";
inline constexpr const char* a_heure = "à ";

// History window.
inline constexpr const char* titre_historique = "Historique des appels — Ostrevy";
inline constexpr const char* chercher = "Chercher :";
inline constexpr const char* copier = "Copier";
inline constexpr const char* exporter = "Exporter en CSV…";
inline constexpr const char* rappeler = "Rappeler";
inline constexpr const char* importer = "Importer un journal…";
inline constexpr const char* filtre_journal = "Journaux JSON Lines (*.jsonl *.json *.log);;Tous les fichiers (*)";
inline constexpr const char* fermer = "Fermer";
inline constexpr const char* col_heure = "Heure";
inline constexpr const char* col_numero = "Numéro";
inline constexpr const char* col_nom = "Nom";
inline constexpr const char* col_nom_reseau = "Nom du réseau";
inline constexpr const char* col_nom_carnet = "Nom du carnet";
inline constexpr const char* col_norme = "Norme";
inline constexpr const char* col_controle = "Contrôle";
inline constexpr const char* controle_ok = "correct";
inline constexpr const char* controle_echec = "faux";
inline constexpr const char* filtre_csv = "CSV (*.csv)";
inline constexpr const char* export_impossible = "Impossible d'écrire ";
inline constexpr const char* nombre_appels = " appel(s)";

// Command line and errors (standard error).
inline constexpr const char* prefixe = "ostrevy : ";
inline constexpr const char* option_inconnue = "option inconnue : ";
inline constexpr const char* deja_en_veille = "déjà en veille dans cette session";
inline constexpr const char* demarrage_impossible = "lancement à l'ouverture de session : ";
inline constexpr const char* sans_zone_notification =
    "pas de zone de notification sur ce bureau : les appels sont annoncés et gardés, le menu n'est pas montré";
// The start-at-login entry, up to its Exec= value (the program's path, then " --veille").
inline constexpr const char* entree_demarrage =
    "[Desktop Entry]\nType=Application\nName=Ostrevy veille\n"
    "Comment=Annonce chaque appel de la ligne et le garde dans l'historique\nExec=";
inline constexpr const char* valeur_manquante = "valeur manquante : ";
inline constexpr const char* service_absent = "service de notification absent : ";
inline constexpr const char* import = "import ";
inline constexpr const char* aide =
    "  --veille            veille dans la zone de notification : chaque appel entendu sur l'entrée son est\n"
    "                      annoncé (notification du bureau), nommé d'après le carnet et gardé dans\n"
    "                      l'historique ; options : --carnet FICHIER, --pays CODE, --mqtt URL,\n"
    "                      --entree-son NOM, --historique FICHIER, --importer JOURNAL, --montrer-historique\n";

}  // namespace veille::textes
