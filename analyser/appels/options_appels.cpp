#include "options_appels.h"

#include "nettoyage.h"
#include "textes_appels.h"

#include "recepteur/message/message_recu.h"
#include "recepteur/textes/textes_recepteur.h"

#include <cctype>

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

SortiesAppels::SortiesAppels(const OptionsAppels& o) : pays_(o.pays) {
    for (char& c : pays_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!pays_connu(pays_)) throw ErreurOptions{textes::pays_inconnu + visible(o.pays), true};
    std::optional<AdresseMqtt> adresse;
    if (o.mqtt) {
        adresse = lire_adresse_mqtt(*o.mqtt);
        if (!adresse) throw ErreurOptions{textes::adresse_mqtt_incorrecte + visible(*o.mqtt), true};
    }
    if (o.carnet) {
        carnet_ = std::make_unique<Carnet>(pays_);
        try {
            carnet_->charger(*o.carnet);
        } catch (const ErreurCarnet& e) {
            throw ErreurOptions{visible(*o.carnet) + " : " + e.texte};
        }
    }
    if (adresse) publieur_ = std::make_unique<PublieurMqtt>(*adresse);
}

std::optional<std::string> SortiesAppels::nom_carnet(const recepteur::Salve& s) const {
    if (!carnet_) return std::nullopt;
    const std::string numero = numero_de(s);
    if (numero.empty()) return std::nullopt;
    const auto c = carnet_->chercher(numero);
    if (!c) return std::nullopt;
    return nom_et_type(*c);
}

void SortiesAppels::publier(const nlohmann::ordered_json& appel) {
    if (!publieur_) return;
    if (const auto a = appel_de_json(appel)) publieur_->publier(message_appel(*a, pays_).dump());
}

std::size_t SortiesAppels::finir() { return publieur_ ? publieur_->vider(std::chrono::seconds(10)) : 0; }

}  // namespace appels
