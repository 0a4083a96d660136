// Recordings for the receiver window's tests: bursts of the standards library (tavolin-cli --norme's own
// signals, which the receiver did not make) placed on chosen channels at chosen times over noise, written
// through libsndfile in any format.
#pragma once

#include "standards/alerte.h"
#include "standards/message_normes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace essais {

struct Placement {
    int canal = 0;
    double debut_s = 0;
    normes::ChampsMessage champs;
    normes::ParametresSequence sequence{};  // a Type II sequence around the burst, say
};

struct Enregistrement {
    int freq_ech = 8000;
    int canaux = 2;
    double duree_s = 7;
    double bruit_rms = 0.002;
    std::vector<Placement> salves;
    // Speech from espeak-ng on a channel, when not empty: its text, channel and start.
    std::string parole;
    int canal_parole = 0;
    double debut_parole_s = 0;
};

// Writes the recording (libsndfile format, e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16).
void ecrire_enregistrement(const std::filesystem::path& chemin, const Enregistrement& e, int format);

// Three bursts on two channels: ETSI on channel 1 at 0.5 s (25/12 18:30, 0123456789, DUPONT), Bellcore MDMF
// on channel 2 at 2.0 s (02/01 15:45, 5551234567, SMITH), DTMF on channel 2 at 4.5 s (A0612345678C).
Enregistrement trois_salves();

// A line recording at 48000 Hz, two channels, ten seconds of noise with speech from espeak-ng on channel 1
// (3 to about 6 s, espeak-ng permitting) and four bursts: ETSI on channel 1 at 1.0 s (DUPONT), Bellcore on channel 2
// at 2.5 s (SMITH), DTMF on channel 1 at 7.0 s, ETSI on channel 2 at 8.0 s (MARTIN, 0298765432).
Enregistrement quatre_salves_parole();

}  // namespace essais
