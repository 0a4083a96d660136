// Every French text of Ostrevy's receiver window: menus, table columns, detail, status, errors and dialogs.
// The receiver's own texts (standards, fields, check verdicts) come from receiver/textes/textes_recepteur.h.
#pragma once

namespace fenetre_recepteur::textes {

// Window.
inline constexpr const char* titre = "Ostrevy — récepteur";
inline constexpr const char* separateur_titre = " — ";
inline constexpr const char* fichiers = " fichiers";
inline constexpr const char* nom_application = "ostrevy-recepteur";

// Menus.
inline constexpr const char* menu_fichier = "&Fichier";
inline constexpr const char* ouvrir = "&Ouvrir…";
inline constexpr const char* recents = "Fichiers &récents";
inline constexpr const char* aucun_recent = "(aucun)";
inline constexpr const char* exporter_jsonl = "Exporter en JSON &Lines…";
inline constexpr const char* exporter_csv = "Exporter en &CSV…";
inline constexpr const char* enregistrer_ecoute = "Enregistrer l'écoute en &WAV…";
inline constexpr const char* filtre_wav = "WAV (*.wav)";
inline constexpr const char* ecoute_enregistree = "Écoute enregistrée : ";
inline constexpr const char* quitter = "&Quitter";
inline constexpr const char* menu_edition = "&Édition";
inline constexpr const char* copier_ligne = "&Copier la ligne";
inline constexpr const char* menu_ecoute = "É&coute";
inline constexpr const char* ecouter_salve = "Écouter la &salve";
inline constexpr const char* ecouter_visible = "Écouter la partie &visible";
inline constexpr const char* arreter_ecoute = "&Arrêter l'écoute";
inline constexpr const char* bouton_arreter_ecoute = "Arrêter l'écoute (Échap)";
inline constexpr const char* menu_affichage = "&Affichage";
inline constexpr const char* zoom_avant = "Zoom &avant";
inline constexpr const char* zoom_arriere = "Zoom a&rrière";
inline constexpr const char* tout_voir = "&Tout l'enregistrement";
inline constexpr const char* annuler = "Annuler";

// Dialogs.
inline constexpr const char* titre_ouvrir = "Ouvrir un enregistrement";
inline constexpr const char* titre_exporter = "Exporter les salves";
inline constexpr const char* tous_formats = "Enregistrements audio";
inline constexpr const char* tous_fichiers = "Tous les fichiers (*)";
inline constexpr const char* filtre_jsonl = "JSON Lines (*.jsonl)";
inline constexpr const char* filtre_csv = "CSV (*.csv)";

// Table columns.
inline constexpr const char* colonnes[] = {"N°",         "Temps (s)",     "Canal",    "Norme",    "Numéro", "Nom",
                                           "Date-heure", "Niveau (dBFS)", "RSB (dB)", "Contrôle", "Texte"};
// The table's time column, whose cells read m:ss.mmm.
inline constexpr const char* colonne_temps = "Temps";

// Detail of a burst.
inline constexpr const char* aucune_salve = "Aucune salve choisie.";
inline constexpr const char* d_salve = "Salve ";
inline constexpr const char* d_debut = "Début : ";
inline constexpr const char* d_duree = "Durée : ";
inline constexpr const char* d_canal = "Canal : ";
inline constexpr const char* d_norme = "Norme : ";
inline constexpr const char* d_niveau = "Niveau : ";
inline constexpr const char* d_rsb = "RSB estimé : ";
inline constexpr const char* d_alerte = "Signal d'alerte avant : ";
inline constexpr const char* d_octets = "Octets : ";
inline constexpr const char* d_controle = "Contrôle : ";
inline constexpr const char* d_longueur = "Longueur : ";
inline constexpr const char* d_bits = "Bits corrigés : ";
inline constexpr const char* d_prise = "Prise de ligne : ";
inline constexpr const char* d_oui = "oui";
inline constexpr const char* d_non = "non";
inline constexpr const char* d_message = "Message : ";
inline constexpr const char* d_chiffres = "Chiffres DTMF : ";
inline constexpr const char* d_texte = "Texte : ";
inline constexpr const char* d_debit = "Débit : ";
inline constexpr const char* d_cadrage = "Caractères sans bit d'arrêt : ";
inline constexpr const char* d_champs = "Paramètres :";
inline constexpr const char* d_sans_objet = "sans objet (contrôle en échec)";
inline constexpr const char* d_forme = "Forme inhabituelle : ";
inline constexpr const char* d_lecture = "Lecture : ";

// Views.
inline constexpr const char* ensemble_vide = "Ouvrez un enregistrement (Fichier > Ouvrir, ou glissez-le ici).";
inline constexpr const char* detail_trop_large = "Zoomez pour voir la forme d'onde et le spectrogramme";
inline constexpr const char* secondes = " s";
inline constexpr const char* hz = " Hz";
inline constexpr const char* db = "dB";

// Status bar.
inline constexpr const char* lecture = "Lecture de ";
inline constexpr const char* points = "…";
inline constexpr const char* salves_trouvees = " salve(s)";
inline constexpr const char* alertes_trouvees = " signal(s) d'alerte";
inline constexpr const char* annulee = "Lecture annulée : ";
inline constexpr const char* avant_arret = " salve(s) trouvée(s) avant l'arrêt";
inline constexpr const char* erreur = "Erreur : ";
inline constexpr const char* exporte = "Exporté : ";
inline constexpr const char* copie = "Ligne copiée";
inline constexpr const char* lecture_son = "Écoute…";
inline constexpr const char* canal = "Canal ";
inline constexpr const char* canal_montre = "Canal &montré :";

// Live input.
inline constexpr const char* ecoute_directe = "Écoute en &direct…";
inline constexpr const char* titre_entree = "Écoute en direct";
inline constexpr const char* choisir_entree = "Entrée son :";
inline constexpr const char* entree_defaut = "Entrée par défaut";
inline constexpr const char* en_direct = "Écoute en direct";
inline constexpr const char* arreter = "Arrêter";
inline constexpr const char* arretee = "Écoute arrêtée : ";
inline constexpr const char* entendues = " salve(s) entendue(s)";
inline constexpr const char* entree_indisponible = "entrée son indisponible : ";
inline constexpr const char* entree_perdue = "l'entrée son s'est arrêtée";
inline constexpr const char* impossible_ecouter = "Impossible d'écouter l'entrée : ";
inline constexpr const char* crete = "crête ";
inline constexpr const char* ecretage = " — ÉCRÊTAGE";
inline constexpr const char* silence = " — silence";

// Errors.
inline constexpr const char* impossible_lire = "Impossible de lire « ";
inline constexpr const char* guillemet_fin = " » : ";
inline constexpr const char* impossible_ecrire = "Impossible d'écrire « ";
inline constexpr const char* erreur_ecriture = "erreur d'écriture";

// ostrevy --recepteur on the command line.
inline constexpr const char* option_recepteur = "--recepteur";

}  // namespace fenetre_recepteur::textes

// ostrevy's own help, after the analyser's.
namespace fenetre_recepteur::textes {
inline constexpr const char* aide_lancement =
    "Autre fenêtre : ostrevy --recepteur [FICHIER...] ouvre la fenêtre du récepteur, un onglet par fichier :\n"
    "tout enregistrement lu par libsndfile, ses salves V.23, Bell 202 et DTMF, le signal et son spectrogramme.\n";
}  // namespace fenetre_recepteur::textes
