// A file's channels decoded by a pipeline of threads rather than block by block in step: blocks are read
// ahead (by position on a handle of each thread where the coding allows it, in turn otherwise) and taken apart
// by whichever thread is free, and each channel's blocks are decoded in order by whichever thread is free, so
// that no thread waits for the others at a block's end. Each block is told in turn, by the thread that finds
// every channel has decoded it (one at a time, the caller's among them): the observer sees the block, then
// its alerts and its bursts in channel order, then the progress, exactly as one thread reading and decoding
// in turn gives them. A read by position that fails or comes short is done again in turn from that block on,
// so that the frames and the error told are those of one thread. Memory: a few blocks for each thread.
#pragma once

#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/noyau/recepteur.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace recepteur::inline noyau {

struct RappelsChaine {
    std::function<void(const Salve&)> salve;
    std::function<void(const Alerte&)> alerte;  // each told before the bursts of its block
};

// Reads `l` (an opened file, nothing read yet) to its end in blocks of `trames_bloc` frames with `fils` threads,
// the bursts still open at the end included; a read error in `erreur`. The observer's and the callbacks'
// calls come from any of the threads, one at a time. When the observer's `bloc` returns false no further
// block is read: those already read ahead are still shown, decoded and told. False, with nothing read, when
// no thread could be started.
bool recevoir_en_chaine(LecteurAudio& l, int fils, std::size_t trames_bloc, const Observateur& o,
                        const RappelsChaine& rappels, std::optional<std::string>& erreur);

}  // namespace recepteur::inline noyau
