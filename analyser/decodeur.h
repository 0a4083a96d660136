// Character decoding from the first start bit on. Each character is a start
// bit, data bits least significant first and a stop bit. The start bit is
// passed with the run tracker; each data bit is decided on 20 raw samples by
// comparing their strength at freqech / nbech_bit (the mark side) and twice
// that (the space side). Characters 1 and 2 (type, length) get eight data
// bits, later ones their six low bits; the loop ends after message_clip[2]
// characters or at the data end.
#pragma once

#include "etat_analyse.h"

namespace ostrevy {

// Presets message_clip[2] = 25, then decodes characters until the end.
void decoder_caracteres(EtatAnalyse& a);

// One character: start bit, data bits, store, skip, next start bit. Returns
// whether the loop goes on.
bool decoder_caractere(EtatAnalyse& a);

// Runs of the tracker until the cursor passes taille - 3 or ech (counted per
// step, preset by the caller) reaches nbech_bit.
void parcourir_bit(EtatAnalyse& a);

// The two correlations over Bufferout[n + 1] .. Bufferout[n + 20]; sets bit to
// 0 or facteur and leaves the cursor at n + 20.
void decider_bit(EtatAnalyse& a);

}  // namespace ostrevy
