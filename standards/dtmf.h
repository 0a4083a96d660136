// DTMF digits as tone bursts: each digit is the sum of its row and column
// tones, each of the given peak amplitude, for the tone duration, followed by
// the pause. Digit i starts at i × (tone + pause) after the first, rounded to
// the nearest sample from i itself, so no error builds up along the string.
//
// The digit string of each caller-ID form (formes_dtmf.h) is put together here too.
#pragma once

#include "faits/formes_dtmf.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace normes {

struct GenerateurDtmf {
    double frequence_ech = 8000;
    double duree_tonalite_ms = 70;
    double duree_pause_ms = 70;
    double amplitude = 0.5;   // peak of each of the two tones
    double facteur_freq = 1;  // frequency offset, 1 = none
};

// Row and column frequencies of a digit 0-9, A-D, * or #; {0, 0} for another.
std::pair<double, double> frequences_dtmf(char chiffre);

// The digits of one form: the number, the diverting number (a-c only), or the reason for its absence
// ('O' not available, 'P' restricted, 'I' international call: a-diese only). The fields are checked before.
std::string chiffres_forme(formes_dtmf::Variante v, const std::optional<std::string>& numero,
                           const std::optional<std::string>& renvoi, std::optional<char> absence);

// Writes the digits at the end of sortie, the first tone starting at sortie.size().
void generer_dtmf(const GenerateurDtmf& g, const std::string& chiffres, std::vector<float>& sortie);

}  // namespace normes
