// The calls' module (libostrevy-appels.so): the address book (libphonenumber, and through it protobuf and ICU)
// and the MQTT publisher (libmosquitto) as the receiver's command line uses them, in a shared library of their
// own that the command line opens with dlopen (platform/module_partage.h) only when --carnet, --pays or --mqtt
// is given. A run without them loads none of those libraries. Both sides are built from this header: the
// entry point's name carries its version, so that a module of another build is refused, not called.
#pragma once

#include "options_appels.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace appels {

inline constexpr const char* fichier_module = "libostrevy-appels.so";
inline constexpr const char* point_entree = "ostrevy_ouvrir_appels_1";

// The book and the publisher the options opened.
class ModuleAppels {
public:
    virtual ~ModuleAppels() = default;
    virtual bool carnet() const = 0;
    virtual bool publie() const = 0;
    // The book's name for a calling number ("Jean Dupont (mobile)"), nothing when not in it.
    virtual std::optional<std::string> nom_carnet(const std::string& numero) const = 0;
    // One call as its JSON Lines object, to the broker.
    virtual void publier(const nlohmann::ordered_json& appel) = 0;
    // Waits a little for the broker's acknowledgements: how many calls were not published.
    virtual std::size_t finir() = 0;
};

// The entry point: the book read and the address checked, or nullptr with `erreur` said. Nothing is thrown
// across the module's edge.
using OuvrirAppels = ModuleAppels* (*)(const OptionsAppels& options, ErreurOptions& erreur);

}  // namespace appels
