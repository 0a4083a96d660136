// The receiver's command over a list of inputs, as `ostrevy-cli --recepteur` runs it: each input read through
// the receiver, its results written in the form asked for (sortie_recepteur.h) and its errors told, to the
// callbacks it is given (the command line writes them and draws the progress). A stream (pipe, FIFO, device,
// sound input) in text, and any input in JSON Lines, is told as it happens: each burst and alert signal the
// moment it is decided.
#pragma once

#include "recepteur/mesures/jugement.h"
#include "recepteur/noyau/recepteur.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace recepteur::inline commande {

enum class Forme { texte, json, jsonl };

struct OptionsCommande {
    Forme forme = Forme::texte;
    std::optional<FormatBrut> brut;  // the inputs are headerless samples
    // Set: each burst also gives the name the address book has for its number ("nom_carnet" in JSON, null
    // when none; a line in text when found).
    std::function<std::optional<std::string>(const Salve&)> nom_carnet;  // as sorties' NomCarnet
    // Each burst measured and judged: always in JSON and JSON Lines (their `mesures` key), in the text form
    // only when asked for.
    bool mesures_texte = false;
    OptionsMesures mesures;
    bool conformite = false;  // an input with a measure out of its limits fails
    // Threads: the files of a list decoded side by side (their results still written in the list's order,
    // a stream's when its turn comes), a single file's channels side by side; 1: one after the other.
    int fils = 1;
};

struct SortiesCommande {
    std::function<bool(const std::string&)> ecrire;    // results; false: the write failed, the command stops
    std::function<void(const std::string&)> signaler;  // an input's error, a whole line (text and JSON Lines)
    std::function<void(const std::string& chemin, std::int64_t lues, std::int64_t total)> progression;
    std::function<void()> fin_entree;                                // after each input's reading
    std::function<void(const nlohmann::ordered_json& appel)> appel;  // each burst, as its --jsonl line
    std::function<bool()> continuer;                                 // false: stop reading now (a signal came)
};

// A live source: rate, channels, and a read of interleaved frames into `dest` that returns how many came
// (0: the source stopped or was lost).
struct SourceDirecte {
    int freq_ech = 0;
    int canaux = 0;
    std::function<std::size_t(std::vector<float>& dest)> lire;
};

// Each file in turn ("-" for standard input). Returns 0 when every file gave a burst that passed its check
// (and, with `conformite`, none had a measure out of its limits), 1 otherwise (a failed write of the results
// included).
int commande_recepteur(const std::vector<std::string>& fichiers, const OptionsCommande& options,
                       const SortiesCommande& sorties);
// The same, results and errors to `out`.
int commande_recepteur(const std::vector<std::string>& fichiers, bool json, std::ostream& out);

// A live source under this name, told as a stream, until its read gives 0 or continuer() says stop. False
// when a write of the results failed.
bool recevoir_source(const std::string& nom, const SourceDirecte& source, const OptionsCommande& options,
                     const SortiesCommande& sorties, ResultatRecepteur& resultat);

}  // namespace recepteur::inline commande
