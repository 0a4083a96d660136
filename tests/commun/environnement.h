// The environment of one test program: HOME, the XDG folders and the runtime
// folder in a fresh temporary folder, removed when the program ends, so that
// no test reads or writes the settings of the user who runs the suite; Qt
// offscreen and SDL's dummy driver unless the caller chose otherwise.
#pragma once

#include "dossier_temporaire.h"

namespace essais {

struct EnvironnementEssai {
    DossierTemporaire maison;
    EnvironnementEssai();
};

}  // namespace essais
