// Ringing and line reversal as a recording of a line shows them: ringing is a low-frequency sine (25 Hz in
// Europe, 20 Hz in North America) in bursts of a cadence; a polarity reversal of the line's battery, seen
// through the coupling capacitor of a recording interface, is a step that decays back to zero.
#pragma once

#include <span>
#include <vector>

namespace normes {

struct CadenceSonnerie {
    double frequence;             // Hz
    std::vector<double> cadence;  // ms: on, off, on, off ...
};

// The usual cadence of a standard: BT's double ring (400, 200, 400, 2000 at 25 Hz), Telcordia's 2 s on
// 4 s off at 20 Hz, ETSI countries' 1.5 s on 3.5 s off at 25 Hz (France's).
CadenceSonnerie cadence_bt();
CadenceSonnerie cadence_bellcore();
CadenceSonnerie cadence_etsi();

// Appends one ring: the cadence's bursts and pauses, the last pause left out when `sans_derniere_pause`.
// Each burst starts and ends at phase 0, so that no click comes from it.
void ajouter_sonnerie(double freq_ech, const CadenceSonnerie& c, double amplitude, bool sans_derniere_pause,
                      std::vector<float>& sortie);

// Adds a reversal step of this peak onto the samples, decaying with the coupling's time constant.
inline constexpr double constante_inversion_ms = 15;
void ajouter_inversion(double freq_ech, double amplitude, std::span<float> apres);

}  // namespace normes
