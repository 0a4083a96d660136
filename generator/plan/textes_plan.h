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
    "                    [--reponse-commande CMD | --reponse-serie PERIPHERIQUE | --reponse-flux CMD] [--rapport "
    "BASE]\n"
    "        tavolin-cli --plan-type NORME [--groupe GROUPE] [-o PLAN]\n";
inline constexpr const char* voir_aide = "tavolin-cli --plan --help pour l'aide\n";
inline constexpr const char* aide =
    "Déroule un plan d'essai : chaque ligne du plan donne les options --norme d'un signal (celles de\n"
    "tavolin-cli --norme), --fois N (envois, défaut 1), --pause S (secondes après chaque envoi, défaut 2),\n"
    "--attendu champs|rien (ce que l'appareil doit afficher), --groupe NOM et --limite TEXTE. Les lignes vides\n"
    "et celles qui commencent par # sont ignorées.\n"
    "  --plan PLAN                 le plan à dérouler\n"
    "  --jouer                     envoie chaque signal sur la sortie son\n"
    "  --sortie-son NOM            cette sortie son (défaut : la sortie par défaut)\n"
    "  -o DOSSIER                  écrit un fichier WAV par envoi (NNN-KKKK.wav : étape, essai)\n"
    "  --journal JOURNAL           consigne chaque envoi (JSON Lines, écrit sur le disque avant le suivant)\n"
    "  --reprendre JOURNAL         reprend au premier envoi absent du journal, et le complète\n"
    "  --reponse-commande CMD      après chaque envoi, lance CMD (sh -c) et lit ce qu'elle affiche : lignes\n"
    "                              DATE =, TIME =, NMBR =, NAME = ou objets JSON d'ostrevy-cli --recepteur ;\n"
    "                              TAVOLIN_FICHIER, TAVOLIN_ETAPE et TAVOLIN_ESSAI dans son environnement\n"
    "  --reponse-serie PERIPHERIQUE lit les lignes de l'appareil sur cette ligne série (modem vocal)\n"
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

}  // namespace plan::textes
