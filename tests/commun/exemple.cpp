#include "exemple.h"

#include "octet_controle.h"

#include <memory>

namespace essais {

Octets avec_controle(Octets message) {
    message.back() = octet_controle(Octets(message.begin(), message.end() - 1));
    return message;
}

Octets image_enregistree(const tavolin::Generateur& g) {
    return {g.image_wav.octets.begin(), g.image_wav.octets.begin() + tavolin::taille_fichier};
}

FichierGenere fichier_generateur(const tavolin::Selecteurs& valeurs, int generations) {
    auto g = std::make_unique<tavolin::Generateur>();
    for (int k = 1; k < generations; ++k) tavolin::generer(*g, tavolin::valeurs_initiales);
    tavolin::generer(*g, valeurs);
    return {image_enregistree(*g), g->message_cli};
}

Octets fichier_du_message(const Octets& message) {
    auto g = std::make_unique<tavolin::Generateur>();
    g->message_cli = message;
    tavolin::generer_signal(g->synthetiseur, g->message_cli);
    tavolin::copier_echantillons(g->image_wav, g->synthetiseur);
    return image_enregistree(*g);
}

}  // namespace essais
