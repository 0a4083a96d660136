// The dual-tone alert that comes before caller ID during a call or, at BT, before the first ring (CAS in
// Telcordia's words, DT-AS in ETSI's and BT's): 2130 Hz and 2750 Hz together, and the tolerances the
// receiver's alert detector works with: it takes ±1.1 % (BT's idle-state alert, SIN 227 table 1) and a twist up
// to 6 dB (the CAS of a receiver chip's data sheet; SIN 227 allows 7 dB), and refuses ±3.5 % (SIN 242 tables
// 1-4: 2130 ± 75 Hz, 2750 ± 95 Hz, which is 3.45 %). Each alert signal's own limits: descripteurs.h.
#pragma once

namespace faits {

struct FaitsAlerte {
    double f_bas, f_haut;  // Hz
    double ecart_accepte_pct, ecart_refuse_pct;
    double torsion_acceptee_db;
};
inline constexpr FaitsAlerte faits_alerte{2130, 2750, 1.1, 3.5, 6};

}  // namespace faits
