// The dual-tone alert that comes before caller ID during a call or, at BT, before the first ring (CAS in
// Telcordia's words, DT-AS in ETSI's and BT's): 2130 Hz and 2750 Hz together, and the tolerances that a
// terminal must take (GR-30, SIN 242: ±1.1 %, a twist up to 6 dB) and must refuse (±3.5 %).
#pragma once

namespace faits {

struct FaitsAlerte {
    double f_bas, f_haut;  // Hz
    double ecart_accepte_pct, ecart_refuse_pct;
    double torsion_acceptee_db;
};
inline constexpr FaitsAlerte faits_alerte{2130, 2750, 1.1, 3.5, 6};

}  // namespace faits
