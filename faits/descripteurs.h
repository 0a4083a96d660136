// One description of each caller-ID standard the project knows, read by the sender, the option reader and (to
// come) the receiver and the windows: its modulation and tone plan, the preamble its sender puts before the
// characters, the stop bits it allows between them, its framing and the fields its messages may carry, the
// sequences around the data with their timing windows, and the limits a receiver must take (tones, rate,
// levels, twist, DTMF lengths). The tone plans, preambles and alert tones are the tables of tons_fsk.h,
// preambules.h, alerte.h and tdd.h, referred to here, not copied.
//
// Every value says where it comes from (Origine): the clause of the standard's text when it was read there;
// another text (a receiver chip's data sheet, spandsp's transmitter) when only that was at hand, which is
// therefore not checked against the standard; or nothing, "not checked". A limit that is not checked holds no
// values: a receiver names it "non vérifié" instead of judging against a guess.
#pragma once

#include "alerte.h"
#include "preambules.h"
#include "tons_fsk.h"

#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace faits {

// Where a value comes from.
enum class Appui {
    norme,        // read in the standard's text, at `clause`
    tiers,        // read in another text, named in `clause`: not checked against the standard
    non_verifie,  // no text at hand: not checked; `clause` may say where it would be
};

struct Origine {
    Appui appui = Appui::non_verifie;
    std::string_view clause{};
    constexpr bool verifiee() const { return appui == Appui::norme; }
};

constexpr Origine clause(std::string_view c) { return {Appui::norme, c}; }
constexpr Origine tiers(std::string_view c) { return {Appui::tiers, c}; }
constexpr Origine non_verifie(std::string_view ou = {}) { return {Appui::non_verifie, ou}; }

inline constexpr double infini = std::numeric_limits<double>::infinity();

// What a receiver must take, min to max inclusive (a bound may be infinite). Not checked: no values; not checked
// and naming no text: the standard has no such thing (a DTMF pause in an FSK standard).
struct Plage {
    double min = 0, max = 0;
    Origine origine{};
    constexpr bool connue() const { return origine.appui != Appui::non_verifie; }
    constexpr bool contient(double v) const { return v >= min && v <= max; }
    constexpr bool sans_objet() const { return !connue() && origine.clause.empty(); }
};

constexpr Plage plage(double min, double max, Origine o) { return {min, max, o}; }
constexpr Plage non_verifiee(std::string_view ou = {}) { return {0, 0, non_verifie(ou)}; }

// The standards a message is made in, in the order of tavolin-cli's --norme words.
enum class Norme { etsi, bellcore, dtmf, tdd, ntt, bt, aclip };

enum class Modulation { v23, bell202, dtmf, baudot };

enum class Cadrage {
    etsi,       // type, length, parameters (type, length, value), check byte
    telcordia,  // the same (MDMF), or SDMF's fixed fields
    ntt,        // DLE SOH header DLE STX type length parameters DLE ETX CRC (trame_ntt.h)
    dtmf,       // a digit string (formes_dtmf.h)
    baudot,     // text in the Baudot code (tdd.h)
};

enum class Unite { dbm, dbv };

// What a message or a signal of a standard may be given, one option of tavolin-cli --norme each.
enum class Champ : unsigned {
    date,
    numero,
    absence_numero,
    numero_appele,
    nom,
    absence_nom,
    attente,       // message waiting (--message attente)
    type_message,  // any message type (--message 0xNN)
    type_appel,
    nombre_messages,
    params_bruts,
    longueur_forcee,
    somme_fausse,
    trame,      // SDMF or MDMF
    debut_fin,  // DTMF start and end digits
    variante,   // a DTMF form
    renvoi,     // DTMF a-c's diverting number
    texte,      // TDD
    debit_tdd,
    prise,           // channel seizure bits
    marque,          // mark bits
    ecart_debit,     // a bit rate offset
    duree_tonalite,  // DTMF
    duree_pause,
};

// A set of fields, one bit each.
class Champs {
    static_assert(static_cast<unsigned>(Champ::duree_pause) < 32);

public:
    constexpr Champs() = default;
    constexpr Champs(std::initializer_list<Champ> champs) {
        for (Champ c : champs) bits_ |= 1u << static_cast<unsigned>(c);
    }
    constexpr bool a(Champ c) const { return (bits_ >> static_cast<unsigned>(c)) & 1u; }

private:
    unsigned bits_ = 0;
};

