// Every French text of the receiver: errors of the audio reader, labels of the message layer, the text and
// JSON output of `ostrevy-cli --recepteur`.
#pragma once

namespace recepteur::textes {

// Audio reader.
inline constexpr const char* fichier_introuvable = "fichier introuvable";
inline constexpr const char* acces_refuse = "accès au fichier refusé";
inline constexpr const char* est_un_dossier = "c'est un dossier, pas un fichier audio";
inline constexpr const char* fichier_vide = "fichier vide";
inline constexpr const char* pas_audio = "ce n'est pas un fichier audio d'un format connu";
inline constexpr const char* fichier_endommage = "fichier audio endommagé ou tronqué";
inline constexpr const char* frequence_hors_plage = "fréquence d'échantillonnage hors plage (8000 à 192000 Hz) : ";
inline constexpr const char* frequence_nulle =
    "fréquence d'échantillonnage nulle ou absente dans l'en-tête (8000 à 192000 Hz attendus)";
inline constexpr const char* aucun_canal = "aucun canal audio";
inline constexpr const char* trop_de_canaux = "trop de canaux (256 au plus) : ";
inline constexpr const char* erreur_lecture = "erreur de lecture : ";
// A live input that fell behind the wall clock: "entrée standard : interrompue à 12.500 s, 150.020 s de retard".
inline constexpr const char* interruption = " : interrompue à ";
inline constexpr const char* interruption_retard = ", retard de ";
inline constexpr const char* ouverture_interrompue = "arrêt demandé avant que la FIFO ait un écrivain";
inline constexpr const char* fichier_tronque = "fichier tronqué : les données s'arrêtent avant la fin annoncée";
inline constexpr const char* lues_sur = " s lues sur ";
inline constexpr const char* annoncees = " s annoncées";
inline constexpr const char* en_tete_incoherent =
    "en-tête incohérent : fréquence d'échantillonnage, nombre de canaux ou longueur impossibles";
inline constexpr const char* flux_impossible = "ce format (";
inline constexpr const char* flux_impossible_fin =
    ") ne se lit pas par un tube au-delà de 1 Mio : sa lecture revient en arrière dans le fichier, ce qu'un tube "
    "ne permet pas ; donnez le fichier par son nom";
inline constexpr const char* ogg_incomplet = " (en-têtes Ogg incomplets)";
inline constexpr const char* ogg_sans_fin = " (la dernière page Ogg ne marque pas la fin du flux)";
inline constexpr const char* en_flux_seulement =
    " ; au-delà de 1 Mio, un tube ne se lit qu'en WAV, AIFF, AU, W64, RF64 (PCM, flottant, A-law, µ-law), WAV IMA "
    "ADPCM, MS ADPCM et GSM, FLAC, MPEG et Ogg (Vorbis, Opus) : donnez un autre format par son nom";
inline constexpr const char* suite_non_lue =
    "la suite de l'entrée n'est pas lue : d'autres données (un autre fichier ?) suivent la fin de celui-ci, "
    "à partir de l'octet ";
inline constexpr const char* entree_standard = "entrée standard";
inline constexpr const char* memoire_insuffisante = "mémoire insuffisante pour ce fichier";

// Standards.
inline constexpr const char* norme_v23 = "V.23 (ETSI)";
inline constexpr const char* norme_v23_ntt = "V.23 (NTT)";
inline constexpr const char* norme_bell202 = "Bell 202 (Telcordia)";
inline constexpr const char* norme_dtmf = "DTMF";
inline constexpr const char* norme_tdd = "TDD (Baudot)";
inline constexpr const char* type_tdd = "texte de téléscripteur";
inline constexpr const char* p_texte = "texte";
inline constexpr const char* bit_s = " bit/s";
inline constexpr const char* erreurs_cadrage = " caractère(s) sans bit d'arrêt";

// Message types.
inline constexpr const char* type_etablissement = "établissement d'appel (MDMF)";
inline constexpr const char* type_message_attente = "indication de message en attente (MDMF)";
inline constexpr const char* type_sdmf_appel = "identification de l'appelant (SDMF)";
inline constexpr const char* type_sdmf_attente = "indication de message en attente (SDMF)";
inline constexpr const char* type_taxation = "information de taxation";
inline constexpr const char* type_sms = "service de messages courts";
inline constexpr const char* type_ntt_appel = "identification de l'appelant (NTT)";
inline constexpr const char* type_inconnu = "type de message inconnu";

// Parameters.
inline constexpr const char* p_date_heure = "date et heure";
inline constexpr const char* p_numero_appelant = "numéro de l'appelant";
inline constexpr const char* p_numero_appele = "numéro appelé";
inline constexpr const char* p_numero_annuaire = "numéro d'annuaire";
inline constexpr const char* p_absence_numero = "raison de l'absence du numéro";
inline constexpr const char* p_raison_renvoi = "raison du renvoi";
inline constexpr const char* p_qualificatif = "qualificatif de l'appel";
inline constexpr const char* p_nom_appelant = "nom de l'appelant";
inline constexpr const char* p_absence_nom = "raison de l'absence du nom";
inline constexpr const char* p_indicateur_message = "indicateur de message en attente";
inline constexpr const char* p_identifiant_message = "identifiant du message";
inline constexpr const char* p_type_appel = "type d'appel";
inline constexpr const char* p_nombre_messages = "nombre de messages";
inline constexpr const char* p_numero_renvoi = "numéro de renvoi";
inline constexpr const char* p_numero_compose = "numéro composé";
inline constexpr const char* p_numero_complementaire = "numéro complémentaire de l'appelant";
inline constexpr const char* p_type_renvoi = "type d'appel renvoyé";
inline constexpr const char* p_type_appelant = "type d'appelant";
inline constexpr const char* p_taxe = "taxe";
inline constexpr const char* p_taxe_supplementaire = "taxe supplémentaire";
inline constexpr const char* p_duree_appel = "durée de l'appel";
inline constexpr const char* p_affichage = "information à afficher";
inline constexpr const char* p_service = "information de service";
inline constexpr const char* p_description_appelant = "description du numéro de l'appelant";
inline constexpr const char* p_description_compose = "description du numéro composé";
inline constexpr const char* p_inconnu = "paramètre inconnu";
inline constexpr const char* p_tronque = "paramètre tronqué";
inline constexpr const char* p_reste = "octets en trop";
inline constexpr const char* p_chiffres_dtmf = "chiffres";
inline constexpr const char* p_forme_dtmf = "forme";
inline constexpr const char* p_renvoi_ou_appelant = "numéro de renvoi (a-c) ou de l'appelant (d-c)";
inline constexpr const char* ou = " ou ";
inline constexpr const char* appel_international = "appel international";

// Values.
inline constexpr const char* indisponible = "indisponible";
inline constexpr const char* secret = "secret (appel privé)";
inline constexpr const char* actif = "actif";
inline constexpr const char* inactif = "inactif";
inline constexpr const char* appel_vocal = "appel vocal";
inline constexpr const char* rappel_libre = "rappel sur libre";
inline constexpr const char* appel_message = "appel de messagerie";
inline constexpr const char* longue_distance = "longue distance";
inline constexpr const char* cabine_publique = "cabine publique";
inline constexpr const char* conflit_service = "conflit de service";
inline constexpr const char* valeur_inconnue = "valeur inconnue";

// Text output.
inline constexpr const char* salve = "salve ";
inline constexpr const char* salves = " salve(s)";
inline constexpr const char* a = " à ";
inline constexpr const char* s = " s";
inline constexpr const char* canal = "canal ";
inline constexpr const char* niveau = "niveau ";
inline constexpr const char* dbfs = " dBFS";
inline constexpr const char* rsb = "RSB ";
inline constexpr const char* db = " dB";
inline constexpr const char* prise_de_ligne = "prise de ligne";
inline constexpr const char* octets = "octets : ";
inline constexpr const char* nom_carnet = "nom dans le carnet : ";
inline constexpr const char* controle = "contrôle : ";
inline constexpr const char* controle_ok = "correct";
inline constexpr const char* controle_echec = "ÉCHEC";
inline constexpr const char* longueur_etsi = "longueur comptant les octets qui la suivent";
inline constexpr const char* longueur_entiere = "longueur comptant le message entier";
inline constexpr const char* longueur_ntt = "trame NTT (parité et CRC)";
inline constexpr const char* bits_corriges = " bit(s) corrigé(s)";
// A message whose check holds and whose structure or reading is doubtful.
inline constexpr const char* forme_inhabituelle = "forme inhabituelle : ";
inline constexpr const char* type_parametre_inconnu = "type de paramètre inconnu";
inline constexpr const char* hors_ascii = "caractère hors ASCII";
inline constexpr const char* parametres_debordent = "paramètres débordant la longueur";
inline constexpr const char* sans_parametre = "aucun paramètre";
inline constexpr const char* forme_sdmf_inattendue = "champs inattendus";
inline constexpr const char* verdict = "verdict : ";
inline constexpr const char* sans_controle_tdd = "aucun, le TDD n'en a pas";
inline constexpr const char* confiance = "confiance ";
inline constexpr const char* douteux = "douteux";
inline constexpr const char* sans_controle = "sans contrôle";  // a TDD burst's verdict in a word
inline constexpr const char* pres_decision = "une lecture voisine passe aussi le contrôle";
inline constexpr const char* message = "message : ";
inline constexpr const char* debut_fin_dtmf = "début ";
inline constexpr const char* fin_dtmf = ", fin ";
inline constexpr const char* absent = "absent";
inline constexpr const char* erreur = "erreur : ";
inline constexpr const char* progression = "réception : ";
inline constexpr const char* alerte = "signal d'alerte ";
inline constexpr const char* duree = "durée ";
inline constexpr const char* ms = " ms";
inline constexpr const char* hz = " Hz";
inline constexpr const char* torsion = "torsion ";
inline constexpr const char* suivie_de_salve = "suivi de la salve ";
inline constexpr const char* sans_salve = "sans salve après lui";

}  // namespace recepteur::textes
