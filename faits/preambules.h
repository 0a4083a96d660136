// What precedes the characters of an FSK caller-ID burst: the channel seizure (alternating bits, 0 first) and
// the mark run (1s), in bits. ETSI EN 300 659-1 and Telcordia GR-30: 300 and 180; BT SIN 227: 96 to 315
// seizure bits, then 55 ± 25 marks; NTT: no seizure, then marks (75 in spandsp's transmitter).
#pragma once

namespace faits {

struct Preambule {
    int prise = 0;
    int marque = 0;
};

inline constexpr Preambule preambule_etsi{300, 180};
inline constexpr Preambule preambule_bt{300, 55};
inline constexpr Preambule preambule_ntt{0, 75};

}  // namespace faits
