// The spectrogram of the detailed view: short-time power spectra of one channel (Hann window, FFTW's real
// transform), in dB relative to a full-scale sine, one column per hop.
#pragma once

#include <cstddef>
#include <vector>

namespace fenetre_recepteur {

struct Spectrogramme {
    int taille_fft = 0;
    int pas = 0;  // frames between columns
    int colonnes = 0;
    int lignes = 0;  // taille_fft / 2 + 1 bins, 0 Hz first
    double hz_par_ligne = 0;
    std::vector<float> db;  // colonne × lignes + ligne
};

// Columns start at frames 0, pas, 2 pas, ... while a whole window fits; `colonnes_max` bounds their number by
// widening the hop.
Spectrogramme calculer_spectrogramme(const std::vector<float>& x, int freq_ech, int taille_fft,
                                     std::size_t colonnes_max);

// One column per window of `taille_fft` frames laid end to end in `fenetres` (windows taken here and there in
// a long recording): the spectrogram of a span too wide to be read whole.
Spectrogramme spectre_des_fenetres(const std::vector<float>& fenetres, int freq_ech, int taille_fft);

}  // namespace fenetre_recepteur
