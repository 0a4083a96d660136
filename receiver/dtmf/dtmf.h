// DTMF caller ID on one channel, to the usual receiver limits (ITU-T Q.24): a tone within ±2.1 % of its nominal
// frequency (±1.5 % accepted, ±3.5 % refused), a twist of at most 8 dB (row over column) or 4 dB (column over
// row), a tone of 32 ms or more (40 ms accepted, under 23 ms refused) and a pause of 28 ms or more.
//
// The samples go by hops of 6.5 ms, brought down to 8000 to 16000 Hz (a triangle filter every R samples, its
// loss at each tone taken back); each hop's mean is taken off (a DC offset costs nothing) and its energy
// measured. Only a hop clearly above the tracked noise floor goes on; there a short spectrum in floats at the
// eight DTMF frequencies, with its rounding bounded, shows most windows that cannot hold a digit (their two
// strongest tones together too weak for the classing's thresholds; a loose bound with no roots first, the
// finer one only where it leaves a doubt), and these go no further. The others have the costly part: eight
// Goertzel filters, referred to a phase turned from hop to hop so that two hops add into one 13 ms window and
// the phase turned between them gives each tone's frequency. Only hops next to each other are compared, so
// after hops with no filters the reference simply goes on from where it stood. A window is a digit when one
// row tone and one column tone stand out of their groups, hold most of the window's energy and keep within the
// twist. A run of such windows is one digit once it has lasted long enough, kept its frequencies and had no
// interruption; anything DTMF-like that fails these checks is an anomaly of the group it falls in.
//
// Digits closer than half a second form a group. A group is a burst when it has the framing of a caller-ID
// form (a start digit A, B or D, or digits ended by # at a steady cadence); it passes its check only when it is
// exactly one of the known forms, held no anomaly and kept the sender's cadence (a digit lost in noise leaves a
// gap twice as long as the others). Other groups (dialling) are not reported.
#pragma once

