// One standard's track through the running sums, as a state machine: waiting for the mark run (a mark-tone correlation
// over eight bits, held for two), following the mark run (the channel seizure before it, the tones' offset from the
// phase step between successive windows, the mark still there) until a start bit, the first character timed finely
// among the known message types (or among all bytes), then slot by slot: a character, a mark bit between characters (any
// number of them: stop bits beyond the first, weighed as mark bits then a character, more readily where the last
// characters came after as many; in an NTT frame, a slot whose first bit is plainly mark), or the end of the burst. The level is
// followed character by character, so that a gain that changes during the burst does not end it: a slot much weaker
// than the last character is read too, and ends the burst unless it holds a clean character or mark bit. Timing is
// refined character by character; the second character may come with a bit a few per cent off. A burst that ends is
// framed (trame.h) and kept as a candidate; at low rates one whose check fails is read again with bits on whole
// samples.
#pragma once

#include "recepteur/fsk/fsk_candidats.h"
#include "recepteur/fsk/fsk_caractere.h"
#include "recepteur/fsk/fsk_sommes.h"

#include <array>
#include <memory>
#include <vector>

namespace recepteur::inline fsk {

enum class Etape { attente, marque, trame };

struct Piste {
    ModeleBits m;
    Etape etape = Etape::attente;
    double curseur = 0;
    int compte = 0;
    double premier = 0;  // first mark-run position where the correlation held
    double debut_marque = 0, debut_salve = 0;
    bool prise = false;
    double puissance = 0;  // the signal's power as last seen: the mark run's, then each character's
    // Mark frequency: next four-bit window, the last window's correlation, the sum of successive products.
    double w_freq = 0;
    cplx z_prec{0, 0}, acc_freq{0, 0};
    bool a_prec = false;
    int perdu = 0;       // checks in a row without the mark
    int pas_marque = 0;  // steps since the last check of the mark
    std::vector<Caractere> cars;
    double T_trame = 0;         // T at the first character
    double rapport_marque = 0;  // signal over noise in the mark run (fsk_mesure.h), NaN when unknown
    // A frame whose type the framing does not know: the track as it was in the mark run, taken up again when the
    // frame proves no whole message (a false start bit must not cost the burst that follows).
    std::shared_ptr<const Piste> avant_trame;
    bool reprise = false;  // just taken back to its mark run
    double prochain = 0;   // next slot
    int ecart = 0;         // mark bits since the last character
    // Mark bits before each of the last two characters: a transmitter that puts stop bits beyond the first
    // puts as many each time.
    std::array<int, 2> ecarts_precedents{};
};

// Track k waiting for a mark run from local position `depuis`.
void reinitialiser(Piste& p, int k, double depuis, const SommesFsk& s);
// Moves the track as far as the sums allow; with fin_flux (nothing follows), ends its burst. Bursts that end
// are added to `candidats`.
void avancer(Piste& p, const SommesFsk& s, bool fin_flux, std::vector<Candidat>& candidats);
// Ends the track's burst now.
void clore(Piste& p, const SommesFsk& s, std::vector<Candidat>& candidats);
// The local start of what the track works on (its burst, or its mark run); +infinity when it waits.
double debut_occupe(const Piste& p);

}  // namespace recepteur::inline fsk
