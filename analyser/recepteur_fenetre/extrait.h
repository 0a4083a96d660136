// A span of a recording read again from its file for the detailed view and for listening: the receiver's own
// audio reader (receiver/lecture/lecteur_audio.h) opened on the path, moved to the first frame, and read up to a frame
// count. Only the span sits in memory.
#pragma once

#include "platform/resultat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fenetre_recepteur {

struct Extrait {
    int freq_ech = 0;
    int canaux = 0;
    std::int64_t premiere = 0;        // first frame
    std::vector<float> echantillons;  // interleaved, trames × canaux

    std::int64_t trames() const { return canaux > 0 ? static_cast<std::int64_t>(echantillons.size()) / canaux : 0; }
    // One channel alone.
    std::vector<float> voie(int canal) const;
};

// Reads frames [premiere, premiere + trames) of `chemin` into `sortie`, fewer at the end of the file. On
// failure the French reason; `sortie` keeps what was read before a read error.
plateforme::Resultat<> lire_extrait(const std::string& chemin, std::int64_t premiere, std::int64_t trames,
                                    Extrait& sortie);

// `trames` frames of channel `canal` from each first frame of `premieres`, end to end in `sortie` (zeros past
// the end of the file), the file opened once: the windows under a wide span's spectrogram columns.
plateforme::Resultat<> lire_fenetres(const std::string& chemin, const std::vector<std::int64_t>& premieres,
                                     std::int64_t trames, int canal, std::vector<float>& sortie);

// The same from a live listening's recording: 32-bit floats, interleaved, in the machine's order, no header.
plateforme::Resultat<> lire_extrait_brut(const std::string& chemin, int freq_ech, int canaux, std::int64_t premiere,
                                         std::int64_t trames, Extrait& sortie);

// That recording as a 16-bit WAV file, for the user to keep. On failure the French reason.
plateforme::Resultat<> ecrire_wav_du_brut(const std::string& brut, int freq_ech, int canaux, const std::string& wav);

}  // namespace fenetre_recepteur
