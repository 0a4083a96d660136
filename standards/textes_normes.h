// French texts of tavolin-cli's standards mode (--norme): its help, its usage
// line and the messages of a refused field or option.
#pragma once

#include <string>

namespace normes::textes {

inline constexpr const char* prefixe = "tavolin-cli : ";
inline constexpr const char* usage =
    "usage : tavolin-cli --norme etsi|bellcore|dtmf [champs] [signal] [altérations] [--format F]\n"
    "                    -o FICHIER.wav | -o - | --jouer\n";
inline constexpr const char* voir_aide = "tavolin-cli --norme etsi --help pour l'aide\n";

inline constexpr const char* aide =
    "Fabrique le signal d'identification de l'appelant d'une norme courante, pour les bancs d'essai\n"
    "de récepteurs : FSK ETSI (V.23) ou Bellcore (Bell 202), ou DTMF, à la fréquence, au niveau, dans le\n"
    "format et avec les défauts voulus. Chaque option s'écrit --option VALEUR ou --option=VALEUR.\n"
    "\n"
    "Norme et message\n"
    "  --norme etsi|bellcore|dtmf  etsi : V.23, 1300 Hz (1) / 2100 Hz (0), 1200 bit/s, EN 300 659 ;\n"
    "                        bellcore : Bell 202, 1200 Hz (1) / 2200 Hz (0), 1200 bit/s, GR-30 ;\n"
    "                        dtmf : chiffres DTMF (début, numéro, fin) ;\n"
    "                        tdd : téléscripteur des sourds (Baudot, 1400 Hz (1) / 1800 Hz (0), V.18 A)\n"
    "  --texte TEXTE         tdd : le texte envoyé (lettres, chiffres, blanc et - ' $ , : ( + ) # ? . / =)\n"
    "  --debit-tdd 45.45|50  tdd : débit en bit/s (défaut 45.45)\n"
    "  --message appel|attente|0xNN  appel : présentation d'appel (0x80 ; bellcore sdmf 0x04) ;\n"
    "                        attente : indication de message en attente (0x82 ; bellcore sdmf 0x06) ;\n"
    "                        0xNN : tout autre type d'octet, envoyé tel quel (défaut appel)\n"
    "  --trame sdmf|mdmf     bellcore : message simple SDMF (date-heure et numéro, sans nom)\n"
    "                        ou multiple MDMF (défaut mdmf)\n"
    "\n"
    "Champs (chacun facultatif là où la norme le permet)\n"
    "  --date MMJJhhmm       date-heure (défaut : maintenant, heure locale)\n"
    "  --sans-date           pas de paramètre date-heure (impossible en sdmf appel)\n"
    "  --numero CHIFFRES     numéro de l'appelant, chiffres 0 à 9, 20 au plus (10 en bellcore sdmf)\n"
    "  --absence-numero O|P  raison d'absence du numéro : O indisponible, P secret\n"
    "                        (dtmf : B00 ou B10 au lieu du chiffre de début et du numéro ; avec\n"
    "                        --variante, le code de la forme, et I appel international en a-diese)\n"
    "  --nom NOM             nom de l'appelant, ASCII imprimable, 50 caractères au plus en etsi,\n"
    "                        15 en bellcore mdmf, aucun en sdmf ni en dtmf\n"
    "  --absence-nom O|P     raison d'absence du nom : O indisponible, P secret\n"
    "  --type-appel N        etsi : type d'appel, paramètre 0x11 (1 voix, 2 rappel automatique,\n"
    "                        0x81 message en attente), 0 à 255\n"
    "  --indicateur actif|inactif  attente : indicateur visuel (0x0B : 0xFF ou 0x00 ;\n"
    "                        sdmf : 0x42 ou 0x6F trois fois) (défaut actif)\n"
    "  --nb-messages N       etsi, attente : nombre de messages, paramètre 0x13, 0 à 255\n"
    "  --param HEXA          octets bruts ajoutés après les paramètres, en hexadécimal, par ex.\n"
    "                        --param 0D0131 ; l'option peut être répétée\n"
    "  --debut CHIFFRE       dtmf : chiffre de début, 0-9 A-D * # (défaut A)\n"
    "  --fin CHIFFRE         dtmf : chiffre de fin (défaut C)\n"
    "  --variante FORME      dtmf : la chaîne d'une forme en usage, au lieu de --debut et --fin :\n"
    "                        a-c : A numéro, D renvoi, B00 indisponible ou B10 secret, puis C (Belgique,\n"
    "                        Brésil, Danemark, Finlande, Islande, Inde, Pays-Bas, Arabie saoudite, Suède,\n"
    "                        Uruguay) ; a-diese : A numéro #, ou D1# secret, D2# international\n"
    "                        (--absence-numero I), D3# indisponible ; d-c : D numéro C (Taïwan, Koweït) ;\n"
    "                        diese : numéro # (Danemark, Pays-Bas)\n"
    "  --renvoi NUMERO       dtmf a-c : numéro de renvoi (champ D)\n"
    "\n"
    "Séquences de ligne (alerte, acquittement, sonnerie, inversion)\n"
    "  --sequence type2|bt   type2 : appel en cours (signal d'appel), etsi ou bellcore : signal d'alerte\n"
    "                        2130 + 2750 Hz (CAS, DT-AS), acquittement DTMF du terminal, puis les données\n"
    "                        sur 80 bits de marque sans prise de ligne ;\n"
    "                        bt : repos au Royaume-Uni (SIN 227), etsi : inversion de polarité, DT-AS,\n"
    "                        puis les données V.23 avant la première sonnerie\n"
    "  --acquittement D|A|aucun  type2 : chiffre d'acquittement du terminal (défaut D)\n"
    "  --duree-alerte MS     durée du signal d'alerte (défaut 80, bt 100)\n"
    "  --niveau-alerte DBFS  niveau de crête de la tonalité basse de l'alerte (défaut : --niveau)\n"
    "  --torsion-alerte DB   niveau de la tonalité haute moins celui de la basse, -20 à 20 (défaut 0)\n"
    "  --ecart-alerte PCT    écart des fréquences de l'alerte, en %, -20 à 20\n"
    "  --inversion           inversion de polarité de la ligne au début (toujours avec bt)\n"
    "  --sonneries-avant N   sonneries avant les données, 0 à 20 (défaut 0)\n"
    "  --sonneries-apres N   sonneries après les données, 0 à 20 (défaut 0)\n"
    "  --cadence MS,MS,...   sonnerie : durées en millisecondes, sonnerie puis silence, ... (défaut :\n"
    "                        bt 400,200,400,2000 ; bellcore 2000,4000 ; etsi 1500,3500)\n"
    "  --freq-sonnerie HZ    fréquence de la sonnerie, 10 à 100 (défaut 25, bellcore 20)\n"
    "  --niveau-sonnerie DBFS  niveau de crête de la sonnerie (défaut -6)\n"
    "  --apres-sonnerie MS   de la fin de la dernière sonnerie avant les données aux données (défaut 500)\n"
    "\n"
    "Défauts volontaires (pour éprouver les récepteurs)\n"
    "  --longueur N          octet de longueur envoyé à la place du vrai (nombre d'octets entre lui\n"
    "                        et l'octet de contrôle), 0 à 255\n"
    "  --somme-fausse        octet de contrôle faux (le bon plus 1)\n"
    "\n"
    "Signal\n"
    "  --freq HZ             fréquence d'échantillonnage, 8000 à 96000 (défaut 8000)\n"
    "  --niveau DBFS         niveau de crête de chaque tonalité, -60 à 0 dBFS, 0 dBFS étant un sinus\n"
    "                        qui atteint la pleine échelle (défaut -10 ; en dtmf, chacune des deux)\n"
    "  --niveau-dbm0 DBM0    le même niveau en dBm0, avec la référence de G.711 :\n"
    "                        0 dBm0 = -3,14 dBFS (la pleine échelle vaut +3,14 dBm0)\n"
    "  --prise BITS          prise de ligne : bits alternés 0, 1, ... (défaut 300)\n"
    "  --marque BITS         bits de marque (1) avant le message (défaut 180)\n"
    "  --silence-avant MS    silence au début, en millisecondes (défaut 0)\n"
    "  --silence-apres MS    silence à la fin (défaut 0)\n"
    "  --nombre N            messages dans le fichier, 1 à 100 (défaut 1)\n"
    "  --intervalle MS       silence entre deux messages (défaut 500)\n"
    "  --duree-tonalite MS   dtmf : durée de chaque chiffre, 10 à 1000 (défaut 70)\n"
    "  --duree-pause MS      dtmf : pause après chaque chiffre, 0 à 1000 (défaut 70)\n"
    "\n"
    "Altérations\n"
    "  --bruit RSB           bruit blanc gaussien au rapport signal/bruit RSB en dB (-20 à 100), sur tout\n"
    "                        le fichier ; la puissance du signal est celle de ses tonalités\n"
    "  --graine N            graine du bruit : même graine, même bruit (défaut 1)\n"
    "  --ecart-freq PCT      écart des fréquences des tonalités, en %, -20 à 20 (ex. 1.5)\n"
    "  --ecart-debit PCT     écart du débit binaire, en %, -20 à 20\n"
    "  --continu X           composante continue ajoutée, fraction de la pleine échelle, -1 à 1\n"
    "  --gain DB             gain appliqué au signal et au bruit, -60 à 40 dB ;\n"
    "                        le résultat est écrêté à la pleine échelle\n"
    "\n"
    "Format et sortie\n"
    "  --format F            u8 (WAV 8 bits non signé), s16 (16 bits signé, défaut), s24 (24 bits\n"
    "                        signé), f32 (flottant 32 bits), alaw (G.711 A), ulaw (G.711 µ)\n"
    "  -o FICHIER            fichier WAV ; un fichier existant n'est remplacé qu'une fois le nouveau\n"
    "                        entièrement écrit\n"
    "  -o -                  échantillons bruts (sans en-tête, petit-boutistes) sur la sortie\n"
    "                        standard, qui ne doit pas être un terminal ; par exemple :\n"
    "                          ... --format s16 -o - | aplay -t raw -f S16_LE -r 8000 -c 1\n"
    "                          ... --format alaw -o - | sox -t raw -e a-law -b 8 -r 8000 -c 1 - x.wav\n"
    "                        (u8 : -f U8 / -e unsigned -b 8 ; s24 : -f S24_3LE / -e signed -b 24 ;\n"
    "                        f32 : -f FLOAT_LE / -e float -b 32 ; ulaw : -f MU_LAW / -e u-law -b 8 ;\n"
    "                        alaw : -f A_LAW)\n"
    "  --jouer               joue le signal sur la sortie son ; -o devient facultatif\n"
    "  --help                affiche cette aide\n"
    "\n"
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
    "  tavolin-cli --norme etsi --numero 0123456789 --nom \"DUPONT JEAN\" --freq 8000 --format alaw -o - \\\n"
    "      | sox -t raw -e a-law -b 8 -r 8000 -c 1 - appel.wav\n";

// Options.
inline constexpr const char* option_inconnue = "option inconnue";
inline constexpr const char* option_double = "option donnée deux fois";
inline constexpr const char* valeur_manquante = "valeur manquante";
inline constexpr const char* sans_valeur = "cette option ne prend pas de valeur";
inline constexpr const char* argument_en_trop = "argument inattendu : ";
inline constexpr const char* norme_inconnue = "norme inconnue (etsi, bellcore ou dtmf) : ";
inline constexpr const char* message_inconnu = "message inconnu (appel, attente ou 0xNN) : ";
inline constexpr const char* trame_inconnue = "trame inconnue (sdmf ou mdmf) : ";
inline constexpr const char* trame_bellcore = "seulement avec la norme bellcore";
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
inline constexpr const char* sortie_standard = "sortie standard : ";
inline constexpr const char* sortie_terminal = "la sortie standard est un terminal ; redirigez-la vers un fichier ou un programme";
inline constexpr const char* norme_manquante = "valeur de --norme manquante";

// Fields.
inline constexpr const char* date_format = "date-heure incorrecte (8 chiffres MMJJhhmm) : ";
inline constexpr const char* date_plage = "date-heure hors plage (mois 01-12, jour 01-31, heure 00-23, minute 00-59) : ";
inline constexpr const char* numero_chiffres = "numéro incorrect (chiffres 0 à 9 seulement) : ";
inline constexpr const char* numero_trop_long = "numéro trop long pour la norme (";
inline constexpr const char* chiffres_au_plus = " chiffres au plus)";
inline constexpr const char* absence_valeurs = "raison d'absence incorrecte (O indisponible ou P secret)";
inline constexpr const char* absence_et_numero = "raison d'absence et numéro ensemble";
inline constexpr const char* absence_et_nom = "raison d'absence et nom ensemble";
inline constexpr const char* nom_caracteres = "nom incorrect (caractères ASCII imprimables seulement)";
inline constexpr const char* nom_vide = "nom vide";
inline constexpr const char* nom_trop_long = "nom trop long pour la norme (";
inline constexpr const char* caracteres_au_plus = " caractères au plus)";
inline constexpr const char* pas_en_dtmf = "sans objet avec la norme dtmf";
inline constexpr const char* etsi_seulement = "seulement avec la norme etsi";
inline constexpr const char* attente_seulement = "seulement avec --message attente";
inline constexpr const char* pas_de_nom_sdmf = "pas de nom dans un message sdmf";
inline constexpr const char* pas_de_date_sdmf_attente = "pas de date-heure dans un message sdmf d'attente";
inline constexpr const char* sdmf_date = "un message sdmf porte toujours la date-heure";
inline constexpr const char* sdmf_numero = "un message sdmf demande --numero ou --absence-numero";
inline constexpr const char* dtmf_sans_numero = "la norme dtmf demande --numero ou --absence-numero";
inline constexpr const char* variante_inconnue = "forme DTMF inconnue (a-c, a-diese, d-c ou diese) : ";
inline constexpr const char* variante_et_debut_fin = "--debut et --fin sont sans objet avec --variante";
inline constexpr const char* renvoi_forme_a_c = "le numéro de renvoi demande --variante a-c";
inline constexpr const char* absence_sans_code = "cette forme DTMF n'a pas de code d'absence";
inline constexpr const char* dtmf_seulement = "dtmf seulement";
inline constexpr const char* chiffre_dtmf = "chiffre DTMF incorrect (0-9, A-D, * ou #)";
inline constexpr const char* message_trop_long = "message trop long (255 octets de paramètres au plus)";
inline constexpr const char* signal_trop_long = "signal trop long (10 minutes au plus)";
inline constexpr const char* hors_plage = "valeur hors plage : ";
inline constexpr const char* sequence_inconnue = "séquence inconnue (type2 ou bt) : ";
inline constexpr const char* sequence_bt_etsi = "la séquence bt demande la norme etsi";
inline constexpr const char* sequence_type2_fsk = "la séquence type2 demande la norme etsi ou bellcore";
inline constexpr const char* sans_sequence = "seulement avec --sequence";
inline constexpr const char* type2_seulement = "seulement avec --sequence type2";
inline constexpr const char* sans_sonnerie = "seulement avec --sonneries-avant ou --sonneries-apres";
inline constexpr const char* sans_sonnerie_avant = "seulement avec --sonneries-avant";
inline constexpr const char* acquittement_inconnu = "acquittement inconnu (D, A ou aucun)";
inline constexpr const char* cadence_incorrecte = "cadence incorrecte (durées en ms séparées par des virgules, 16 au plus)";
inline constexpr const char* pas_en_tdd = "sans objet avec la norme tdd";
inline constexpr const char* tdd_seulement = "seulement avec la norme tdd";
inline constexpr const char* tdd_sans_texte = "la norme tdd demande --texte";
inline constexpr const char* texte_trop_long = "texte trop long (200 caractères au plus)";
inline constexpr const char* caractere_baudot = "caractère sans code Baudot : ";
inline constexpr const char* debit_tdd_inconnu = "débit tdd inconnu (45.45 ou 50)";
inline constexpr const char* a = " à ";

// Writing.
inline constexpr const char* sndfile_refuse = "écriture du son impossible : ";
inline constexpr const char* sndfile_fermeture = "fermeture";

}  // namespace normes::textes
