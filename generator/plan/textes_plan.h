// French texts of the test plans: the plan file's refusals, tavolin-cli --plan's usage, help and errors, the
// report's headings and the "Plan d'essai" tab's labels.
#pragma once

namespace plan::textes {

// The plan file.
inline constexpr const char* ligne = "ligne ";
inline constexpr const char* guillemet = "guillemet non fermé";
inline constexpr const char* sans_objet = "sans objet dans un plan";
inline constexpr const char* fois_plage = "valeur hors plage : 1 à 100000 : ";
inline constexpr const char* pause_plage = "valeur hors plage : 0 à 3600 : ";
inline constexpr const char* attendu_inconnu = "attendu inconnu (champs ou rien) : ";
inline constexpr const char* plan_vide = "le plan n'a aucune étape";
inline constexpr const char* plan_illisible = "plan illisible : ";

// tavolin-cli --plan and --plan-type.
inline constexpr const char* prefixe = "tavolin-cli : ";
inline constexpr const char* usage =
    "usage : tavolin-cli --plan PLAN (--jouer [--sortie-son NOM] | -o DOSSIER) [--journal JOURNAL | --reprendre "
    "JOURNAL]\n"
    "                    [--reponse-commande CMD | --reponse-serie PERIPHERIQUE [--init-modem COMMANDES] |\n"
    "                     --reponse-flux CMD] [--rapport BASE]\n"
    "        tavolin-cli --plan-type NORME [--groupe GROUPE] [-o PLAN]\n"
    "        tavolin-cli --sorties-son\n";
inline constexpr const char* voir_aide = "tavolin-cli --plan --help pour l'aide\n";
inline constexpr const char* aide =
    "Déroule un plan d'essai : chaque ligne du plan donne les options --norme d'un signal (celles de\n"
    "tavolin-cli --norme), --fois N (envois, défaut 1), --pause S (secondes après chaque envoi joué ou écouté\n"
    "sur une ligne, défaut 2), --attendu champs|rien (ce que l'appareil doit afficher), --groupe NOM et\n"
    "--limite TEXTE. Les lignes vides et celles qui commencent par # sont ignorées.\n"
    "  --plan PLAN                 le plan à dérouler\n"
    "  --jouer                     envoie chaque signal sur la sortie son\n"
    "  --sortie-son NOM            cette sortie son (défaut : la sortie par défaut ; voir --sorties-son)\n"
    "  --sorties-son               affiche les sorties son, une par ligne\n"
    "  -o DOSSIER                  écrit un fichier WAV par envoi (NNN-KKKK.wav : étape, essai)\n"
    "  --journal JOURNAL           consigne chaque envoi (JSON Lines, écrit sur le disque avant le suivant)\n"
    "  --reprendre JOURNAL         reprend au premier envoi absent du journal, et le complète\n"
    "  --reponse-commande CMD      après chaque envoi, lance CMD (sh -c) et lit ce qu'elle affiche : lignes\n"
    "                              DATE =, TIME =, NMBR =, NAME = ou objets JSON d'ostrevy-cli --recepteur ;\n"
    "                              TAVOLIN_FICHIER, TAVOLIN_ETAPE et TAVOLIN_ESSAI dans son environnement\n"
    "  --reponse-serie PERIPHERIQUE lit les lignes de l'appareil sur cette ligne série (modem vocal)\n"
    "  --init-modem COMMANDES      envoyées d'abord sur la ligne série, chacune suivie d'un retour chariot\n"
    "                              (par exemple \"ATZ AT+VCID=1\")\n"
    "  --reponse-flux CMD          lance CMD (sh -c) une fois et lit ses lignes comme une ligne série\n"
    "  --rapport BASE              écrit BASE.csv et BASE.html (table, groupes, verdict, courbes)\n"
    "  --plan-type NORME           écrit le plan des quatre groupes de la norme (etsi, bellcore, bt, ntt)\n"
    "  --groupe GROUPE             seulement ce groupe : nominal, extremes, combines, sous-minimum\n"
    "Sorties : 0 plan déroulé et verdict conforme, 1 échec d'écriture ou verdict non conforme,\n"
    "2 option ou plan refusé.\n";
inline constexpr const char* option_inconnue = "option inconnue : ";
inline constexpr const char* valeur_manquante = "valeur manquante : ";
inline constexpr const char* option_double = "option donnée deux fois : ";
inline constexpr const char* sortie_manquante = "--jouer ou -o DOSSIER manquant";
inline constexpr const char* jouer_et_dossier = "--jouer et -o ensemble";
inline constexpr const char* journal_et_reprise = "--journal et --reprendre ensemble";
inline constexpr const char* reponses_exclusives = "une seule source de réponses";
inline constexpr const char* init_sans_serie = "--init-modem demande --reponse-serie";
inline constexpr const char* journal_existe = "le journal existe déjà (--reprendre pour le continuer) : ";
inline constexpr const char* journal_illisible = "journal illisible : ";
inline constexpr const char* journal_autre_plan = "le journal est celui d'un autre plan : ";
inline constexpr const char* ecriture_impossible = "écriture impossible : ";
inline constexpr const char* serie_impossible = "ligne série inutilisable : ";
inline constexpr const char* commande_impossible = "commande impossible : ";
inline constexpr const char* norme_sans_plan = "pas de plan type pour cette norme (etsi, bellcore, bt ou ntt) : ";
inline constexpr const char* groupe_inconnu = "groupe inconnu (nominal, extremes, combines ou sous-minimum) : ";
inline constexpr const char* son_indisponible = "aucune sortie son utilisable";
inline constexpr const char* progression = "étape ";

// Readings and results.
inline constexpr const char* vu_correct = "vu correct";
inline constexpr const char* vu_faux = "vu faux";
inline constexpr const char* vu_rien = "rien";
inline constexpr const char* non_lu = "non lu";
inline constexpr const char* passe = "réussi";
inline constexpr const char* echoue = "échoué";
inline constexpr const char* non_juge = "non jugé";
inline constexpr const char* attendu_champs = "champs";
inline constexpr const char* attendu_rien = "rien";

// The report.
inline constexpr const char* titre_rapport = "Rapport d'essai";
inline constexpr const char* conforme = "CONFORME";
inline constexpr const char* non_conforme = "NON CONFORME";
inline constexpr const char* incomplet = "INCOMPLET";
inline constexpr const char* regle_fsk = "10 essais sans échec, ou 100 avec un échec au plus";
inline constexpr const char* regle_alerte = "100 essais sans échec, ou 1000 avec un échec au plus";
inline constexpr const char* cas = "Cas";
inline constexpr const char* groupes = "Groupes";
inline constexpr const char* envois = "Envois";
inline constexpr const char* taux_selon = "Taux de réussite selon ";
inline constexpr const char* verdict = "Verdict : ";

// The "Plan d'essai" tab.
inline constexpr const char* onglet = "Plan d'essai";
inline constexpr const char* charger = "Charger…";
inline constexpr const char* enregistrer = "Enregistrer…";
inline constexpr const char* creer = "Plan type";
inline constexpr const char* lancer = "&Lancer";
inline constexpr const char* pause = "&Pause";
inline constexpr const char* reprendre = "Re&prendre";
inline constexpr const char* reprendre_journal = "Reprendre un journal…";
inline constexpr const char* filtre_journal = "Journal d'essai (*.jsonl)";
inline constexpr const char* arreter = "Arrêter";
inline constexpr const char* rapport = "Rapport…";
inline constexpr const char* note = "Note";
inline constexpr const char* attendu = "Attendu";
inline constexpr const char* touches = "V : vu correct    F : vu faux    R : rien";
inline constexpr const char* en_envoi = "envoi de l'étape ";
inline constexpr const char* en_attente = "réponse de l'appareil ? étape ";
inline constexpr const char* en_pause = "en pause";
inline constexpr const char* termine = "plan terminé : ";
inline constexpr const char* arrete = "plan arrêté";
inline constexpr const char* filtre_plan = "Plan d'essai (*.plan *.txt)";
inline constexpr const char* filtre_rapport = "Rapport HTML (*.html)";
inline constexpr const char* rien_attendu = "(rien ne doit s'afficher)";

// Plans made from the limits.
inline constexpr const char* entete_plan = "# Plan d'essai ";
inline constexpr const char* entete_plan_suite =
    " fait des limites de son descripteur ; niveaux en dBm à la ligne, envoyés en dBm0 (0 dBm0 = 0 dBm).\n";
inline constexpr const char* sans_etape = "# Sans étape : ";
inline constexpr const char* titre_nominal = "# nominal\n";
inline constexpr const char* titre_extremes = "# chaque limite à ses extrêmes\n";
inline constexpr const char* titre_combines = "# plusieurs limites à 90 % ensemble\n";
inline constexpr const char* titre_sous_minimum = "# sous le minimum : à ignorer\n";
inline constexpr const char* titre_sans_refus = "# sous le minimum : niveau à refuser non connu, pas d'étape\n";
inline constexpr const char* limite_nominale = "nominal";
inline constexpr const char* limite_nominale_alerte = "nominal, alerte";
inline constexpr const char* minimum = "minimum";
inline constexpr const char* maximum = "maximum";
inline constexpr const char* combine_haut = "90 % haut : ";
inline constexpr const char* combine_bas = "90 % bas : ";
inline constexpr const char* niveau_sous = "niveau ";
inline constexpr const char* sous_le_refus = " dBm, sous le refus à ";

// The limits' names and where they come from.
inline constexpr const char* l_ecart_freq = "écart des fréquences";
inline constexpr const char* l_ecart_debit = "écart du débit";
inline constexpr const char* l_niveau = "niveau raccroché";
inline constexpr const char* l_rsb = "rapport signal/bruit";
inline constexpr const char* l_prise = "prise de ligne";
inline constexpr const char* l_marque = "marque";
inline constexpr const char* l_torsion = "torsion";
inline constexpr const char* l_arrets = "bits d'arrêt";
inline constexpr const char* l_marque_finale = "marque finale";
inline constexpr const char* l_refus = "niveau à refuser";
inline constexpr const char* l_delais = "délais de la séquence";
inline constexpr const char* de_l_alerte = " de l'alerte (";
inline constexpr const char* l_ecart_alerte = "écart des tonalités";
inline constexpr const char* l_niveau_alerte = "niveau";
inline constexpr const char* l_duree_alerte = "durée";
inline constexpr const char* a = " à ";
inline constexpr const char* non_verifie = "non vérifié";
inline constexpr const char* pas_dans_la_norme = ", non vérifié dans la norme";
inline constexpr const char* sans_torsion = "le générateur n'en fait pas";
inline constexpr const char* sans_arrets = "le générateur n'en met qu'un";
inline constexpr const char* sans_option = "le générateur n'a pas d'option";

// The report's swept parameters and table heads; the tab's columns.
inline constexpr const char* b_niveau = "niveau (dBm0)";
inline constexpr const char* b_rsb = "RSB (dB)";
inline constexpr const char* b_ecart_freq = "écart des fréquences (%)";
inline constexpr const char* b_ecart_debit = "écart du débit (%)";
inline constexpr const char* b_torsion = "torsion de l'alerte (dB)";
inline constexpr const char* entetes_groupes = "<tr><th>groupe</th><th>cas</th><th>verdict</th></tr>\n";
inline constexpr const char* entetes_cas =
    "<tr><th>étape</th><th>ligne</th><th>groupe</th><th>limite</th><th>signal</th><th>attendu</th><th>règle</th>"
    "<th>prévus</th><th>essais</th><th>échecs</th><th>non lus</th><th>verdict</th></tr>\n";
inline constexpr const char* entetes_envois =
    "<tr><th>étape</th><th>essai</th><th>heure</th><th>octets envoyés</th><th>attendu</th><th>lu par l'appareil</th>"
    "<th>vu</th><th>écarts</th><th>note</th><th>résultat</th></tr>\n";
inline constexpr const char* colonnes_envois[] = {"étape", "essai", "vu", "résultat", "note", "attendu", "limite"};

}  // namespace plan::textes
