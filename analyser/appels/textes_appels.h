// The French texts of the call pieces (address book, history, MQTT) and of what shows a call.
#pragma once

namespace appels::textes {

// Address book.
inline constexpr const char* carnet_illisible = "carnet illisible : ";
inline constexpr const char* carnet_vide = "aucun numéro dans le carnet";
inline constexpr const char* pays_inconnu = "pays inconnu (code à deux lettres attendu, par exemple FR) : ";
inline constexpr const char* type_mobile = "mobile";
inline constexpr const char* type_domicile = "domicile";
inline constexpr const char* type_travail = "travail";
inline constexpr const char* type_fax = "fax";

// What shows a call.
inline constexpr const char* numero_secret = "numéro masqué";
inline constexpr const char* numero_indisponible = "numéro indisponible";
inline constexpr const char* numero_absent = "sans numéro";
inline constexpr const char* nom_secret = "nom masqué";
inline constexpr const char* nom_indisponible = "nom indisponible";
inline constexpr const char* nom_reseau = "nom du réseau : ";

// History.
inline constexpr const char* historique_illisible = "historique : ";
inline constexpr const char* memoire_insuffisante = "mémoire insuffisante";
inline constexpr const char* journal_illisible = "journal illisible : ";

// MQTT.
inline constexpr const char* adresse_mqtt_incorrecte = "adresse MQTT incorrecte (mqtt://hôte[:port][/sujet]) : ";
inline constexpr const char* mqtt_non_publies = " appel(s) non publiés, le courtier n'a pas répondu";
inline constexpr const char* capteur_ha = "Dernier appel";

}  // namespace appels::textes