// The sequences a standard's data may come in.
enum class Enchainement {
    sonnerie_etsi,       // on-hook, after the first ring (ETSI's first form)
    sonnerie_telcordia,  // on-hook, between the first and the second ring
    type2_etsi,          // off-hook: alert, acknowledgement digit, data
    type2_telcordia,
    repos_bt,  // BT's idle state: reversal, alert, data, then the first ring
    ligne_bt,  // BT's loop state: alert, acknowledgement, data
};

// The dual-tone alert signals (2130 + 2750 Hz, alerte.h).
enum class Alerte { dtas_etsi, dtas_bt_repos, dtas_bt_ligne, cas_telcordia };

struct Descripteur {
    Norme norme;
    std::string_view cle;    // tavolin-cli's --norme word
    std::string_view texte;  // the standard's text
    Modulation modulation;
    const PlanFsk* tons;  // FSK tones and rate; nullptr for DTMF (clavier_dtmf.h) and TDD (tdd.h)
    Origine origine_tons;

    // The sender's default preamble, bits; and what a receiver must take.
    Preambule preambule;
    Origine origine_preambule;
    Plage prise_bits, marque_bits;
    Plage arrets;         // stop bits between characters, the mark after the seizure's excepted
    Plage marque_finale;  // mark bits after the last character

    Cadrage cadrage;
    Champs champs;                             // fields of its messages (MDMF where it has two forms)
    Champs champs_sdmf;                        // fields of an SDMF message; none where it has no SDMF
    std::string_view absences;                 // the codes of an absent number
    int numero_max, numero_max_sdmf, nom_max;  // the longest the generator makes, characters
    Origine origine_longueurs;
    Plage octets_message;  // bytes of the message between its length and its check
    std::span<const Enchainement> enchainements;

    // Limits of the received signal.
    Plage ecart_freq_pct;  // mark and space, ± %
    Plage ecart_debit_pct;
    Unite unite_niveau;
    Plage niveau_raccroche, niveau_decroche;  // on- and off-hook, in unite_niveau
    Plage niveau_refuse;                      // below this a receiver must stay silent
    Plage torsion_db;                         // mark level minus space level, ±
    Plage rsb_db;                             // signal to the noise in the voice band

    // DTMF.
    Plage duree_tonalite_ms, duree_pause_ms, ecart_dtmf_pct, torsion_dtmf_db;
};

// The sender's timing of a sequence (ms) and its preamble (bits).
struct Chronologie {
    double silence;             // before the alert (after the reversal for BT)
    double alerte;              // alert length
    double avant_acquittement;  // end of the alert to the digit
    double acquittement;        // the digit's length
    double avant_donnees;       // end of the digit (or of the alert, with no digit) to the first FSK bit
    int bits_prise, bits_marque;
    double apres_donnees;  // end of the data to the first ring after it
};

struct DescripteurEnchainement {
    Enchainement enchainement;
    std::string_view nom;
    std::optional<Alerte> alerte;
    bool inversion;                      // a line reversal first
    bool acquittement;                   // the terminal's DTMF digit after the alert
    char chiffre;                        // that digit, by default
    std::optional<Chronologie> defauts;  // the generator's, where it makes the sequence
    Plage silence_ms;                    // reversal or start point to the alert
    Plage avant_acquittement_ms, acquittement_ms;
    Plage avant_donnees_ms;  // end of the digit (or of the alert) to the data
    Plage prise_ms, marque_ms;
    Plage donnees_ms;             // the data's length
    Plage sonnerie_a_donnees_ms;  // end of a ring to the data
    Plage donnees_a_sonnerie_ms;  // end of the data to the next ring
};

struct DescripteurAlerte {
    Alerte alerte;
    std::string_view nom;
    double f_bas, f_haut;    // Hz (alerte.h)
    Plage ecart_pct;         // each tone, ± %
    Plage ecart_refuse_pct;  // from this offset on, a receiver must refuse it
    Plage duree_ms;
    Unite unite_niveau;
    Plage niveau;
    Plage niveau_refuse;  // at or below this level, a receiver must refuse it
    Plage torsion_db;     // between the two tones, either way
};

