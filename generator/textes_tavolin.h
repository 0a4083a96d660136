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

// The tavolin command line: tavolin [--normes].
namespace textes_lancement {
inline constexpr const char* usage = "usage : tavolin [--normes] [--help] [--version] [options de Qt]\n";
inline constexpr const char* aide =
    "Ouvre la fenêtre de Tavolin : le signal CLIP V.23 de la date-heure et du numéro, joué et enregistré.\n"
    "  --normes   ouvre le banc d'essai des normes (ETSI, Bellcore, BT, ACLIP, NTT, DTMF, TDD) à la place\n"
    "  --help     affiche cette aide\n"
    "  --version  affiche la version\n"
    "Sans fenêtre, pour un script : tavolin-cli --help.\n";
}  // namespace textes_lancement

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

namespace textes_normes {
inline constexpr const char* prefixe = "tavolin-cli : ";
inline constexpr const char* usage =
    "usage : tavolin-cli --norme etsi|bellcore|dtmf|tdd|bt|aclip|ntt [champs] [signal] [altérations]\n"
    "                    [--format F] -o FICHIER.wav | -o - | --jouer\n";
inline constexpr const char* voir_aide = "tavolin-cli --norme etsi --help pour l'aide\n";

// Refused options.
inline constexpr const char* option_inconnue = "option inconnue";
inline constexpr const char* option_double = "option donnée deux fois";
inline constexpr const char* valeur_manquante = "valeur manquante";
inline constexpr const char* sans_valeur = "cette option ne prend pas de valeur";
inline constexpr const char* argument_en_trop = "argument inattendu : ";
inline constexpr const char* norme_inconnue = "norme inconnue (etsi, bellcore, bt, aclip, ntt, dtmf ou tdd) : ";
inline constexpr const char* message_inconnu = "message inconnu (appel, attente ou 0xNN) : ";
inline constexpr const char* trame_inconnue = "trame inconnue (sdmf ou mdmf) : ";
inline constexpr const char* trame_bellcore = "seulement avec la norme bellcore ou aclip";
inline constexpr const char* indicateur_inconnu = "indicateur inconnu (actif ou inactif) : ";
inline constexpr const char* format_inconnu = "format inconnu (u8, s16, s24, f32, alaw ou ulaw) : ";
inline constexpr const char* nombre_incorrect = "nombre incorrect : ";
inline constexpr const char* entier_incorrect = "nombre entier incorrect : ";
inline constexpr const char* octet_incorrect = "valeur incorrecte (0 à 255) : ";
inline constexpr const char* hexa_incorrect = "octets hexadécimaux incorrects : ";
inline constexpr const char* un_caractere = "un seul caractère attendu : ";
inline constexpr const char* niveau_double = "--niveau et --niveau-dbm0 ensemble";
inline constexpr const char* date_et_sans_date = "--date et --sans-date ensemble";
inline constexpr const char* sortie_manquante = "option -o ou --jouer manquante";
inline constexpr const char* sortie_terminal =
    "la sortie standard est un terminal ; redirigez-la vers un fichier ou un programme";
inline constexpr const char* norme_manquante = "valeur de --norme manquante";
inline constexpr const char* memoire_insuffisante = "mémoire insuffisante pour ce signal";

// The help around the options' own lines, which come from their table.
inline constexpr const char* introduction =
    "Fabrique le signal d'identification de l'appelant d'une norme courante, pour les bancs d'essai\n"
    "de récepteurs : FSK ETSI (V.23) ou Bellcore (Bell 202), ou DTMF, à la fréquence, au niveau, dans le\n"
    "format et avec les défauts voulus. Chaque option s'écrit --option VALEUR ou --option=VALEUR.\n";
inline constexpr const char* rubriques[] = {
    "Norme et message",
    "Champs (chacun facultatif là où la norme le permet)",
    "Séquences de ligne (alerte, acquittement, sonnerie, inversion)",
    "Défauts volontaires (pour éprouver les récepteurs)",
    "Signal",
    "Altérations",
    "Format et sortie",
};
inline constexpr const char* conclusion =
    "Le fichier dure 10 minutes au plus.\n"
    "Sorties : 0 réussite, 1 échec de l'écriture, 2 option ou champ refusé (rien n'est écrit).\n"
    "\n"
    "Exemples\n"
    "  tavolin-cli --norme etsi --date 12251830 --numero 0123456789 --nom \"DUPONT JEAN\" -o etsi.wav\n"
    "  tavolin-cli --norme etsi --message attente --indicateur actif --nb-messages 3 -o mwi.wav\n"
    "  tavolin-cli --norme etsi --absence-numero P --freq 48000 --format f32 --bruit 20 -o secret.wav\n"
    "  tavolin-cli --norme bellcore --trame sdmf --date 03141559 --numero 5551234567 -o sdmf.wav\n"
    "  tavolin-cli --norme bellcore --numero 5551234567 --nom \"SMITH JOHN\" --freq 22050 -o mdmf.wav\n"
    "  tavolin-cli --norme bellcore --message attente --indicateur inactif -o mwi_off.wav\n"
    "  tavolin-cli --norme dtmf --numero 0123456789 --debut A --fin C --duree-tonalite 60 -o dtmf.wav\n"
    "  tavolin-cli --norme bellcore --sequence type2 --numero 5551234567 --nom \"SMITH JOHN\" -o attente.wav\n"
    "  tavolin-cli --norme etsi --sequence bt --numero 0123456789 --sonneries-apres 2 -o bt.wav\n"
    "  tavolin-cli --norme bellcore --numero 5551234567 --sonneries-avant 1 --sonneries-apres 1 -o ligne.wav\n"
    "  tavolin-cli --norme tdd --texte \"HELLO GA\" --debit-tdd 45.45 -o tdd.wav\n"
    "  tavolin-cli --norme bt --date 12251830 --numero 01632960123 --nom \"BLOGGS JOE\" -o bt.wav\n"
    "  tavolin-cli --norme ntt --numero 0312345678 --numero-appele 0120444444 -o ntt.wav\n"
    "  tavolin-cli --norme etsi --numero 0123456789 --nom \"DUPONT JEAN\" --freq 8000 --format alaw -o - \\\n"
    "      | sox -t raw -e a-law -b 8 -r 8000 -c 1 - appel.wav\n";
}  // namespace textes_normes

