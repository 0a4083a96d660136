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

// ostrevy-cli --recepteur.
namespace ostrevy::textes_cli_recepteur {
inline constexpr const char* usage =
    "usage : ostrevy-cli --recepteur [--json | --jsonl] [--brut ENCODAGE --freq HZ --canaux N]\n"
    "                    [--journal FICHIER] [--crochet COMMANDE] [--carnet FICHIER [--pays CODE]]\n"
    "                    [--mqtt URL] [--mesures] [--calibrage NIVEAU] [--norme-attendue NOM]\n"
    "                    [--conformite] [--fils N] [--] {FICHIER | -} [...]\n"
    "        ostrevy-cli --recepteur --capture [--entree-son NOM] [--freq HZ] [options de sortie]\n"
    "        ostrevy-cli --recepteur --entrees\n";
inline constexpr const char* aide =
    "Cherche dans chaque enregistrement (tout format lu par libsndfile, 8000 à 192000 Hz, chaque canal)\n"
    "les salves d'identification de l'appelant V.23, Bell 202 et DTMF, et les affiche.\n"
    "  -                   lit l'entrée standard (un tube, une FIFO, un périphérique sont lus au fil de l'eau)\n"
    "  --json              un objet JSON par fichier, sur une ligne\n"
    "  --jsonl             un objet JSON par salve ou signal d'alerte, sur une ligne, écrit dès qu'il est décidé\n"
    "  --brut ENCODAGE     échantillons sans en-tête : u8, s8, s16, s24, s32, f32, alaw, ulaw (petit-boutiste)\n"
    "  --freq HZ           fréquence des échantillons bruts (8000 par défaut) ; en capture, celle demandée\n"
    "  --canaux N          nombre de canaux des échantillons bruts (1 par défaut)\n"
    "  --capture           écoute l'entrée son par défaut (SDL2), jusqu'à Ctrl-C ou SIGTERM\n"
    "  --entree-son NOM    écoute cette entrée son (voir --entrees)\n"
    "  --entrees           affiche les entrées son, une par ligne\n"
    "  --fils N            fichiers, ou canaux d'un fichier, décodés côte à côte sur N fils (par défaut un\n"
    "                      par cœur ; 1 : l'un après l'autre) ; les résultats restent dans l'ordre des entrées\n"
    "  --journal FICHIER   ajoute chaque salve à ce fichier (JSON Lines, écrit sur le disque à chaque ligne,\n"
    "                      rouvert sur SIGHUP)\n"
    "  --crochet COMMANDE  lance COMMANDE (mots séparés par des blancs, sans shell) pour chaque salve : les\n"
    "                      champs dans des variables OSTREVY_*, l'objet JSON sur son entrée standard\n"
    "  --carnet FICHIER    nomme chaque appelant d'après ce carnet d'adresses (vCard ou CSV nom,numéro),\n"
    "                      à côté du nom donné par le réseau\n"
    "  --pays CODE         pays des numéros sans indicatif (FR par défaut)\n"
    "  --mqtt URL          publie chaque appel en JSON sur mqtt://hôte[:port][/sujet] (ostrevy/appels par\n"
    "                      défaut), avec le message de découverte de Home Assistant\n"
    "  --mesures           affiche sous chaque salve ses mesures (fréquences, débit, niveaux, torsion, bits de\n"
    "                      prise, de marque et d'arrêt, durées) jugées contre sa norme ; en JSON, toujours\n"
    "                      dans la clé mesures\n"
    "  --calibrage NIVEAU  ce que mesure sur la ligne un sinus à pleine échelle (0 dBFS), par ex. 3.14dBm ou\n"
    "                      -2dBV : les niveaux sont alors jugés dans l'unité de la norme\n"
    "  --norme-attendue NOM  juge chaque salve contre cette norme (etsi, bellcore, bt, aclip, ntt, dtmf, tdd)\n"
    "                      au lieu de celle reconnue\n"
    "  --conformite        statut 1 dès qu'une mesure est hors limite\n"
    "  --                  termine les options\n"
    "  --help              affiche cette aide\n"
    "  --version           affiche la version\n"
    "Statut : 0 chaque entrée a donné une salve correcte et aucun crochet n'a échoué, 1 sinon, 2 une erreur\n"
    "d'usage ; arrêté par SIGINT ou SIGTERM, 128 plus le numéro du signal (0 en capture, 1 si un crochet a échoué).\n";
inline constexpr const char* option_inconnue = "option inconnue : ";
inline constexpr const char* valeur_manquante = "valeur manquante : ";
inline constexpr const char* encodage_inconnu = "encodage inconnu : ";
inline constexpr const char* frequence_incorrecte = "fréquence incorrecte (8000 à 192000 Hz) : ";
inline constexpr const char* canaux_incorrects = "nombre de canaux incorrect (1 à 256) : ";
inline constexpr const char* fils_incorrects = "nombre de fils incorrect (1 à 256) : ";
inline constexpr const char* aucune_entree = "aucun fichier";
inline constexpr const char* capture_et_fichiers = "--capture ne prend pas de fichier";
inline constexpr const char* json_exclusifs = "--json et --jsonl s'excluent";
inline constexpr const char* crochet_vide = "commande vide : --crochet";
inline constexpr const char* calibrage_incorrect = "calibrage incorrect (un nombre suivi de dBm ou dBV) : ";
inline constexpr const char* norme_inconnue = "norme inconnue (etsi, bellcore, bt, aclip, ntt, dtmf, tdd) : ";
inline constexpr const char* journal = "journal ";
inline constexpr const char* crochet = "crochet ";
inline constexpr const char* entree_son = "entrée son";
inline constexpr const char* entree_indisponible = "entrée son indisponible, nouvel essai chaque seconde : ";
inline constexpr const char* entree_retrouvee = "entrée son ouverte : ";
inline constexpr const char* entree_perdue = "entrée son perdue, nouvel essai chaque seconde";
inline constexpr const char* aucune_entree_son = "aucune entrée son listée (l'entrée par défaut peut servir)";
inline constexpr const char* progression = "réception : ";
inline constexpr const char* freq_sans_brut = "--freq ne sert qu'avec --brut ou --capture";
inline constexpr const char* canaux_sans_brut = "--canaux ne sert qu'avec --brut";
// A hook that failed, and what a stop leaves of the hooks.
inline constexpr const char* salve_de = "salve de ";
inline constexpr const char* code_de_retour = "code de retour ";
inline constexpr const char* arrete_par_signal = "arrêté par le signal ";
inline constexpr const char* arrete_au_bout_de = "arrêté au bout de ";
inline constexpr const char* delai_depasse = " s (délai dépassé)";
inline constexpr const char* lancement_impossible = "lancement impossible : ";
inline constexpr const char* abandonne_file_pleine = "abandonné, plus de salves en attente que ";
inline constexpr const char* arret_crochets = "arrêt : crochets non attendus : ";
inline constexpr const char* en_cours_arretes = " en cours (arrêtés), ";
inline constexpr const char* en_attente_non_lances = " en attente (non lancés)";
// The log, opened again on SIGHUP.
inline constexpr const char* ancien_garde = " ; les salves vont encore dans l'ancien fichier";
inline constexpr const char* journal_rouvert = " : rouvert";
// The sound input, when it is not read in time.
inline constexpr const char* audio_perdu = "entrée son lue en retard : échantillons perdus, ";
inline constexpr const char* audio_perdu_total = " s au total";
// The calls' module (address book, MQTT) that cannot be opened: the reason follows.
inline constexpr const char* appels_indisponibles =
    "--carnet, --pays et --mqtt indisponibles : ";
}  // namespace ostrevy::textes_cli_recepteur