namespace detail {

using C = Champ;
inline constexpr Enchainement enchainements_etsi[] = {Enchainement::sonnerie_etsi, Enchainement::type2_etsi};
inline constexpr Enchainement enchainements_telcordia[] = {Enchainement::sonnerie_telcordia,
                                                           Enchainement::type2_telcordia};
inline constexpr Enchainement enchainements_bt[] = {Enchainement::repos_bt, Enchainement::ligne_bt};

inline constexpr Champs champs_etsi = {
    C::date,         C::numero,     C::absence_numero,  C::nom,          C::absence_nom,     C::attente,
    C::type_message, C::type_appel, C::nombre_messages, C::params_bruts, C::longueur_forcee, C::somme_fausse,
    C::prise,        C::marque,     C::ecart_debit};
inline constexpr Champs champs_bellcore = {
    C::date,         C::numero,          C::absence_numero, C::nom,   C::absence_nom, C::attente, C::type_message,
    C::params_bruts, C::longueur_forcee, C::somme_fausse,   C::trame, C::prise,       C::marque,  C::ecart_debit};
inline constexpr Champs champs_bellcore_sdmf = {C::date,         C::numero,       C::absence_numero,  C::attente,
                                                C::type_message, C::params_bruts, C::longueur_forcee, C::somme_fausse,
                                                C::trame,        C::prise,        C::marque,          C::ecart_debit};
inline constexpr Champs champs_aclip = {C::date,         C::numero,          C::absence_numero, C::numero_appele,
                                        C::nom,          C::absence_nom,     C::attente,        C::type_message,
                                        C::params_bruts, C::longueur_forcee, C::somme_fausse,   C::trame,
                                        C::prise,        C::marque,          C::ecart_debit};
inline constexpr Champs champs_ntt = {C::numero,       C::absence_numero,  C::numero_appele, C::type_message,
                                      C::params_bruts, C::longueur_forcee, C::somme_fausse,  C::prise,
                                      C::marque,       C::ecart_debit};
inline constexpr Champs champs_dtmf = {C::numero, C::absence_numero, C::debut_fin,  C::variante,
                                       C::renvoi, C::duree_tonalite, C::duree_pause};
inline constexpr Champs champs_tdd = {C::texte, C::debit_tdd, C::marque, C::ecart_debit};

inline constexpr std::string_view sans_texte = "no text at hand";
inline constexpr Origine fiche_recepteur = tiers("fiche technique d'un circuit récepteur d'identification de l'appelant");
inline constexpr Origine q24_constructeur = tiers(
    "a router maker's command reference (dtmf threshold), after ITU-T Q.24: a key tone of 45 ms at least, "
    "23 ms between two");
inline constexpr Origine spandsp_emetteur = tiers("émetteur de spandsp, adsi.c, adsi_tx_set_preamble");

}  // namespace detail