#include "recepteur/salve/salve.h"

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace recepteur::inline dtmf {

// One run of windows of the same class (a digit, or a rejected DTMF-like tone) being followed.
struct CourseDtmf {
    char classe = 0;                                        // digit, '?' for rejected, 0 when none
    int ligne = 0, colonne = 0;                             // tone indices (0-3, 4-7)
    std::int64_t premiere = -1, derniere = -1;              // first and last window of the class
    int fenetres = 0;                                       // windows of the class
    int absences = 0;                                       // windows in a row without it
    std::complex<double> rotation_ligne, rotation_colonne;  // sum of z(j) conj z(j-1) over the run
    double puissance_ligne = 0, puissance_colonne = 0;
    std::vector<double> energies_ton;  // each hop's energy in the two tones (for interruptions)
    double somme_energie = 0;
    int n_energie = 0;
};

// Each phase reference turned by its step and brought back to the unit circle, the eight side by side: the
// values of `phase[k] *= avance[k]; phase[k] /= std::abs(phase[k])`, bit for bit, without the calls.
void tourner_phases(std::array<std::complex<double>, 8>& phase, const std::array<std::complex<double>, 8>& avance);

struct DetecteurDtmf {
    DetecteurDtmf(double freq_ech, int canal);
    void pousser(const float* x, std::size_t n, std::vector<Salve>& sortie);
    void terminer(std::vector<Salve>& sortie);

    // Set-up.
    double freq_ech;
    int canal;
    std::size_t pas;                                 // samples per hop; a window is two hops
    int facteur;                                     // R: samples brought into one
    std::size_t pas_reduit;                          // samples per hop after that
    std::vector<double> poids;                       // the triangle, 2R - 1 weights
    std::array<double, 8> coef{};                    // Goertzel: 2 cos(w)
    std::array<double, 8> gain{};                    // the triangle's gain at each tone
    std::array<double, 8> inverse_gain2{};           // 1 / gain^2, rounded up
    std::array<std::complex<double>, 8> fin_bloc{};  // e^{-iw(pas-1)} / gain: times (s1 - e^{-iw} s2), the DFT
    std::array<std::complex<double>, 8> retard{};    // e^{-iw}
    std::array<std::complex<double>, 8> avance{};    // e^{-iw pas}: the phase reference from one hop to the next
    double croissance_plancher;                      // per hop

    // The hop being filled, the one before (kept to be analysed late), and its results.
    std::vector<float> bloc, bloc_precedent;
    std::vector<float> propres;                   // whole hops cleaned, when one of them holds a non-number
    const float* precedent = nullptr;             // the hop before the one being ended (in one of those)
    std::vector<double> colonnes;                 // the triangle's inputs by their place in the R
    std::vector<std::size_t> departs;             // where each weight's inputs start in it
    std::vector<float> reduit, reduit_precedent;  // the hops brought down (R > 1)
    std::vector<float> reduits;                   // whole hops in place, brought down
    std::size_t remplis = 0;
    std::int64_t blocs = 0;                       // hops done
    double plancher = 1e-10;                      // noise floor (mean square)
    std::array<std::complex<double>, 8> phase{};  // the phase reference of hop `phase_bloc`
    std::int64_t phase_bloc = 0;
    bool porte_precedente = false, calcule_precedent = false;
    bool z_differe = false;  // the hop before was to be filtered, and was not: z_precedent to be made
    // Short spectra (cos and sin of each frequency at each sample of a hop, in floats), the hop before's, and
    // whether it was made.
    std::vector<float> table_cos, table_sin;
    struct Spectre {
        std::array<float, 8> re{}, im{};
        double erreur = 0;  // bound on the rounding of each value
    };
    Spectre spectre_precedent;
    bool spectre_precedent_fait = false;
    double energie_precedente = 0, energie_reduite_precedente = 0, moyenne_precedente = 0;
    std::array<std::complex<double>, 8> z_precedent{};
    bool z_nul = false;  // z_precedent known to be all zeros
    char classe_precedente = 0;

    CourseDtmf course;
    std::int64_t chiffres_lus = 0;  // clean digits, reported or not (for talk-off counts)

    // The group being gathered.
    std::string symboles;
    int anomalies = 0;
    std::int64_t fenetre_debut = -1, derniere_activite = -1;
    std::int64_t fin_dernier_chiffre = -1;  // last window of the last digit
    std::vector<std::int64_t> debuts;       // first window of each digit (the sender's cadence)
    char dernier_chiffre = 0;
    double somme_ton = 0;
    int n_ton = 0;
    std::vector<float> bruits;  // energies of the quiet hops between digits (a bounded sample)

    // The hop x ended: `rd` it brought down (x itself when R = 1), with its sum and sum of squares; `rp` the hop
    // before brought down.
    void fin_bloc_(const float* x, const float* rd, const float* rp, std::vector<Salve>& sortie, double somme,
                   double carres);
    // What the next hop reads of a quiet hop with no run nor group.
    void calme_(double moyenne, double er);
    bool porte_energie(double er, double& plancher_porte);
    // The rest of a hop's work where it is not quiet (its window, the run, the group), once measured.
    void analyser_(const float* x, const float* rd, const float* rp, std::vector<Salve>& sortie, double moyenne,
                   double er, bool porte);
    double energie_hop(const float* x) const;  // a whole hop's (mean square less its mean's square)
    void reduire(const float* avant, const float* x, float* sortie, std::size_t hops);
    Spectre spectre(const float* x, double moyenne) const;
    // Whether the window of these two hops may be a digit or a DTMF-like pair (classer not 0).
    bool peut_sonner(const Spectre& avant, const Spectre& apres, double energie) const;
    // The same from each tone's bound alone, which peut_sonner takes only where a looser one leaves a doubt.
    bool peut_sonner_fin(const Spectre& avant, const Spectre& apres, double energie) const;
    void phase_pour(std::int64_t j);  // the reference for hop j
    std::array<std::complex<double>, 8> goertzel(const float* x, double moyenne,
                                                 const std::array<std::complex<double>, 8>& reference) const;
    char classer(const std::array<std::complex<double>, 8>& z, double energie, int& ligne, int& colonne) const;
    void suivre(std::int64_t w, char classe, int ligne, int colonne, const std::array<std::complex<double>, 8>& z,
                double energie);
    void clore_course();
    bool cadence_reguliere(double bas, double haut) const;  // starts' spacing within these shares of the median
    void clore(std::vector<Salve>& sortie);
};

}  // namespace recepteur::inline dtmf
