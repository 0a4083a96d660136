// The address book and the MQTT publisher that the receiver's command line options open: the book's name of
// each burst's caller (beside the network's, in every output) and a publication of each call. Behind the
// module's interface (module_appels.h).
#pragma once

#include "carnet.h"
#include "module_appels.h"
#include "mqtt.h"

#include <memory>

namespace appels {

class SortiesAppels final : public ModuleAppels {
public:
    // Reads the book, checks the country and the address; throws ErreurOptions.
    explicit SortiesAppels(const OptionsAppels& o);

    bool carnet() const override { return carnet_ != nullptr; }
    bool publie() const override { return publieur_ != nullptr; }
    std::optional<std::string> nom_carnet(const std::string& numero) const override;
    void publier(const nlohmann::ordered_json& appel) override;
    std::size_t finir() override;

private:
    std::string pays_;
    std::unique_ptr<Carnet> carnet_;
    std::unique_ptr<PublieurMqtt> publieur_;
};

}  // namespace appels
