// The limits that the plans made from a standard are built on, read from the standard's descriptor
// (faits/descripteurs.h): each limit a receiver must take that the generator can set, with the --norme option
// that sets it, its extremes and where they come from; the limits that are not checked, or that the generator
// cannot make, named for the plan's comment. Levels are at the line in dBm (dBV on 600 ohms is dBm - 2.22)
// and are sent as dBm0, taking 0 dBm0 as 0 dBm at the line (the bench's calibration).
#pragma once

#include "faits/descripteurs.h"

#include <optional>
#include <string>
#include <vector>

namespace plan {

// What a limit bounds.
enum class Borne {
    deux_cotes,  // both extremes are tested; 90 % of each side in the combined group
    minimum,     // a minimum only: its step at the minimum; nominal in the combined group
    rsb,         // an SNR minimum: no noise when nominal, the minimum over 0.9 in the combined group
};

// How a value is written as the option's value.
enum class Ecriture {
    tel_quel,     // the value itself
    entier,       // rounded to a whole number (bits)
    dbm_en_dbfs,  // a level in dBm written as the peak in dBFS of a sine (dBm0 - 3.14)
};

struct LimitePlan {
    std::string libelle;  // as the step names it
    std::string option;   // the --norme option that sets it
    double min = 0, max = 0, nominal = 0;
    Borne borne = Borne::deux_cotes;
    Ecriture ecriture = Ecriture::tel_quel;
    bool alerte = false;  // within the alert sequence (an alert-signal case)
    std::string unite;
    std::string origine;  // the clause, or the other text and "non vérifié dans la norme"
};

struct LimitesNorme {
    std::string norme;           // the --norme word
    std::string champs;          // the fields of every step (not a limit: the plan's own choice)
    std::string sequence;        // the --sequence of the alert cases; empty: none
    std::string norme_sequence;  // the --norme word the sequence is sent with
    std::vector<LimitePlan> limites;
    std::optional<double> niveau_refuse_dbm;  // a receiver must stay silent at or below it
    std::string origine_refus;
    std::vector<std::string> sans_etape;  // the limits without a step, and why
};

// The standards that have a plan, in the descriptor's order: etsi, bellcore, ntt, bt.
std::vector<std::string> normes_plan();

// The limits of a standard by its --norme word; nothing for a standard without a plan.
std::optional<LimitesNorme> limites_plan(const std::string& norme);

}  // namespace plan
