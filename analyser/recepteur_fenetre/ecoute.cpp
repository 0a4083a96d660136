#include "ecoute.h"

#include "platform/son.h"
#include "standards/ecriture_formats.h"

namespace fenetre_recepteur {

Ecoute::~Ecoute() { arreter(*this); }

void attendre_fin(Ecoute& e) {
    if (e.fil.joinable()) e.fil.join();
}

void arreter(Ecoute& e) {
    e.arret = true;
    attendre_fin(e);
}

bool jouer(Ecoute& e, const std::vector<float>& voie, int freq_ech) {
    if (e.en_cours || voie.empty() || freq_ech <= 0) return false;
    attendre_fin(e);
    e.image = normes::image_fichier(voie, freq_ech, normes::Format::s16, false);
    e.en_cours = true;
    e.arret = false;
    e.fil = std::thread([&e] {
        plateforme::jouer_wav(e.image.data(), e.arret);
        e.en_cours = false;
    });
    return true;
}

}  // namespace fenetre_recepteur
