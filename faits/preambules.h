// What precedes the characters of an FSK caller-ID burst: the channel seizure (alternating bits, 0 first) and
// the mark run (1s), in bits, as the generator sends them by default: ETSI and Telcordia 300 and 180 (not
// checked), BT 300 and 55 (inside SIN 227 3.2.2.1 and 3.2.2.2: 96 to 315 seizure bits, 55 marks at least), NTT
// none and 75 (spandsp's transmitter), TDD none and 7 (about 150 ms). descripteurs.h holds the limits.
#pragma once

namespace faits {

struct Preambule {
    int prise = 0;
    int marque = 0;
};

inline constexpr Preambule preambule_etsi{300, 180};
inline constexpr Preambule preambule_bt{300, 55};
inline constexpr Preambule preambule_ntt{0, 75};
inline constexpr Preambule preambule_tdd{0, 7};

}  // namespace faits
