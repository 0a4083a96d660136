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

}  // namespace recepteur::inline frontal
