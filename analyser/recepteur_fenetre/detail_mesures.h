// The chosen burst's measures under its detail: each line of the judgement, an out-of-limit one in red with its
// limit.
#pragma once

#include "recepteur/mesures/jugement.h"

class QPlainTextEdit;

namespace fenetre_recepteur {

void ajouter_mesures(QPlainTextEdit* detail, const recepteur::Mesures& m);

}  // namespace fenetre_recepteur
