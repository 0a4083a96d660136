// The one exception that ends a command. It carries the system's French text
// exactly as the error box and the command-line tools show it (without the
// full stop that the box appends).
#pragma once

#include <stdexcept>
#include <string>

namespace plateforme {

class Erreur : public std::runtime_error {
public:
    explicit Erreur(const std::string& texte) : std::runtime_error(texte) {}
    const std::string texte() const { return what(); }
};

// The error box's text: a full stop is appended when the last character sorts
// after the full stop (bytes of a UTF-8 tail do).
std::string texte_boite(const std::string& texte);

}  // namespace plateforme
