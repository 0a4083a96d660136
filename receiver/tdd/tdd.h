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
// Behind that gate a second one spares the correlators the blocks where no window can hold the carrier: the
// tones' sums over pieces of 8 samples bound every window's tones from above (the window's whole pieces, plus the
// magnitudes at its two ends); while no bound reaches the carrier's level or share, the block is only kept, and
// the window is refilled from the kept blocks when a block needs it, so that it holds what it would have held.
// The first gate takes its tones' power from float sums over the block, made in the same pass as its sum of
// squares, and the exact one only where a float's error could change its decision or its floor. The pieces are
// measured only for blocks through the first gate: a window makes decisions only once it holds nothing but samples
// since the gate last opened.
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

// One pass over a block of n samples: its products with four tables tb and its sum of |x| (eight float lanes
// each, then their sum), its sum of squares as somme_carres gives it, to the last bit; and for each piece of m
// samples (a multiple of 8; the last one may be shorter), one array after another, `pas` apart (r[j * pas +
// piece]): its products with four tables tm (j < 4), its sums of |x| (4) and of x * x (5; 0 unless
// carres_morceaux).
struct SommesBloc {
    float produits[4];
    float abs;
    double carres;
};
SommesBloc sommes_bloc(const float* x, const float* const (&tb)[4], const float* const (&tm)[4], std::size_t n,
                       std::size_t m, float* r, std::size_t pas, bool carres_morceaux = true);
// The same for n a multiple of 64, m = 8 and tb = tm, faster: tt[j][64 g + 8 k + c] = tm[j][64 g + 8 c + k].
SommesBloc sommes_bloc_par_8(const float* x, const float* const (&tt)[4], std::size_t n, float* r, std::size_t pas);
// The same for n and m multiples of 16: the squares to the same bits, the other sums within the same bounds.
SommesBloc sommes_bloc_16(const float* x, const float* const (&tb)[4], const float* const (&tm)[4], std::size_t n,
                          std::size_t m, float* r, std::size_t pas, bool carres_morceaux);
// sommes_bloc_par_8 of two blocks of 64, x and x + 64, to the same bits: the second's pieces follow the first's.
void sommes_deux_blocs_par_8(const float* x, const float* const (&tt)[4], float* r, std::size_t pas,
                             SommesBloc* s);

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

    // The tones' sums over pieces of `morceau` samples after averaging (relative to the block's start: the
    // tables, times its phasor), their magnitudes and squares, and the sums of all pieces before each.
    struct Morceau {
        std::int64_t debut = 0, fin = -1;  // first and last samples after averaging
        std::complex<double> c[2]{}, avant[2]{};
        double a = 0, a_avant = 0;  // sums of |y| (at most), of everything before
        double q = 0, q_avant = 0;  // sums of y * y (at least)
    };
    std::size_t morceau = 8;
    std::vector<float> table_morceaux[4];      // per raw sample of a block: mark cos, sin, space cos, sin, / facteur
    std::vector<float> table_bloc[4];          // the same at the raw rate, for the block's tones (facteur > 1)
    std::vector<float> tables_transposees[4];  // pieces of 8 samples: table_morceaux, 8 pieces side by side
    std::complex<double> phase_bloc[2] = {1.0, 1.0}, pas_bloc_morceaux[2];
    std::vector<Morceau> morceaux;  // a ring
    std::int64_t n_morceaux = 0, premier_morceau = 0, premier_interieur = 0;
    std::complex<double> cumul[2]{};
    double cumul_a = 0, cumul_q = 0;
    // The first stage's sums of up to blocs_par_lot whole blocks: each block's, and its pieces' (6 arrays
    // pas_sommes apart, each block's pieces after the one before).
    std::size_t pieces_par_bloc, blocs_par_lot, pas_sommes;
    std::vector<SommesBloc> sommes_lot;
    std::vector<float> sommes_morceaux;
    std::vector<double> suite_reguliere;  // blocks and window of whole pieces: the last pieces' sums, by sum
    std::size_t debut_suite = 0, capacite_suite = 0, pieces_fenetre = 0, pieces_bloc = 0;
    // The bounds (b0 + b1)^2 a window may hold the carrier from: alone, and per unit of its energy.
    double seuil_b2, seuil_b2_parts;
    bool porte_fine = true;  // false: every block through the first gate goes through the correlators
    // The blocks through the first gate, kept for refilling the window.
    std::vector<float> gardes;
    std::size_t blocs_gardes;
    std::vector<const float*> blocs_places;  // a kept block still in the caller's samples (until pousser
                                             // returns), or null: in `gardes`
    std::int64_t blocs = 0;
    bool a_jour = true;  // the window holds the samples up to n

    // Blocks of raw samples: an energy gate over the noise floor, then the averaging.
    std::size_t longueur_bloc;  // raw samples per block
    std::vector<float> bloc;
    std::size_t remplis = 0;
    double plancher = 1e-10;       // noise floor (mean square)
    double plancher_tons = 1e-12;  // the same in the tones' bins
    // The two tones' DFT phasors over a block, the same products as a phasor turned sample by sample, made once
    // for the block's length.
    std::vector<std::complex<double>> phaseurs_bloc[2];
    std::vector<double> phaseurs_cote_a_cote;  // the same side by side: per sample, cos and sin of each tone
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

    void sommer_blocs(const float* x, std::size_t k);
    // The rest for one block, whole (with the first stage's sums at `lot`) or the last, partial one.
    void fin_bloc(const float* x, std::size_t longueur, std::size_t lot, std::vector<Salve>& sortie);
    double puissance_tons(const float* x, std::size_t longueur);
    // The pieces of a whole block: whether a window ending in it may hold the carrier.
    bool mesurer_morceaux(const float* r);  // from its pieces' sums
    bool mesurer_morceaux_reguliers(const float* r);
    void tourner_phase_bloc();  // phase_bloc to the next block's start
    // The energy gate (and the floors): the tones' power from z (at most a float's error from the exact one,
    // which is taken where that error could change a decision), or the exact one when z is null.
    bool porte_energie(const float* x, std::size_t longueur, double e, const std::complex<double>* z, double somme_abs);
    void remplir_fenetre();
    void garder_blocs();
    void glisser(double y);
    void echantillon(double y, std::vector<Salve>& sortie);
    void clore(std::vector<Salve>& sortie);
};

}  // namespace recepteur::inline tdd
