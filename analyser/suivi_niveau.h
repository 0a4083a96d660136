// Level-run tracking: one forward cursor over bufferout_trans counts the steps
// between two changes of level. A mark-tone run (1300 Hz) lasts about
// freqech / 2600 samples, a space-tone run (2100 Hz) about freqech / 4200, so
// run lengths alone find the steady mark tone and the start bits. The state
// (cursor, etat, nombre_niveau) runs on through the whole analysis.
#pragma once

#include "etat_analyse.h"

namespace ostrevy {

// Thresholds from freqech (truncating division); etat, nombre_niveau and
// nb_eta_m_ni to 0.
void preparer_suivi(EtatAnalyse& a);

// One run: steps until the level changes or the cursor passes taille - 3.
// A run that would begin at taille - 1 or beyond takes no step.
void compter_niveau(EtatAnalyse& a);

// Returns after the eleventh consecutive run longer than nbech_1, or at the
// data end.
void chercher_marque(EtatAnalyse& a);

// Returns with the cursor on the sample that began the first run shorter
// than nbech_0, or past taille - 3 when a run reached the data end first.
void chercher_depart(EtatAnalyse& a);

// Leaves the character (the count goes on from what the decoder left until it
// passes nbech_1), then stops on the sample that ended the next short run.
void chercher_depart_suivant(EtatAnalyse& a);

}  // namespace ostrevy
