// Interpretation of the decoded bytes at the fixed places of the call set-up
// message: Label3 lists message_clip[1] .. message_clip[message_clip[2]];
// Label5 gives type and length; for type 128, Label6 and Label7 show the
// date-time parameter (when position 3 is 1) and Label8 and Label9 the caller
// identity (when position 13 is 2). Labels it does not write keep their text.
#pragma once

#include "etat_analyse.h"

namespace ostrevy {

// Writes a.libelles. A length above 100 ends the command with the range
// error once Label3 holds its first 100 entries.
void afficher_resultat(EtatAnalyse& a);

}  // namespace ostrevy
