// Parameter types of MDMF messages (ETSI EN 300 659-3, BT SIN 227, Telcordia GR-30, NTT), as in spandsp's
// adsi.h, and the values the standards give them. Telcordia gives 0x03 another meaning than ETSI: the
// directory number instead of the dialled number.
#pragma once

#include <cstdint>
#include <span>

namespace faits {

inline constexpr std::uint8_t p_date_heure = 0x01;  // MMJJhhmm
inline constexpr std::uint8_t p_numero_appelant = 0x02;
inline constexpr std::uint8_t p_numero_appele = 0x03;   // Telcordia: the directory number
inline constexpr std::uint8_t p_absence_numero = 0x04;  // 'O' unavailable, 'P' private
inline constexpr std::uint8_t p_raison_renvoi = 0x05;   // Telcordia
inline constexpr std::uint8_t p_qualificatif = 0x06;    // Telcordia: 'L' long distance
inline constexpr std::uint8_t p_nom_appelant = 0x07;
inline constexpr std::uint8_t p_absence_nom = 0x08;
inline constexpr std::uint8_t p_indicateur_message = 0x0B;  // 0xFF on, 0x00 off
inline constexpr std::uint8_t p_identifiant_message = 0x0D;
inline constexpr std::uint8_t p_numero_complementaire = 0x10;  // ETSI, BT
inline constexpr std::uint8_t p_type_appel = 0x11;
inline constexpr std::uint8_t p_nombre_messages = 0x13;
inline constexpr std::uint8_t p_type_renvoi = 0x15;    // type of forwarded call
inline constexpr std::uint8_t p_type_appelant = 0x16;  // type of calling user
inline constexpr std::uint8_t p_numero_renvoi = 0x1A;  // redirecting number
inline constexpr std::uint8_t p_taxe = 0x20;
inline constexpr std::uint8_t p_taxe_supplementaire = 0x21;
inline constexpr std::uint8_t p_duree_appel = 0x23;
inline constexpr std::uint8_t p_affichage = 0x50;  // display information
inline constexpr std::uint8_t p_service = 0x55;    // service information

// NTT's own parameter set.
inline constexpr std::uint8_t p_ntt_numero_appelant = 0x02;
// 'C' public telephone, 'O' unavailable, 'P' private, 'S' service conflict.
inline constexpr std::uint8_t p_ntt_absence = 0x04;
inline constexpr std::uint8_t p_ntt_numero_compose = 0x09;
inline constexpr std::uint8_t p_ntt_description_appelant = 0x21;  // caller number data extension
inline constexpr std::uint8_t p_ntt_description_compose = 0x22;

// What a parameter's value may hold: a receiver refuses a message whose check holds but whose fields cannot be.
enum class Contenu {
    date,      // MMJJhhmm, a real date and time
    chiffres,  // a number: digits, '*', '#', '+', one at least
    code,      // one upper-case letter
    octet,     // one byte
    libre,     // anything
};

constexpr Contenu contenu_parametre(std::uint8_t type) {
    switch (type) {
    case p_date_heure: return Contenu::date;
    case p_numero_appelant:
    case p_numero_appele:
    case p_numero_complementaire:
    case p_numero_renvoi: return Contenu::chiffres;
    case p_absence_numero:
    case p_absence_nom:
    case p_qualificatif: return Contenu::code;
    case p_indicateur_message:
    case p_type_appel:
    case p_nombre_messages:
    case p_type_renvoi:
    case p_type_appelant: return Contenu::octet;
    default: return Contenu::libre;
    }
}

// No standard assigns a parameter type from 0x80 to 0xDF; 0xE0 and above are the network operators'.
constexpr bool type_parametre_possible(std::uint8_t type) { return type < 0x80 || type >= 0xE0; }

constexpr bool chiffre_numero(std::uint8_t c) { return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+'; }

constexpr bool que_des_chiffres(std::span<const std::uint8_t> v) {
    for (auto c : v)
        if (c < '0' || c > '9') return false;
    return true;
}

// MMJJhhmm: month 1-12, day 1-31, hour 0-23, minute 0-59.
constexpr bool date_possible(std::span<const std::uint8_t> d) {
    if (d.size() != 8 || !que_des_chiffres(d)) return false;
    auto deux = [&](int i) { return (d[i] - '0') * 10 + (d[i + 1] - '0'); };
    return deux(0) >= 1 && deux(0) <= 12 && deux(2) >= 1 && deux(2) <= 31 && deux(4) <= 23 && deux(6) <= 59;
}

// Values.
inline constexpr char absence_indisponible = 'O';
inline constexpr char absence_secret = 'P';
inline constexpr char absence_cabine = 'C';   // NTT: public telephone
inline constexpr char absence_conflit = 'S';  // NTT: service conflict
inline constexpr char qualificatif_longue_distance = 'L';
inline constexpr std::uint8_t indicateur_actif = 0xFF, indicateur_inactif = 0x00;
inline constexpr std::uint8_t sdmf_indicateur_actif = 0x42, sdmf_indicateur_inactif = 0x6F;  // three times
inline constexpr std::uint8_t appel_vocal = 0x01, appel_rappel_libre = 0x02, appel_messagerie = 0x81;

}  // namespace faits
