// What the address book and MQTT add to the receiver's command line (`--carnet FICHIER`, `--pays CODE`,
// `--mqtt URL`): the options read, then the book and the publisher they open, handed to the receiver's command
// as the name of each burst's caller (beside the network's, in every output) and as a publication of each call.
#pragma once

#include "carnet.h"
#include "mqtt.h"

#include "recepteur/salve/salve.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace appels {

struct OptionsAppels {
    std::optional<std::string> carnet;
    std::optional<std::string> mqtt;
    std::string pays = "FR";
};

// True when `arg` is one of these options; its value comes from `valeur`.
bool lire_option(const std::string& arg, const std::function<std::string()>& valeur, OptionsAppels& o);

// The calling number of a burst, as interpreted (visible text), or "".
std::string numero_de(const recepteur::Salve& s);

struct ErreurOptions {
    std::string texte;
    bool usage = false;  // a wrong value, not a file that failed
};

class SortiesAppels {
public:
    // Reads the book, checks the address; throws ErreurOptions.
    explicit SortiesAppels(const OptionsAppels& o);

    bool carnet() const { return carnet_ != nullptr; }
    bool publie() const { return publieur_ != nullptr; }
    // The book's name for the burst's number ("Jean Dupont (mobile)"), nothing when not in it.
    std::optional<std::string> nom_carnet(const recepteur::Salve& s) const;
    // One call as its JSON Lines object, to the broker.
    void publier(const nlohmann::ordered_json& appel);
    // Waits a little for the broker's acknowledgements: how many calls were not published.
    std::size_t finir();

private:
    std::string pays_;
    std::unique_ptr<Carnet> carnet_;
    std::unique_ptr<PublieurMqtt> publieur_;
};

}  // namespace appels
