// The dual-tone alert signal (CAS, DT-AS: 2130 Hz and 2750 Hz together) on one channel, as it comes before
// caller ID during a call and, in the UK, before the first ring. The samples are cut into blocks of about
// 4.8 ms (three periods of the tones' difference, so that neither tone leaks into the other's sum). A block's
// energy is always measured; only a block well above the tracked noise floor (the two tones must hold most of
// it), or one next to a run, goes on to each tone's correlation (the samples against tables of the tone over
// one block); outside a run the low tone's is first added up in floats, its rounding bounded, which shows most
// such blocks too weak in it to start one. A block is "in tone" when the two tones hold most of its energy,
// each above a floor, within a loose twist. A run of such blocks is judged as a whole: its length (edges
// refined from the tones' amplitude in the blocks around it), each tone's frequency (from the phase turn of its
// correlation from block to block), level and the twist. Only a run within the length, frequency and twist
// limits is an alert; speech, which never holds both tones alone for that long, gives none. The receiver links
// each alert to the burst that follows it.
#pragma once

#include "recepteur/salve/salve.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace recepteur::inline alerte {

struct Alerte {
    int canal = 0;
    double debut_s = 0, duree_s = 0;
    double niveau_bas_dbfs = 0, niveau_haut_dbfs = 0;  // peak of each tone; a full-scale sine is 0 dBFS
    double freq_bas = 0, freq_haut = 0;                // measured, Hz
    int salve = -1;                                    // index of the burst that follows, -1 when none
};

// What an alert may be: length, frequency offset of each tone, twist (the high tone's level minus the low's).
inline constexpr double alerte_duree_min_s = 0.060, alerte_duree_max_s = 0.130;
inline constexpr double alerte_ecart_max_pct = 2.0;
inline constexpr double alerte_torsion_max_db = 8.0;
inline constexpr double alerte_niveau_min_dbfs = -50;
// The burst that follows an alert starts this soon after its end.
inline constexpr double alerte_suite_max_s = 1.5;

struct DetecteurAlerte {
    DetecteurAlerte(double freq_ech, int canal);
    void pousser(const float* x, std::size_t n, std::vector<Alerte>& sortie);
    void terminer(std::vector<Alerte>& sortie);

    // Set-up.
    double freq_ech;
    int canal;
    std::size_t longueur;                // samples per block
    std::vector<float> table[2][2];      // [tone][cos, sin] over one block
    std::vector<float> table_fin[2][2];  // the same for the block's last 8 samples, 0 where whole eights take them
    std::complex<double> rotation[2];    // each tone's phasor turn over one block
    double croissance_plancher;          // per block

    // The block being filled, and the one before it (the run's leading edge is measured in it).
    std::vector<float> bloc, precedent;
    std::size_t remplis = 0;
    bool precedent_plein = false;
    const float* bloc_avant =
        nullptr;              // the block before the one being judged: `precedent`, or in the caller's samples
    std::int64_t blocs = 0;   // blocks done
    double plancher = 1e-10;  // noise floor (mean square): a block far above it goes on

    // The run being gathered. Sums are of each block's own correlation; the turn from block to block adds in.
    std::int64_t bloc_debut = -1;  // -1: none
    int n = 0;                     // blocks in the run
    std::complex<double> avant[2]{}, premier[2]{}, dernier[2]{};
    std::complex<double> tours[2]{};  // sum of z(k+1) conj z(k): the phase turn per block
    double amplitudes[2] = {0, 0};    // sums of |z| over the run
    double coherence_norme = 0;       // sum of |z(k+1)| |z(k)|, both tones

    void fin_bloc(const float* x, std::vector<Alerte>& sortie);
    void fin_bloc(const float* x, std::vector<Alerte>& sortie, double carres);  // its sum of squares taken
    bool porte_energie(double moyen, double& plancher_porte);
    // The rest of a block's work where the energy opens the gate.
    void analyser(const float* x, std::vector<Alerte>& sortie, double moyen, double carres);
    void correler(const float* x, std::complex<double> (&z)[2]) const;
    void correler_ton(const float* x, int i, std::complex<double>& z) const;  // tone i's alone, the same sums
    // Whether tone i's power (2 |z|^2 / b^2 of correler_ton's z) is surely under p, from the same lanes added in
    // floats: no when that leaves a doubt. `carres` is the block's sum of squares, a finite number.
    bool ton_sous(const float* x, int i, double carres, double p) const;
    void clore(const std::complex<double> (&apres)[2], std::vector<Alerte>& sortie);
};

// Sum of squares with independent accumulators, so that the loop needs no reassociation to run on vectors
// (the block detectors' energy gates).
double somme_carres(const float* x, std::size_t n);
// somme_carres of each of `nb` blocks of `n` samples in a row, into e[0 .. nb - 1], several at once.
void sommes_carres_blocs(const float* x, std::size_t n, std::size_t nb, double* e);
// Blocks whose energies a detector takes at once when they are all in place.
inline constexpr std::size_t blocs_cote_a_cote = 8;

// Sets each alert's `salve`: the first burst on its channel that starts within alerte_suite_max_s after its end
// (the bursts by start time).
void lier_alertes(std::vector<Alerte>& alertes, const std::vector<Salve>& salves);

// The alert that announces burst number `salve` (an index of the bursts lier_alertes was given), or none.
const Alerte* alerte_de_salve(const std::vector<Alerte>& alertes, int salve);

}  // namespace recepteur::inline alerte
