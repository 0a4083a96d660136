// TDD (text telephone, Baudot by FSK on 1400 Hz for 1 and 1800 Hz for 0, V.18 annex A) on one channel, at
// 45.45 and 50 bit/s at once. The samples come in blocks of 8 ms; a block no louder than the tracked noise
// floor goes no further while no burst is open. The others are averaged down to about 8000 Hz; two sliding correlators
// of 15 ms, one per tone, give the mark and space powers at every sample, and the carrier is there when the two tones
// hold most of the energy. Two framers, one per rate, follow the same powers: each finds a start bit's edge where space
// takes over from mark, reads the five data bits and the stop bit at their centres, and counts the characters whose
// stop bit is missing. When the carrier has been gone for a while the burst is closed with the framer that made fewer
// errors (then the clearer decisions): its codes, its text through the letters and figures shifts, whether every
// character was framed (TDD has no check) and a confidence, the mean of each character's weakest decision. The
// carrier is there where the tones stand well above the noise in their own bins, however weak against the band's
// noise; a block opens the gate when its tones stand above their own floor. One character alone is a burst when
// it was framed cleanly. The code tables are the facts library's (faits/tdd.h), shared with the generator.
#pragma once

#include "recepteur/salve/salve.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace recepteur::inline tdd {

// Letters and figures: the text of Baudot codes.
std::string texte_baudot(const std::vector<std::uint8_t>& codes);

struct CadreurTdd {
    double bit = 0;  // samples per bit (after averaging)
    enum class Etat { marque, bord, bits } etat = Etat::marque;
    int marques = 0;  // samples of mark in a row
    double bord = 0;  // the start bit's edge
    int rang = 0;     // next bit to read, 0 = start
    std::uint8_t code = 0;
    double marge = 1;  // the character's weakest decision
    double d_avant = 0;
    std::vector<std::uint8_t> codes;
    int erreurs = 0;
    double marges = 0;

    void pousser(double d, double centre, bool porteuse);
    void vider();
};

struct DemodulateurTdd {
    DemodulateurTdd(double freq_ech, int canal);
    void pousser(const float* x, std::size_t n, std::vector<Salve>& sortie);
    void terminer(std::vector<Salve>& sortie);

    // Set-up.
    double freq_ech;
    int canal;
    int facteur;                  // raw samples averaged into one
    double fd;                    // rate after averaging
    std::size_t fenetre;          // correlator length
    std::complex<double> pas[2];  // mark, space phasor steps

    // Blocks of raw samples: an energy gate over the noise floor, then the averaging.
    std::size_t longueur_bloc;  // raw samples per block
    std::vector<float> bloc;
    std::size_t remplis = 0;
    double plancher = 1e-10;     // noise floor (mean square)
    double plancher_tons = 1e-12;  // the same in the tones' bins
    double croissance_plancher;  // per block
    bool ouvert = false;         // the last block went through
    std::int64_t valides = 0;    // samples in the window since it was last emptied

    // The sliding correlators.
    std::complex<double> phaseur[2] = {1.0, 1.0};
    std::vector<std::complex<double>> histo[2];
    std::vector<double> histo_e;
    std::size_t position = 0;
    std::complex<double> somme[2]{};
    double energie = 0;
    std::int64_t n = 0;  // samples after averaging

    // The burst being gathered.
    CadreurTdd cadreurs[2];
    std::int64_t debut = -1, dernier = -1;  // first and last samples with carrier
    double niveau_porteuse = 0;             // running power of the tones while the carrier is there
    double somme_tons = 0, somme_reste = 0;
    std::int64_t n_porteuse = 0;

    void fin_bloc(const float* x, std::size_t longueur, std::vector<Salve>& sortie);
    void echantillon(double y, std::vector<Salve>& sortie);
    void clore(std::vector<Salve>& sortie);
};

}  // namespace recepteur::inline tdd
