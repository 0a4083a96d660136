// One whole test signal: leading silence, the message burst (channel seizure,
// mark and framed bytes for the FSK standards; the digit string for DTMF),
// repeated with a gap, trailing silence, then the impairments. The level is
// the peak of a tone relative to full scale (0 dBFS: a sine that reaches full
// scale); in DTMF each of the two tones has it.
#pragma once

#include "message_normes.h"

#include "faits/preambules.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace normes {

inline constexpr int frequence_min = 8000, frequence_max = 96000;
inline constexpr double duree_max_s = 600;  // a whole file, ten minutes
// G.711: a sine at full scale is +3.14 dBm0, so 0 dBm0 is -3.14 dBFS.
inline constexpr double dbm0_en_dbfs = -3.14;

struct ParametresSignal {
    int frequence_ech = 8000;
    double niveau_dbfs = -10;
    std::optional<int> bits_prise{};  // alternating bits, 0 first; nothing: the standard's (faits/descripteurs.h)
    std::optional<int> bits_marque{};
    int bits_arret = 1;  // FSK: stop bits after each character, 1 to 10
    double silence_avant_ms = 0;
    double silence_apres_ms = 0;
    int nombre = 1;  // messages in the file
    double intervalle_ms = 500;
    double duree_tonalite_ms = 70;  // DTMF
    double duree_pause_ms = 70;
    std::optional<double> rsb_db{};
    std::uint64_t graine = 1;
    double ecart_freq_pct = 0;
    double ecart_debit_pct = 0;
    double continu = 0;
    double gain_db = 0;
};

// Checks the ranges; throws ErreurChamp naming the option.
void verifier_signal(const ParametresSignal& p);

// One value against its range; throws ErreurChamp naming the option ("valeur hors plage : MIN à MAX").
void verifier_plage(double v, double min, double max, const char* option);

// Milliseconds as the nearest whole number of samples.
std::size_t echantillons_ms(double ms, int frequence_ech);

// The seizure and mark bits sent: those of `p`, else the standard's defaults.
faits::Preambule preambule_envoye(NormeEmission n, const ParametresSignal& p);

// Tone frequencies and bit rate of an FSK standard (TDD: its first rate; DTMF: none, zeros).
struct TonsFsk {
    double un, zero, debit;
};
TonsFsk tons_de(NormeEmission n);

// The bytes that the burst carries after seizure and mark (FSK) or the digits (DTMF).
struct Contenu {
    std::vector<std::uint8_t> trame{};
    std::string chiffres;
};
Contenu construire_contenu(const ChampsMessage& c);

// Samples that the messages take, gaps between them included; throws ErreurChamp past the longest file.
std::size_t longueur_messages(const ChampsMessage& c, const ParametresSignal& p);

// Appends the messages with their gaps, without silences around nor impairments; returns the power of their
// tones (mean square), which the noise level is set from.
double ajouter_messages(const ChampsMessage& c, const ParametresSignal& p, std::vector<float>& s);

// The signal, samples in [-1, 1].
std::vector<float> synthetiser(const ChampsMessage& c, const ParametresSignal& p);

}  // namespace normes
