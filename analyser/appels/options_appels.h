// What the address book and MQTT add to the receiver's command line (`--carnet FICHIER`, `--pays CODE`,
// `--mqtt URL`): the options as read, and the calling number of a burst that the book is asked about. The
// book and the publisher themselves live in the calls' module (module_appels.h), opened only when one of
// these options is given.
#pragma once

#include "recepteur/salve/salve.h"

#include <functional>
#include <optional>
#include <string>

namespace appels {

inline constexpr const char* pays_par_defaut = "FR";

struct OptionsAppels {
    std::optional<std::string> carnet;
    std::optional<std::string> mqtt;
    std::optional<std::string> pays;  // pays_par_defaut when not given

    // True when any of them was given: the module is needed.
    bool donnees() const { return carnet || mqtt || pays; }
};

// True when `arg` is one of these options; its value comes from `valeur`.
bool lire_option(const std::string& arg, const std::function<std::string()>& valeur, OptionsAppels& o);

// The calling number of a burst, as interpreted (visible text), or "".
std::string numero_de(const recepteur::Salve& s);

struct ErreurOptions {
    std::string texte;
    bool usage = false;  // a wrong value, not a file that failed
};

}  // namespace appels
