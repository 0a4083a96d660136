// The message layer: what the bytes (or digits) of one burst say, in French. FSK bursts carry a message type,
// a length byte and parameters: the multiple-data-message form (MDMF, ETSI and Telcordia: call set-up 0x80,
// message waiting 0x82, ...) lists parameters as type, length, value; the single-data-message form (SDMF,
// Telcordia: caller ID 0x04, message waiting 0x06) holds fixed fields. The framing already chose how the length
// byte was meant (salve.h); this layer reads the bytes between it and the check byte. DTMF bursts name their
// field by their start digit. Unknown parameters and values are kept and shown in hex. A burst is read once into
// its fields, each with its nature, code, French label, reading, bytes and place in the burst; the text, the
// JSON and the window render that reading.
#pragma once

#include "recepteur/salve/salve.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace recepteur::inline message {

// What a field holds, whatever its code, its standard and its French label: a view picks fields by it.
enum class Nature {
    date_heure,
    numero_appelant,
    numero_appele,  // Telcordia's directory number too
    numero_compose,
    absence_numero,
    nom_appelant,
    absence_nom,
    raison_renvoi,
    qualificatif,
    indicateur_message,
    identifiant_message,
    type_appel,
    nombre_messages,
    numero_renvoi,
    numero_complementaire,
    type_renvoi,
    type_appelant,
    taxe,
    taxe_supplementaire,
    duree_appel,
    affichage,
    service,
    description_appelant,
    description_compose,
    renvoi_ou_appelant,  // DTMF D<number>C: either, by the form
    chiffres,            // DTMF digits under no start digit known
    forme_dtmf,
    texte,    // TDD
    inconnu,  // a parameter code no table names
    tronque,  // a parameter cut by the end of the message
    reste,    // bytes that make no parameter
};

// Where a field lies in its burst, so that a view can light it: FSK, its bytes in Salve::octets (a parameter's
// type and length bytes included; NTT's parity bits and doubled DLE are the received bytes'); DTMF, its start
// digit and digits in the whole digit string (start and end digits included); TDD, every code.
struct Place {
    std::size_t debut = 0;
    std::size_t longueur = 0;
    bool operator==(const Place&) const = default;
};

struct Champ {
    int type = -1;  // parameter type byte; -1 for a fixed SDMF or DTMF field
    Nature nature = Nature::inconnu;
    std::string libelle;
    std::string valeur;                // readable value, or the bytes in hex when unknown
    std::vector<std::uint8_t> octets;  // the parameter's value bytes as received
    Place place;
};

// One burst's message, read once: what the text, the JSON and the window show of it.
struct MessageRecu {
    int type = -1;        // message type byte; -1 for DTMF
    std::string libelle;  // what the type names
    std::vector<Champ> champs;
};

MessageRecu interpreter(const Salve& s);

// A burst's overall verdict: it passes; its check holds but its structure, or a character's reading, is doubtful;
// its check fails; TDD, which has no check (its characters framed, nothing to check them against).
enum class Verdict { correct, douteux, echec, sans_controle };
Verdict verdict_salve(const Salve& s);
// As JSON writes it: "correct", "douteux", "echec", "sans_controle".
const char* code_verdict(Verdict v);
// The verdict in a few words, as a table column shows it: "correct", "douteux", "ÉCHEC", or for TDD
// "sans contrôle (confiance 97 %)".
std::string texte_verdict(const Salve& s);

// Bytes as two-digit upper-case hex, separated by blanks.
std::string en_hex(const std::vector<std::uint8_t>& octets);
// One byte as two upper-case hex digits.
std::string hex_octet(std::uint8_t o);

// The name of a standard, as shown; a burst framed as NTT's packet is named NTT's.
const char* nom_norme(Modulation n);
const char* nom_norme(const Salve& s);

}  // namespace recepteur::inline message
