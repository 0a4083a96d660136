// What `ostrevy-cli --recepteur` prints: for each file a heading line, then one block per burst (start time,
// channel counted from 1, standard, level, SNR estimate, bytes in hex, check verdict, fields in French); or,
// with --json, one JSON object per file and line. Also the command itself, over a list of files.
#pragma once

#include "recepteur.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace recepteur {

void ecrire_texte(std::ostream& out, const std::string& chemin, const ResultatRecepteur& r);
nlohmann::ordered_json en_json(const std::string& chemin, const ResultatRecepteur& r);

// True when the file was read to its end and gave at least one burst that passed its check.
bool reussi(const ResultatRecepteur& r);

// Receives one file ("-" for standard input) and prints it on `out`; progress goes to `progression` when it
// is given. True when the file gave a burst that passed its check (reussi).
bool recevoir_et_ecrire(const std::string& chemin, bool json, std::ostream& out, std::ostream* progression);

// Each file in turn. Returns 0 when every file gave a burst that passed its check, 1 otherwise.
int commande_recepteur(const std::vector<std::string>& fichiers, bool json, std::ostream& out,
                       std::ostream* progression);

}  // namespace recepteur