// One row per standard, in the order of Norme.
inline constexpr Descripteur descripteurs[] = {
    {.norme = Norme::etsi,
     .cle = "etsi",
     .texte = "ETSI EN 300 659-1, -2, -3",
     .modulation = Modulation::v23,
     .tons = &v23,
     .origine_tons = detail::fiche_recepteur,
     .preambule = preambule_etsi,
     .origine_preambule = non_verifie("EN 300 659-1"),
     .prise_bits = non_verifiee("EN 300 659-1"),
     .marque_bits = non_verifiee("EN 300 659-1"),
     .arrets = non_verifiee("EN 300 659-1"),
     .marque_finale = non_verifiee("EN 300 659-1"),
     .cadrage = Cadrage::etsi,
     .champs = detail::champs_etsi,
     .champs_sdmf = {},
     .absences = "OP",
     .numero_max = 20,
     .numero_max_sdmf = 20,
     .nom_max = 50,
     .origine_longueurs = non_verifie("EN 300 659-3"),
     .octets_message = non_verifiee("EN 300 659-3"),
     .enchainements = detail::enchainements_etsi,
     .ecart_freq_pct = plage(-1.5, 1.5, detail::fiche_recepteur),
     .ecart_debit_pct = non_verifiee("EN 300 659-1"),
     .unite_niveau = Unite::dbv,
     .niveau_raccroche = plage(-40, -8, detail::fiche_recepteur),
     .niveau_decroche = plage(-33, -11, detail::fiche_recepteur),
     .niveau_refuse = non_verifiee("EN 300 659-1"),
     .torsion_db = non_verifiee("EN 300 659-1"),
     .rsb_db = plage(20, infini, detail::fiche_recepteur),
     .duree_tonalite_ms = {},
     .duree_pause_ms = {},
     .ecart_dtmf_pct = {},
     .torsion_dtmf_db = {}},
    {.norme = Norme::bellcore,
     .cle = "bellcore",
     .texte = "Telcordia GR-30-CORE",
     .modulation = Modulation::bell202,
     .tons = &bell202,
     .origine_tons = detail::fiche_recepteur,
     .preambule = preambule_etsi,
     .origine_preambule = non_verifie("GR-30-CORE"),
     .prise_bits = non_verifiee("GR-30-CORE"),
     .marque_bits = non_verifiee("GR-30-CORE"),
     .arrets = non_verifiee("GR-30-CORE"),
     .marque_finale = non_verifiee("GR-30-CORE"),
     .cadrage = Cadrage::telcordia,
     .champs = detail::champs_bellcore,
     .champs_sdmf = detail::champs_bellcore_sdmf,
     .absences = "OP",
     .numero_max = 20,
     .numero_max_sdmf = 10,
     .nom_max = 15,
     .origine_longueurs = non_verifie("GR-30-CORE"),
     .octets_message = non_verifiee("GR-30-CORE"),
     .enchainements = detail::enchainements_telcordia,
     .ecart_freq_pct = plage(-1, 1, detail::fiche_recepteur),
     .ecart_debit_pct = plage(-1, 1, detail::fiche_recepteur),
     .unite_niveau = Unite::dbm,
     .niveau_raccroche = plage(-36.2, -4.2, detail::fiche_recepteur),
     .niveau_decroche = non_verifiee("GR-30-CORE"),
     .niveau_refuse = plage(-infini, -48, detail::fiche_recepteur),
     .torsion_db = non_verifiee("GR-30-CORE"),
     .rsb_db = plage(25, infini, detail::fiche_recepteur),
     .duree_tonalite_ms = {},
     .duree_pause_ms = {},
     .ecart_dtmf_pct = {},
     .torsion_dtmf_db = {}},
    {.norme = Norme::dtmf,
     .cle = "dtmf",
     .texte = "ETSI ES 200 778-1 annex B; ITU-T Q.23, Q.24",
     .modulation = Modulation::dtmf,
     .tons = nullptr,
     .origine_tons = non_verifie("ITU-T Q.23"),
     .preambule = {},
     .origine_preambule = {},
     .prise_bits = {},
     .marque_bits = {},
     .arrets = {},
     .marque_finale = {},
     .cadrage = Cadrage::dtmf,
     .champs = detail::champs_dtmf,
     .champs_sdmf = {},
     .absences = "OP",
     .numero_max = 20,
     .numero_max_sdmf = 20,
     .nom_max = 0,
     .origine_longueurs = non_verifie("ES 200 778-1"),
     .octets_message = {},
     .enchainements = {},
     .ecart_freq_pct = {},
     .ecart_debit_pct = {},
     .unite_niveau = Unite::dbm,
     .niveau_raccroche = non_verifiee("ES 200 778-1"),
     .niveau_decroche = non_verifiee("ES 200 778-1"),
     .niveau_refuse = non_verifiee("ITU-T Q.24"),
     .torsion_db = {},
     .rsb_db = non_verifiee("ITU-T Q.24"),
     .duree_tonalite_ms = plage(45, infini, detail::q24_constructeur),
     .duree_pause_ms = plage(23, infini, detail::q24_constructeur),
     .ecart_dtmf_pct = non_verifiee("ITU-T Q.24"),
     .torsion_dtmf_db = non_verifiee("ITU-T Q.24")},
    {.norme = Norme::tdd,
     .cle = "tdd",
     .texte = "ITU-T V.18 annex A",
     .modulation = Modulation::baudot,
     .tons = nullptr,
     .origine_tons = non_verifie("V.18 annex A"),
     .preambule = preambule_tdd,
     .origine_preambule = non_verifie("V.18 annex A"),
     .prise_bits = {},
     .marque_bits = non_verifiee("V.18 annex A"),
     .arrets = plage(1.5, 1.5, tiers("récepteur de spandsp, adsi.c, adsi_rx_init")),
     .marque_finale = non_verifiee("V.18 annex A"),
     .cadrage = Cadrage::baudot,
     .champs = detail::champs_tdd,
     .champs_sdmf = {},
     .absences = "",
     .numero_max = 0,
     .numero_max_sdmf = 0,
     .nom_max = 0,
     .origine_longueurs = {},
     .octets_message = {},
     .enchainements = {},
     .ecart_freq_pct = non_verifiee("V.18 annex A"),
     .ecart_debit_pct = non_verifiee("V.18 annex A"),
     .unite_niveau = Unite::dbm,
     .niveau_raccroche = non_verifiee("V.18 annex A"),
     .niveau_decroche = non_verifiee("V.18 annex A"),
     .niveau_refuse = non_verifiee("V.18 annex A"),
     .torsion_db = non_verifiee("V.18 annex A"),
     .rsb_db = non_verifiee("V.18 annex A"),
     .duree_tonalite_ms = {},
     .duree_pause_ms = {},
     .ecart_dtmf_pct = {},
     .torsion_dtmf_db = {}},
    {.norme = Norme::ntt,
     .cle = "ntt",
     .texte = "NTT, Japan (no text at hand)",
     .modulation = Modulation::v23,
     .tons = &v23,
     .origine_tons = tiers("émetteur de spandsp, adsi.c, start_tx (V.23 pour JCLIP)"),
     .preambule = preambule_ntt,
     .origine_preambule = detail::spandsp_emetteur,
     .prise_bits = non_verifiee(detail::sans_texte),
     .marque_bits = non_verifiee(detail::sans_texte),
     // spandsp's transmitter sends 4; this one sends 1.
     .arrets = non_verifiee(detail::sans_texte),
     .marque_finale = non_verifiee(detail::sans_texte),
     .cadrage = Cadrage::ntt,
     .champs = detail::champs_ntt,
     .champs_sdmf = {},
     .absences = "OPCS",
     .numero_max = 20,
     .numero_max_sdmf = 20,
     .nom_max = 0,
     .origine_longueurs = non_verifie(detail::sans_texte),
     .octets_message = non_verifiee(detail::sans_texte),
     .enchainements = {},
     .ecart_freq_pct = non_verifiee(detail::sans_texte),
     .ecart_debit_pct = non_verifiee(detail::sans_texte),
     .unite_niveau = Unite::dbm,
     .niveau_raccroche = non_verifiee(detail::sans_texte),
     .niveau_decroche = non_verifiee(detail::sans_texte),
     .niveau_refuse = non_verifiee(detail::sans_texte),
     .torsion_db = non_verifiee(detail::sans_texte),
     .rsb_db = non_verifiee(detail::sans_texte),
     .duree_tonalite_ms = {},
     .duree_pause_ms = {},
     .ecart_dtmf_pct = {},
     .torsion_dtmf_db = {}},
    {.norme = Norme::bt,
     .cle = "bt",
     .texte = "BT SIN 227 v3.6, SIN 242 v2.4",
     .modulation = Modulation::v23,
     .tons = &v23,
     .origine_tons = clause("SIN 227 3.2.1.1.6, table 2"),
     .preambule = preambule_bt,
     .origine_preambule = non_verifie("celles du générateur, dans les fenêtres de SIN 227 3.2.2.1 et 3.2.2.2"),
     .prise_bits = plage(96, 315, clause("SIN 227 3.2.2.1; SIN 242 2.2.1")),
     .marque_bits = plage(55, infini, clause("SIN 227 3.2.2.2")),
     .arrets = plage(1, 10, clause("SIN 227 3.2.1.1.6, table 2")),
     .marque_finale = plage(2, infini, clause("SIN 227 3.2.2.6")),
     .cadrage = Cadrage::etsi,
     .champs = detail::champs_etsi,
     .champs_sdmf = {},
     .absences = "OP",
     .numero_max = 20,
     .numero_max_sdmf = 20,
     .nom_max = 50,
     .origine_longueurs = non_verifie("SIN 227 annex"),
     .octets_message = plage(0, 255, clause("SIN 227 3.2.2.4")),
     .enchainements = detail::enchainements_bt,
     .ecart_freq_pct = plage(-1.5, 1.5, clause("SIN 227 3.2.1.1.6, table 2; SIN 242 table 1-5")),
     .ecart_debit_pct = plage(-1, 1, clause("SIN 227 3.2.1.1.6, table 2; SIN 242 table 1-5")),
     .unite_niveau = Unite::dbv,
     .niveau_raccroche = plage(-40, -8, clause("SIN 227 3.2.1.1.6, table 2")),
     .niveau_decroche = plage(-40, -8, clause("SIN 227 3.2.1.2.4, table 4")),
     .niveau_refuse = non_verifiee("SIN 242"),
     .torsion_db = plage(-6, 6, clause("SIN 227 3.2.1.1.6, table 2")),
     .rsb_db = plage(20, infini, clause("SIN 227 3.2.1.1.6, table 2")),
     .duree_tonalite_ms = {},
     .duree_pause_ms = {},
     .ecart_dtmf_pct = {},
     .torsion_dtmf_db = {}},
    {.norme = Norme::aclip,
     .cle = "aclip",
     .texte = "IDA Singapore (no text at hand)",
     .modulation = Modulation::v23,
     .tons = &v23,
     .origine_tons = tiers("émetteur de spandsp, adsi.c, start_tx (V.23 pour ACLIP)"),
     .preambule = preambule_etsi,
     .origine_preambule = non_verifie(detail::sans_texte),
     .prise_bits = non_verifiee(detail::sans_texte),
     .marque_bits = non_verifiee(detail::sans_texte),
     .arrets = non_verifiee(detail::sans_texte),
     .marque_finale = non_verifiee(detail::sans_texte),
     .cadrage = Cadrage::telcordia,
     .champs = detail::champs_aclip,
     .champs_sdmf = detail::champs_bellcore_sdmf,
     .absences = "OP",
     .numero_max = 20,
     .numero_max_sdmf = 10,
     .nom_max = 50,
     .origine_longueurs = non_verifie(detail::sans_texte),
     .octets_message = non_verifiee(detail::sans_texte),
     .enchainements = {},
     .ecart_freq_pct = non_verifiee(detail::sans_texte),
     .ecart_debit_pct = non_verifiee(detail::sans_texte),
     .unite_niveau = Unite::dbm,
     .niveau_raccroche = non_verifiee(detail::sans_texte),
     .niveau_decroche = non_verifiee(detail::sans_texte),
     .niveau_refuse = non_verifiee(detail::sans_texte),
     .torsion_db = non_verifiee(detail::sans_texte),
     .rsb_db = non_verifiee(detail::sans_texte),
     .duree_tonalite_ms = {},
     .duree_pause_ms = {},
     .ecart_dtmf_pct = {},
     .torsion_dtmf_db = {}},
};

