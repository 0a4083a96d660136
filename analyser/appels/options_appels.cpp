#include "options_appels.h"

#include "recepteur/message/message_recu.h"
#include "recepteur/textes/textes_recepteur.h"

namespace appels {

bool lire_option(const std::string& arg, const std::function<std::string()>& valeur, OptionsAppels& o) {
    if (arg == "--carnet")
        o.carnet = valeur();
    else if (arg == "--mqtt")
        o.mqtt = valeur();
    else if (arg == "--pays")
        o.pays = valeur();
    else
        return false;
    return true;
}

std::string numero_de(const recepteur::Salve& s) {
    for (const auto& c : recepteur::interpreter(s).champs)
        if (c.libelle == recepteur::textes::p_numero_appelant) return c.valeur;
    return "";
}

}  // namespace appels
