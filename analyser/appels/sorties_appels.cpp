#include "sorties_appels.h"

#include "nettoyage.h"
#include "textes_appels.h"

#include <cctype>

namespace appels {

SortiesAppels::SortiesAppels(const OptionsAppels& o) : pays_(o.pays.value_or(pays_par_defaut)) {
    for (char& c : pays_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!pays_connu(pays_)) throw ErreurOptions{textes::pays_inconnu + visible(o.pays.value_or("")), true};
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

std::optional<std::string> SortiesAppels::nom_carnet(const std::string& numero) const {
    if (!carnet_ || numero.empty()) return std::nullopt;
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
