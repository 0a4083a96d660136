// FSK caller-ID demodulator for one channel: V.23 (1300/2100 Hz) and Bell 202 (1200/2200 Hz) at 1200 bit/s,
// searched at once. A cheap mark-tone gate watches the stream block by block; when it opens, the recent past is
// replayed through running correlators of the four tones and each standard's track finds the mark run (and the
// channel seizure before it), the first start bit, then decodes each character as a whole: its ten bits are
// matched against every phase-continuous tone sequence, which follows the signal's phase instead of judging
// each bit alone. Timing is refined character by character; the
// frequency offset comes from the mark run. The framed bytes and their alternatives go to the framing
// (trame.h), which reads the length byte and may repair the weakest character with the check byte. At low rates
// a burst whose check fails is read again with bits on whole samples (transmitters that switch tone only at a
// sample make bits of 6 or 7 samples at 8000 Hz, which fractional boundaries fit up to half a sample off).
// Streaming: every buffer is bounded whatever the recording's length.
#pragma once

#include "salve.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace recepteur {

struct EtatFsk;  // the gate, the running sums and both tracks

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

}  // namespace recepteur
