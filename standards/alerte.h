// The signals around the caller-ID data of a real line, for benches that need more than the bare burst:
// the dual-tone alert (CAS in Telcordia's words, DT-AS in ETSI's and BT's: 2130 Hz and 2750 Hz together), the
// terminal's acknowledgement digit, and the sequences built on them. Caller ID during a call (off-hook,
// "Type II", GR-30 and EN 300 659-2): alert, the terminal's DTMF D (or A), then the FSK data with a short mark
// and no channel seizure. BT's idle state (SIN 227 / 242): line reversal, silence, alert, V.23 data, then the
// first ring. Ringing and the reversal step themselves are in sonnerie.h. The alert tone's facts are shared
// with the receiver's alert detector.
#pragma once

#include "message_normes.h"
#include "signal_normes.h"

#include "faits/alerte.h"

#include <optional>
#include <vector>

namespace normes {

// The dual-tone alert's tones and tolerances (faits/alerte.h).
using faits::faits_alerte;
using faits::FaitsAlerte;

enum class Sequence { aucune, type2, bt };

// The timings of a sequence, in milliseconds, and its preamble: the generator's row of its descriptor
// (faits/descripteurs.h): Type II by Telcordia and by ETSI, and BT's idle state (silence of at least 100 ms,
// DT-AS of 88-110 ms, data at least 45 ms after it with 96-315 bits of seizure, ringing at least 200 ms after
// the data).
using faits::Chronologie;

// The sequence that the generator makes for this choice and standard: BT's idle state with ETSI's messages,
// Type II with ETSI's or Telcordia's; nothing for another standard or for no sequence.
std::optional<faits::Enchainement> enchainement_de(Sequence s, NormeEmission n);

// Whether the terminal answers the sequence's alert with a digit (its descriptor's acknowledgement).
bool avec_acquittement(Sequence s);

// The generator's timings of a sequence it makes (ETSI's Type II for another).
Chronologie chronologie(Sequence s, NormeEmission n);

// The seizure and mark bits that the data of a sequence start with by default: the sequence's, else the
// standard's.
faits::Preambule preambule_defaut(Sequence s, NormeEmission n);

struct ParametresSequence {
    Sequence sequence = Sequence::aucune;
    std::optional<char> acquittement = 'D';      // Type II: nothing, no digit
    std::optional<double> duree_alerte_ms{};     // nothing: the standard's
    std::optional<double> niveau_alerte_dbfs{};  // peak of the low tone; nothing: the signal's level
    double torsion_alerte_db = 0;                // level of the high tone minus the low tone's
    double ecart_alerte_pct = 0;                 // both tones' frequency offset
    bool inversion = false;                      // a line reversal at the start (always in BT's sequence)
    int sonneries_avant = 0, sonneries_apres = 0;
    std::vector<double> cadence_ms{};  // on, off, on, off ...; empty: the standard's
    double freq_sonnerie = 0;          // Hz; 0: the standard's
    double niveau_sonnerie_dbfs = -6;
    double apres_sonnerie_ms = 500;  // end of the last ring before the data to the data
};

// True when one of them asks for more than the bare bursts.
bool sequence_demandee(const ParametresSequence& q);

// Checks the ranges and that the standard has the sequence (BT's: V.23; Type II: an FSK standard); throws
// ErreurChamp naming the option.
void verifier_sequence(const ParametresSequence& q, NormeEmission n);

// Appends the dual-tone alert: each tone starting at phase 0, the low one at peak amplitude `amplitude`.
void ajouter_alerte(double freq_ech, double duree_ms, double amplitude, double torsion_db, double facteur_freq,
                    std::vector<float>& sortie);

// A part of the line's signal, for a drawing of it: samples [debut, fin).
enum class PartieLigne { sonneries, alerte, attente_acquittement, donnees };
struct Partie {
    PartieLigne quoi;
    std::size_t debut, fin;
};

// The whole line: rings before, reversal, the sequence's alert and digit, the data bursts of `c` and `p`,
// rings after, the silences of `p`, then the impairments over all of it. Samples in [-1, 1]. Its parts in
// `parties` when given.
std::vector<float> synthetiser_ligne(const ChampsMessage& c, const ParametresSignal& p, const ParametresSequence& q,
                                     std::vector<Partie>* parties = nullptr);

}  // namespace normes