constexpr const Descripteur& descripteur(Norme n) { return descripteurs[static_cast<int>(n)]; }

// The standard of a --norme word ("jclip" is NTT's other name), or nothing.
constexpr std::optional<Norme> norme_nommee(std::string_view cle) {
    if (cle == "jclip") return Norme::ntt;
    for (const auto& d : descripteurs)
        if (d.cle == cle) return d.norme;
    return std::nullopt;
}

inline constexpr DescripteurAlerte descripteurs_alerte[] = {
    {.alerte = Alerte::dtas_etsi,
     .nom = "DT-AS, ETSI EN 300 659-1 and -2",
     .f_bas = faits_alerte.f_bas,
     .f_haut = faits_alerte.f_haut,
     .ecart_pct = non_verifiee("EN 300 659-1"),
     .ecart_refuse_pct = non_verifiee("EN 300 659-1"),
     .duree_ms = non_verifiee("EN 300 659-1"),
     .unite_niveau = Unite::dbv,
     .niveau = non_verifiee("EN 300 659-1"),
     .niveau_refuse = non_verifiee("EN 300 659-1"),
     .torsion_db = non_verifiee("EN 300 659-1")},
    {.alerte = Alerte::dtas_bt_repos,
     .nom = "BT idle state tone alert, SIN 227 3.2.1.1.3",
     .f_bas = faits_alerte.f_bas,
     .f_haut = faits_alerte.f_haut,
     .ecart_pct = plage(-1.1, 1.1, clause("SIN 227 3.2.1.1.3, table 1")),
     .ecart_refuse_pct = plage(3.45, infini, clause("SIN 242 2.1.3, tables 1-4a and 1-4b (2130 ± 75, 2750 ± 95 Hz)")),
     .duree_ms = plage(88, 110, clause("SIN 227 3.2.1.1.3, table 1")),
     .unite_niveau = Unite::dbv,
     .niveau = plage(-40, -2, clause("SIN 227 3.2.1.1.3, table 1")),
     .niveau_refuse = plage(-infini, -46, clause("SIN 242 2.1.3, tables 1-4a and 1-4b")),
     .torsion_db = plage(-7, 7, clause("SIN 227 3.2.1.1.3, table 1; SIN 242 table 1-4b"))},
    {.alerte = Alerte::dtas_bt_ligne,
     .nom = "BT loop state tone alert, SIN 227 3.2.1.2.2",
     .f_bas = faits_alerte.f_bas,
     .f_haut = faits_alerte.f_haut,
     .ecart_pct = plage(-0.6, 0.6, clause("SIN 227 3.2.1.2.2, table 3")),
     .ecart_refuse_pct = non_verifiee("SIN 242"),
     .duree_ms = plage(80, 85, clause("SIN 227 3.2.1.2.2, table 3")),
     .unite_niveau = Unite::dbv,
     .niveau = plage(-40, -2, clause("SIN 227 3.2.1.2.2, table 3")),
     .niveau_refuse = non_verifiee("SIN 242"),
     .torsion_db = plage(-7, 7, clause("SIN 227 3.2.1.2.2, table 3"))},
    {.alerte = Alerte::cas_telcordia,
     .nom = "CAS, Telcordia GR-30-CORE",
     .f_bas = faits_alerte.f_bas,
     .f_haut = faits_alerte.f_haut,
     .ecart_pct = plage(-0.5, 0.5, detail::fiche_recepteur),
     .ecart_refuse_pct = non_verifiee("GR-30-CORE"),
     .duree_ms = non_verifiee("GR-30-CORE"),
     .unite_niveau = Unite::dbm,
     .niveau = plage(-32, -14, detail::fiche_recepteur),
     .niveau_refuse = non_verifiee("GR-30-CORE"),
     .torsion_db = plage(-6, 6, detail::fiche_recepteur)},
};

