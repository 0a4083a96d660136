// The FSK tone plans of caller ID, in the spirit of spandsp's preset_fsk_specs: the tone of a 1 (mark), the
// tone of a 0 (space) and the bit rate. Which standard uses which, and where that is written: descripteurs.h.
#pragma once

namespace faits {

struct PlanFsk {
    int marque = 0;  // Hz, bit value 1
    int espace = 0;  // Hz, bit value 0
    int debit = 0;   // bit/s
};

inline constexpr PlanFsk v23{1300, 2100, 1200};      // ETSI, BT, NTT
inline constexpr PlanFsk bell202{1200, 2200, 1200};  // Telcordia

}  // namespace faits
