// The limits that the plans made from a standard are built on, one table of this library's own until the
// standards' own descriptor gives them: each limit of a received signal with the option of tavolin-cli --norme
// that sets it, its extremes and where they come from. Levels are at the line in dBm and are sent as dBm0,
// taking 0 dBm0 as 0 dBm at the line (the bench's calibration); dBV on 600 ohms is dBm - 2.22.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace plan {

// How a value is written as the option's value.
enum class Ecriture {
    tel_quel,      // the value itself
    dbm_en_dbfs,   // a level in dBm written as the peak in dBFS of a sine (dBm0 - 3.14)
};

struct LimitePlan {
    std::string_view libelle;  // as the step names it
    std::string_view option;   // the --norme option that sets it
    double min, max, nominal;
    bool bas_seulement;        // a minimum only (SNR): no step at the high extreme
    Ecriture ecriture;
    bool alerte;               // within the alert sequence (an alert-signal case)
    std::string_view unite;
    std::string_view origine;  // the clause or the text it comes from
};

struct LimitesNorme {
    std::string_view norme;  // the --norme word
    std::string_view champs;  // the fields of every step
    std::string_view sequence;  // the --sequence of the alert cases; empty: none
    std::string_view norme_sequence;  // the --norme word the sequence is sent with
    std::span<const LimitePlan> limites;
    std::optional<double> niveau_refuse_dbm;  // a receiver must stay silent below it
    std::string_view origine_refus;
    std::string_view sans_valeur;  // the limits without a known value, for the plan's comment
};

std::span<const LimitesNorme> limites_plan();

}  // namespace plan