// The test-bench window (tavolin --normes).
namespace textes_fenetre_normes {
inline constexpr const char* titre = "Tavolin — banc d'essai des normes";
inline constexpr const char* page_message = "Message";
inline constexpr const char* page_signal = "Signal";
inline constexpr const char* page_sequence = "Séquence de ligne";
inline constexpr const char* sequence = "Séquence";
inline constexpr const char* sans_sequence = "aucune (les données seules)";
inline constexpr const char* type2 = "appel en cours (type II)";
inline constexpr const char* sequence_bt = "BT au repos (SIN 227)";
inline constexpr const char* acquittement = "Acquittement du terminal";
inline constexpr const char* aucun = "aucun";
inline constexpr const char* duree_alerte = "Durée de l'alerte (ms)";
inline constexpr const char* niveau_alerte = "Niveau de l'alerte (dBFS)";
inline constexpr const char* torsion_alerte = "Torsion de l'alerte (dB)";
inline constexpr const char* ecart_alerte = "Écart de l'alerte (%)";
inline constexpr const char* inversion = "inversion de polarité au début";
inline constexpr const char* sonneries_avant = "Sonneries avant les données";
inline constexpr const char* sonneries_apres = "Sonneries après les données";
inline constexpr const char* cadence = "Cadence (ms, ms, …)";
inline constexpr const char* freq_sonnerie = "Fréquence de sonnerie (Hz)";
inline constexpr const char* niveau_sonnerie = "Niveau de sonnerie (dBFS)";
inline constexpr const char* apres_sonnerie = "De la sonnerie aux données (ms)";
inline constexpr const char* alerte_lue = "signal d'alerte à ";
inline constexpr const char* partie_sonneries = "sonnerie";
inline constexpr const char* partie_alerte = "alerte";
inline constexpr const char* partie_attente = "attente de l'acquittement";
inline constexpr const char* partie_donnees = "données";
inline constexpr const char* norme = "Norme";
inline constexpr const char* etsi = "ETSI (V.23)";
inline constexpr const char* bellcore = "Bellcore (Bell 202)";
inline constexpr const char* dtmf = "DTMF";
inline constexpr const char* tdd = "TDD (Baudot)";
inline constexpr const char* bt = "BT (Royaume-Uni)";
inline constexpr const char* aclip = "ACLIP (Singapour)";
inline constexpr const char* ntt = "NTT (Japon)";
inline constexpr const char* numero_appele = "Numéro composé";
inline constexpr const char* texte_tdd = "Texte TDD";
inline constexpr const char* debit_tdd = "Débit TDD (bit/s)";
inline constexpr const char* message = "Message";
inline constexpr const char* appel = "établissement d'appel";
inline constexpr const char* attente = "indication de message en attente";
inline constexpr const char* autre_type = "autre type (0xNN)";
inline constexpr const char* type_brut = "Type (0xNN)";
inline constexpr const char* trame = "Trame";
inline constexpr const char* date = "Date-heure";
inline constexpr const char* numero = "Numéro";
inline constexpr const char* absence_numero = "Absence du numéro";
inline constexpr const char* nom = "Nom";
inline constexpr const char* absence_nom = "Absence du nom";
inline constexpr const char* aucune = "aucune";
inline constexpr const char* indisponible = "O indisponible";
inline constexpr const char* secret = "P secret";
inline constexpr const char* type_appel = "Type d'appel";
inline constexpr const char* indicateur = "Indicateur";
inline constexpr const char* actif = "actif";
inline constexpr const char* inactif = "inactif";
inline constexpr const char* nb_messages = "Messages en attente";
inline constexpr const char* param = "Paramètres bruts (hexa)";
inline constexpr const char* variante = "Forme DTMF";
inline constexpr const char* renvoi = "Numéro de renvoi";
inline constexpr const char* debut = "Chiffre de début";
inline constexpr const char* fin = "Chiffre de fin";
inline constexpr const char* defauts = "Défauts volontaires";
inline constexpr const char* longueur = "Octet de longueur forcé";
inline constexpr const char* somme_fausse = "octet de contrôle faux";
inline constexpr const char* frequence = "Fréquence (Hz)";
inline constexpr const char* format = "Format";
inline constexpr const char* niveau = "Niveau";
inline constexpr const char* prise = "Prise de ligne (bits)";
inline constexpr const char* marque = "Marque (bits)";
inline constexpr const char* silence_avant = "Silence avant (ms)";
inline constexpr const char* silence_apres = "Silence après (ms)";
inline constexpr const char* nombre = "Messages dans le fichier";
inline constexpr const char* intervalle = "Intervalle (ms)";
inline constexpr const char* duree_tonalite = "Durée d'un chiffre (ms)";
inline constexpr const char* duree_pause = "Pause après un chiffre (ms)";
inline constexpr const char* alterations = "Altérations";
inline constexpr const char* bruit = "Bruit, RSB (dB)";
inline constexpr const char* graine = "Graine du bruit";
inline constexpr const char* ecart_freq = "Écart des fréquences (%)";
inline constexpr const char* ecart_debit = "Écart du débit (%)";
inline constexpr const char* continu = "Composante continue";
inline constexpr const char* gain = "Gain (dB)";
inline constexpr const char* autres_options = "Autres options";
inline constexpr const char* aide_autres =
    "toute autre option, écrite comme sur la ligne de commande\n(tavolin-cli --norme etsi --help les donne toutes)";
inline constexpr const char* guillemet_ouvert = "autres options : guillemet non fermé";
inline constexpr const char* sans_objet_ici = "sans objet dans cette fenêtre";
inline constexpr const char* apercu = "Ce qui sera envoyé";
inline constexpr const char* octets = "Octets";
inline constexpr const char* champs_lus = "Lu par le récepteur";
inline constexpr const char* commande = "Commande";
inline constexpr const char* copier = "Copier";
inline constexpr const char* envoi = "Envoi";
inline constexpr const char* sortie_son = "Sortie son";
inline constexpr const char* sortie_defaut = "sortie par défaut";
inline constexpr const char* envoyer = "&Envoyer";
inline constexpr const char* repeter = "&Répéter";
inline constexpr const char* toutes_les = "toutes les";
inline constexpr const char* secondes = " s";
inline constexpr const char* arreter = "Arrê&ter";
inline constexpr const char* envois = "envois : ";
inline constexpr const char* enregistrer = "Enre&gistrer le signal…";
inline constexpr const char* enregistrer_reglage = "Enregistrer le réglage…";
inline constexpr const char* charger_reglage = "&Charger un réglage…";
inline constexpr const char* filtre_wav = "WAV (*.wav)";
inline constexpr const char* filtre_reglage = "Réglage Tavolin (*.tavolin)";
inline constexpr const char* controle = "contrôle ";
inline constexpr const char* crc16 = "contrôle CRC-16, octet bas puis haut : ";
inline constexpr const char* chiffres = "chiffres ";
inline constexpr const char* texte = "texte ";
inline constexpr const char* duree = "durée : ";
inline constexpr const char* echantillons = " échantillons";
inline constexpr const char* aucune_salve = "aucune salve reçue";
inline constexpr const char* pret = "prêt";
inline constexpr const char* periode_courte = "la période est plus courte que le signal";
inline constexpr const char* son_indisponible = "aucune sortie son utilisable";
inline constexpr const char* reglage_illisible = "réglage illisible : ";
inline constexpr const char* ligne = ", ligne ";
inline constexpr const char* pas_du_texte = "pas du texte UTF-8";
inline constexpr const char* caractere_de_controle = "caractère de contrôle";
inline constexpr const char* pas_une_option = "une option --NOM était attendue";
inline constexpr const char* valeur_inconnue = "valeur inconnue";
inline constexpr const char* enregistre = "enregistré : ";
inline constexpr const char* reglage_enregistre = "réglage enregistré : ";
inline constexpr const char* octets_ecrits = " octets";
inline constexpr const char* option_cli = "tavolin-cli ";
inline constexpr const char* fichier_exemple = "signal.wav";
}  // namespace textes_fenetre_normes

}  // namespace tavolin
