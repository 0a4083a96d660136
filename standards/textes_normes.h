// French texts of the standards library: the messages of a refused field or
// signal setting, and of a refused write.
#pragma once

#include <string>

namespace normes::textes {

// Fields.
inline constexpr const char* date_format = "date-heure incorrecte (8 chiffres MMJJhhmm) : ";
inline constexpr const char* date_plage =
    "date-heure hors plage (mois 01-12, jour 01-31, heure 00-23, minute 00-59) : ";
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
inline constexpr const char* sans_objet_norme = "sans objet avec la norme ";  // and the standard's word
inline constexpr const char* ntt_aclip_seulement = "seulement avec la norme ntt ou aclip";
inline constexpr const char* pas_en_sdmf = "sans objet dans un message sdmf";
inline constexpr const char* absence_valeurs_ntt =
    "raison d'absence incorrecte (O indisponible, P secret, C cabine publique ou S conflit de service)";
inline constexpr const char* message_trop_long_ntt = "message trop long (127 octets de paramètres au plus en ntt)";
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
inline constexpr const char* cadence_incorrecte =
    "cadence incorrecte (durées en ms séparées par des virgules, 16 au plus)";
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
