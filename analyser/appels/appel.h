// One call as the call pieces keep it: what a burst said (time, number or the reason for its absence, the
// network's name, standard, check), read from the receiver's JSON Lines object (the line `--jsonl` prints,
// `--journal` writes and the hook reads), with the name the address book gave. Every text is visible() already.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace appels {

enum class Absence { aucune, secret, indisponible, autre };

struct Appel {
    std::string heure;  // "2026-12-20T17:58:03.120+01:00", local time
    std::string numero;
    Absence absence_numero = Absence::aucune;
    std::string nom_reseau;
    Absence absence_nom = Absence::aucune;
    std::string nom_carnet;
    std::string norme;  // "v23", "bell202", "dtmf", "tdd"
    bool controle_ok = false;
    std::string source;  // the input ("fichier")
    double debut_s = 0;
    int canal = 1;
};

// The call of one burst's JSON object; nothing for an alert signal's line or what is no burst.
std::optional<Appel> appel_de_json(const nlohmann::json& salve);

// The same call always gives the same key (input, time, offset, channel): a journal imported twice, or a call
// both heard and imported, is kept once.
std::string cle(const Appel& a);

// The name to show: the book's, else the network's, else why there is none ("" when nothing is known).
std::string nom_affiche(const Appel& a);

// The reason for a missing number as shown, or "" when there is a number.
std::string absence_numero_affichee(const Appel& a);

}  // namespace appels
