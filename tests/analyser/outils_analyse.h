// Helpers of the analyser tests: files whose message bytes or level runs the
// test chooses (synthesised here), loading bytes into an analysis state, and
// an analysis result as one text.
#pragma once

#include "analyser/analyse.h"
#include "analyser/chargeur.h"
#include "analyser/etat_analyse.h"
#include "dossier_temporaire.h"
#include "exemple.h"
#include "fichiers_essai.h"
#include "platform/erreur.h"
#include "platform/textes.h"
#include "processus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace essais {

// A 58-byte header that declares this rate at offsets 24 to 27.
Octets entete(std::int32_t freqech);

// Phase-continuous FSK at 24000 samples/s (1300 Hz for 1, 2100 Hz for 0):
// alternating bits, mark bits, then each byte framed 8N1, then 20 zeros.
Octets wav_fsk(const Octets& message, std::int32_t freqech = 24000, int paires_preambule = 30, int bits_marque = 180);

// Samples from level runs: positions 0 to 100 low, then runs of alternating
// levels, the first high, then `fin_bas` low samples.
Octets wav_niveaux(std::int32_t freqech, const std::vector<int>& runs, int fin_bas = 40);

// An analysis state loaded from these bytes as if they were the file.
struct Etat {
    ostrevy::Progression barre;
    ostrevy::EtatAnalyse a{barre};
    explicit Etat(const Octets& fichier);
};

// The analysis result as one text, for children to hand back.
std::string resume(const ostrevy::ResultatAnalyse& r);

}  // namespace essais
