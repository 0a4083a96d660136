#include "recepteur/frontal/voie_frontale.h"

namespace recepteur::inline frontal {

VoieFrontale::VoieFrontale(int freq_ech, int c)
    : canal(c), fsk(freq_ech, c), dtmf(freq_ech, c), tdd(freq_ech, c), alerte(freq_ech, c) {}

void VoieFrontale::pousser(const float* echantillons, std::size_t trames, std::size_t canaux) {
    const float* x = echantillons;
    if (canaux > 1) {
        if (voie.size() < trames) voie.resize(trames);
        const auto c = static_cast<std::size_t>(canal);
        for (std::size_t k = 0; k < trames; ++k) voie[k] = echantillons[k * canaux + c];
        x = voie.data();
    }
    pousser(x, trames);
}

void VoieFrontale::pousser(const float* x, std::size_t trames) {
    fsk.pousser(x, trames, salves);
    dtmf.pousser(x, trames, salves);
    tdd.pousser(x, trames, salves);
    alerte.pousser(x, trames, alertes);
}

void VoieFrontale::terminer() {
    fsk.terminer(salves);
    dtmf.terminer(salves);
    tdd.terminer(salves);
    alerte.terminer(alertes);
}

}  // namespace recepteur::inline frontal
