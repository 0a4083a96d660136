// One channel's front end: its samples taken out of the interleaved block, then handed to the channel's
// detectors (V.23 and Bell 202 FSK, DTMF, TDD, alert signals), each of which measures its own band's energy
// block by block and does its full work only where that energy stands above its floor. A channel keeps what
// its detectors decided during the block, so that channels can run side by side and their results still be
// told in channel order.
#pragma once

#include "recepteur/alerte/alerte.h"
#include "recepteur/dtmf/dtmf.h"
#include "recepteur/fsk/demodulateur_fsk.h"
#include "recepteur/salve/salve.h"
#include "recepteur/tdd/tdd.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace recepteur::inline frontal {

struct VoieFrontale {
    VoieFrontale(int freq_ech, int canal);

    // Channel `canal` of `trames` interleaved frames of `canaux` channels.
    void pousser(const float* echantillons, std::size_t trames, std::size_t canaux);
    // The channel's own samples.
    void pousser(const float* x, std::size_t trames);
    // The bursts and alerts still open at the end of the input.
    void terminer();

    int canal;
    DemodulateurFsk fsk;
    DetecteurDtmf dtmf;
    DemodulateurTdd tdd;
    DetecteurAlerte alerte;
    std::vector<float> voie;    // the channel's samples, when there are several
    std::vector<Salve> salves;  // decided since the caller last took them
    std::vector<Alerte> alertes;
};

// `trames` interleaved frames of `canaux` channels taken apart, channel c's into voie(c)[0 .. trames), each
// sample as float(x) * echelle; a tile of frames at a time, whose lines stay in the cache while each channel
// is taken.
template <typename T, typename Voie>
void separer_voies(const T* x, std::size_t trames, std::size_t canaux, Voie&& voie, float echelle) {
    constexpr std::size_t tuile = 128;
    for (std::size_t k = 0; k < trames; k += tuile) {
        const std::size_t n = std::min(tuile, trames - k);
        for (std::size_t c = 0; c < canaux; ++c) {
            const T* s = x + k * canaux + c;
            float* d = voie(c) + k;
            for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<float>(s[i * canaux]) * echelle;
        }
    }
}

}  // namespace recepteur::inline frontal
