// The caller-identification messages of the common standards, built from the
// fields a test bench sets: the ETSI layout (type, length, parameters, check
// byte), also BT's, Bellcore's SDMF and MDMF (also ACLIP's, on V.23 tones),
// NTT's DLE-framed packet with its
// parity and CRC, and the digit string of caller ID by DTMF. A field that the
// standard cannot carry raises ErreurChamp, which names the command-line
// option it came from; nothing is built then.
#pragma once

#include "faits/descripteurs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace normes {

// The standard a signal is made in (--norme), described in faits/descripteurs.h, and Bellcore's message form
// (--trame).
using NormeEmission = faits::Norme;
enum class FormeMessage { sdmf, mdmf };

// Telcordia's messages, SDMF or MDMF: Bellcore's, and Singapore's ACLIP on V.23 tones.
constexpr bool messages_telcordia(NormeEmission n) {
    return faits::descripteur(n).cadrage == faits::Cadrage::telcordia;
}

struct ErreurChamp {
    std::string option;  // "--nom", "--freq", ...
    std::string texte;   // French, without the option
};

// "--option : texte", or the text alone when no option is named.
inline std::string texte_refus(const ErreurChamp& e) { return e.option.empty() ? e.texte : e.option + " : " + e.texte; }

[[noreturn]] inline void refuser(std::string_view option, const std::string& texte) {
    throw ErreurChamp{std::string(option), texte};
}

struct ChampsMessage {
    NormeEmission norme = NormeEmission::etsi;
    FormeMessage trame = FormeMessage::mdmf;
    bool attente = false;                        // message waiting instead of call set-up
    std::optional<int> type_message{};           // raw type byte, replaces the standard's
    std::optional<std::string> date{};           // MMJJhhmm; nothing: no date-time
    std::optional<std::string> numero{};         // digits
    std::optional<char> absence_numero{};        // 'O' unavailable, 'P' private; NTT also 'C' and 'S'
    std::optional<std::string> numero_appele{};  // NTT, ACLIP: the dialled number
    std::optional<std::string> nom{};
    std::optional<char> absence_nom{};
    std::optional<int> type_appel{};           // ETSI call type parameter
    bool indicateur_actif = true;              // message waiting: on or off
    std::optional<int> nombre_messages{};      // ETSI number of messages
    std::vector<std::uint8_t> params_bruts{};  // appended as given
    std::optional<int> longueur_forcee{};      // length byte sent instead of the true one
    bool somme_fausse = false;                 // check byte off by one
    char chiffre_debut = 'A';                  // DTMF
    char chiffre_fin = 'C';
    std::optional<std::string> forme_dtmf{};  // a form of formes_dtmf.h by its key, instead of the two digits
    std::optional<std::string> renvoi{};      // DTMF a-c: diverting number
    std::optional<std::string> texte{};       // TDD
    double debit_tdd = 45.45;                 // TDD: 45.45 or 50 bit/s
};

inline constexpr int parametres_max_ntt = 127;  // as sent, a DLE counted twice

// The message type, length, parameters and check byte of an FSK standard; for
// NTT, the whole packet from the first DLE to the CRC.
std::vector<std::uint8_t> construire_trame(const ChampsMessage& c);

// The DTMF digits: start digit, number (or absence code), end digit.
std::string construire_chiffres(const ChampsMessage& c);

// Whether the message is Telcordia's single-data form.
bool forme_sdmf(const ChampsMessage& c);

// The refusal of a field that the standard has not ("sans objet avec la norme ntt", "dtmf seulement", ...).
std::string texte_sans_objet(faits::Champ champ, NormeEmission n);

// Refuses the first field given that the standard has not; throws ErreurChamp.
void refuser_champs_sans_objet(const ChampsMessage& c);

// Checks every field against the standard; throws ErreurChamp.
void verifier_champs(const ChampsMessage& c);

// Now, local time, as MMJJhhmm.
std::string date_maintenant();

// Bytes from hexadecimal text ("0B01FF", blanks and a leading 0x allowed);
// nothing when the text is no whole number of hex bytes.
std::optional<std::vector<std::uint8_t>> lire_hexa(const std::string& texte);

}  // namespace normes