constexpr const DescripteurAlerte& descripteur(Alerte a) { return descripteurs_alerte[static_cast<int>(a)]; }

// The generator's timing rows are its own (not checked), chosen inside the windows where a text gives them.
inline constexpr DescripteurEnchainement descripteurs_enchainement[] = {
    {.enchainement = Enchainement::sonnerie_etsi,
     .nom = "ETSI, data after the first ring",
     .alerte = std::nullopt,
     .inversion = false,
     .acquittement = false,
     .chiffre = 0,
     .defauts = std::nullopt,
     .silence_ms = {},
     .avant_acquittement_ms = {},
     .acquittement_ms = {},
     .avant_donnees_ms = {},
     .prise_ms = non_verifiee("EN 300 659-1"),
     .marque_ms = non_verifiee("EN 300 659-1"),
     .donnees_ms = non_verifiee("EN 300 659-1"),
     .sonnerie_a_donnees_ms = non_verifiee("EN 300 659-1"),
     .donnees_a_sonnerie_ms = non_verifiee("EN 300 659-1")},
    {.enchainement = Enchainement::sonnerie_telcordia,
     .nom = "Telcordia, data between the first and the second ring",
     .alerte = std::nullopt,
     .inversion = false,
     .acquittement = false,
     .chiffre = 0,
     .defauts = std::nullopt,
     .silence_ms = {},
     .avant_acquittement_ms = {},
     .acquittement_ms = {},
     .avant_donnees_ms = {},
     .prise_ms = non_verifiee("GR-30-CORE"),
     .marque_ms = non_verifiee("GR-30-CORE"),
     .donnees_ms = non_verifiee("GR-30-CORE"),
     .sonnerie_a_donnees_ms = non_verifiee("GR-30-CORE"),
     .donnees_a_sonnerie_ms = non_verifiee("GR-30-CORE")},
    {.enchainement = Enchainement::type2_etsi,
     .nom = "ETSI off-hook: DT-AS, acknowledgement, data",
     .alerte = Alerte::dtas_etsi,
     .inversion = false,
     .acquittement = true,
     .chiffre = 'D',
     .defauts = Chronologie{100, 80, 50, 70, 100, 0, 80, 500},
     .silence_ms = non_verifiee("EN 300 659-2"),
     .avant_acquittement_ms = non_verifiee("EN 300 659-2"),
     .acquittement_ms = non_verifiee("EN 300 659-2"),
     .avant_donnees_ms = non_verifiee("EN 300 659-2"),
     .prise_ms = non_verifiee("EN 300 659-2"),
     .marque_ms = non_verifiee("EN 300 659-2"),
     .donnees_ms = non_verifiee("EN 300 659-2"),
     .sonnerie_a_donnees_ms = {},
     .donnees_a_sonnerie_ms = {}},
    {.enchainement = Enchainement::type2_telcordia,
     .nom = "Telcordia off-hook (type II): CAS, acknowledgement, data",
     .alerte = Alerte::cas_telcordia,
     .inversion = false,
     .acquittement = true,
     .chiffre = 'D',
     .defauts = Chronologie{100, 80, 50, 60, 100, 0, 80, 500},
     .silence_ms = non_verifiee("GR-30-CORE"),
     .avant_acquittement_ms = non_verifiee("GR-30-CORE"),
     .acquittement_ms = non_verifiee("GR-30-CORE"),
     .avant_donnees_ms = non_verifiee("GR-30-CORE"),
     .prise_ms = non_verifiee("GR-30-CORE"),
     .marque_ms = non_verifiee("GR-30-CORE"),
     .donnees_ms = non_verifiee("GR-30-CORE"),
     .sonnerie_a_donnees_ms = {},
     .donnees_a_sonnerie_ms = {}},
    {.enchainement = Enchainement::repos_bt,
     .nom = "BT idle state: reversal, tone alert, data, first ring",
     .alerte = Alerte::dtas_bt_repos,
     .inversion = true,
     .acquittement = false,
     .chiffre = 0,
     .defauts = Chronologie{120, 100, 0, 0, 60, 200, 80, 250},
     .silence_ms = plage(100, 4800, clause("SIN 227 3.2.1.1.1, figure 2; SIN 242 2.1.2, table 1-3")),
     .avant_acquittement_ms = {},
     .acquittement_ms = {},
     .avant_donnees_ms = plage(45, 4800, clause("SIN 227 3.2.1.1.1, figure 2; SIN 242 2.1.2, table 1-3")),
     .prise_ms = plage(80, 262, clause("SIN 227 3.2.1.1.1, figure 2; 3.2.2.1")),
     .marque_ms = plage(45, 75, clause("SIN 227 3.2.1.1.1, figure 2; SIN 242 figure 1-1")),
     .donnees_ms = plage(0, 2500, clause("SIN 227 3.2.1.1.1, figure 2")),
     .sonnerie_a_donnees_ms = {},
     .donnees_a_sonnerie_ms = plage(200, infini, clause("SIN 227 3.2.1.1.1, figure 2; SIN 242 figure 1-1"))},
    {.enchainement = Enchainement::ligne_bt,
     .nom = "BT loop state: tone alert, acknowledgement, data",
     .alerte = Alerte::dtas_bt_ligne,
     .inversion = false,
     .acquittement = true,
     .chiffre = 'D',
     .defauts = std::nullopt,
     .silence_ms = plage(40, 50, clause("SIN 227 3.2.1.2.1, figure 3")),
     .avant_acquittement_ms = plage(0, 100, clause("SIN 227 3.2.1.2.1, figure 3")),
     .acquittement_ms = plage(65, 75, clause("SIN 227 3.2.1.2.1; 3.2.1.2.3 (DTMF D)")),
     .avant_donnees_ms = plage(5, 100, clause("SIN 227 3.2.1.2.1, figure 3")),
     .prise_ms = plage(0, 0, clause("SIN 227 3.2.2.1 (pas de prise de ligne en état de boucle)")),
     .marque_ms = plage(45, infini, clause("SIN 227 3.2.2.2")),
     .donnees_ms = non_verifiee("SIN 227"),
     .sonnerie_a_donnees_ms = {},
     .donnees_a_sonnerie_ms = {}},
};

constexpr const DescripteurEnchainement& descripteur(Enchainement e) {
    return descripteurs_enchainement[static_cast<int>(e)];
}

constexpr bool a_enchainement(const Descripteur& d, Enchainement e) {
    for (auto x : d.enchainements)
        if (x == e) return true;
    return false;
}

// The rows are in the order of their enums.
static_assert([] {
    for (int i = 0; i < static_cast<int>(std::size(descripteurs)); ++i)
        if (static_cast<int>(descripteurs[i].norme) != i) return false;
    for (int i = 0; i < static_cast<int>(std::size(descripteurs_alerte)); ++i)
        if (static_cast<int>(descripteurs_alerte[i].alerte) != i) return false;
    for (int i = 0; i < static_cast<int>(std::size(descripteurs_enchainement)); ++i)
        if (static_cast<int>(descripteurs_enchainement[i].enchainement) != i) return false;
    return true;
}());

}  // namespace faits
