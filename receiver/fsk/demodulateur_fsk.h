// FSK caller-ID demodulator for one channel: V.23 (1300/2100 Hz) and Bell 202 (1200/2200 Hz) at 1200 bit/s,
// searched at once. The stages, each in its own piece: the samples cleaned and brought to the working rate
// (fsk_entree.h); a cheap mark-tone gate that watches the stream block by block (fsk_porte.h); when it opens, the
// recent past replayed through running correlators of the four tones (fsk_sommes.h); each standard's track finds
// the mark run, the channel seizure before it and the first start bit, then decodes each character as a whole
// against every phase-continuous tone sequence (fsk_piste.h, fsk_caractere.h); a burst's level and SNR
// (fsk_mesure.h); the better of two bursts that overlap (fsk_candidats.h). The framed bytes and their alternatives
// go to the framing (trame.h), which reads the length byte and may repair the weakest character with the check
// byte. Streaming: every buffer is bounded whatever the recording's length.
#pragma once

#include "recepteur/salve/salve.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace recepteur::inline fsk {

struct EtatFsk;  // the stages' states

struct DemodulateurFsk {
    DemodulateurFsk(double freq_ech, int canal);
    ~DemodulateurFsk();
    DemodulateurFsk(DemodulateurFsk&&) noexcept;
    DemodulateurFsk& operator=(DemodulateurFsk&&) noexcept;

    // x: mono samples in [-1, 1]; any block size; bursts are appended to `sortie` as soon as they end.
    void pousser(const float* x, std::size_t n, std::vector<Salve>& sortie);
    // Flush at the end of the recording: a burst still open is framed and appended.
    void terminer(std::vector<Salve>& sortie);

    std::unique_ptr<EtatFsk> etat;
};

}  // namespace recepteur::inline fsk
