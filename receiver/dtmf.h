// DTMF caller ID on one channel: digit string between a start digit (A, B or D) and an end digit (C or #).
// The samples are cut into 12.8 ms windows. A window's energy is always measured; only a window clearly above
// the tracked noise floor goes on to the costly part: the signal averaged down to about 4000 Hz (DTMF stops
// at 1633 Hz) and eight Goertzel filters, one per DTMF frequency. A digit needs two windows in a row with one
// strong row tone and one strong column tone holding most of the energy, within the usual twist; it ends after
// two windows without it. Digits closer than half a second form one burst.
#pragma once

#include "salve.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace recepteur {

struct DetecteurDtmf {
    DetecteurDtmf(double freq_ech, int canal);
    void pousser(const float* x, std::size_t n, std::vector<Salve>& sortie);
    void terminer(std::vector<Salve>& sortie);

    // Set-up.
    double freq_ech;
    int canal;
    int facteur;                        // raw samples averaged into one
    int n_fenetre;                      // averaged samples per window
    std::size_t longueur;               // raw samples per window
    std::array<float, 8> coef{};        // 2 cos(2 pi f / rate after averaging)
    float croissance_plancher;          // per window

    // The window being filled.
    std::vector<float> fenetre;
    std::size_t remplis = 0;
    std::int64_t fenetres = 0;          // windows done
    std::vector<float> moyennes;        // scratch for the averaged samples

    // Noise floor (mean square) and the gate.
    double plancher = 1e-10;

    // Digit tracking.
    char precedent = 0;                 // classification of the last window
    int suite = 0;                      // windows in a row with that classification
    char en_cours = 0;                  // digit being held, 0 when none
    int absences = 0;                   // windows in a row without the held digit

    // The burst being gathered.
    std::string symboles;
    std::int64_t fenetre_debut = -1, fenetre_fin = -1, fenetre_dernier = -1;
    double somme_ton = 0;
    int n_ton = 0;
    std::vector<float> bruits;          // energies of the quiet windows between digits (a bounded sample)

    void fin_fenetre(const float* x, std::vector<Salve>& sortie);
    void clore(std::vector<Salve>& sortie);
};

}  // namespace recepteur
