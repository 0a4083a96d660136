// What `ostrevy-cli --recepteur` prints: for each file a heading line, then one block per burst (start time,
// channel counted from 1, standard, level, SNR estimate, bytes in hex, check verdict, fields in French); or,
// with --json, one JSON object per file and line; or, with --jsonl, one JSON object per burst and per alert
// signal, written the moment it is decided, with the input it came from and its wall-clock time (a burst that
// an alert announces names the alert's start). A stream (pipe, FIFO,
// device, sound input) in text is told as it happens too: a line when it opens, each burst's block when it is
// decided, a summary line at its end. Also the command itself, over a list of inputs: results and errors go
// to the callbacks it is given (the command line writes them and draws the progress).
#pragma once

#include "recepteur.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace recepteur {

void ecrire_texte(std::ostream& out, const std::string& chemin, const ResultatRecepteur& r);
nlohmann::ordered_json en_json(const std::string& chemin, const ResultatRecepteur& r);

// One burst as the --json object holds it.
nlohmann::ordered_json salve_en_json(const Salve& s);
// One burst as a --jsonl line holds it: the input, the wall-clock time of its start, then salve_en_json.
nlohmann::ordered_json ligne_appel(const std::string& chemin, std::chrono::system_clock::time_point heure,
                                   const Salve& s);
// An alert's measures as its text line gives them: "durée 80.3 ms, 2130.1 Hz -10.1 dBFS, 2749.9 Hz -10.0 dBFS,
// torsion 0.0 dB".
std::string mesures_alerte(const Alerte& a);
// "2026-12-20T17:58:03.120+01:00", local time.
std::string heure_iso(std::chrono::system_clock::time_point t);

// True when the file was read to its end and gave at least one burst that passed its check.
bool reussi(const ResultatRecepteur& r);

enum class Forme { texte, json, jsonl };

struct OptionsCommande {
    Forme forme = Forme::texte;
    std::optional<FormatBrut> brut;  // the inputs are headerless samples
    // Set: each burst also gives the name the address book has for its number ("nom_carnet" in JSON, null
    // when none; a line in text when found).
    std::function<std::optional<std::string>(const Salve&)> nom_carnet;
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

// Each file in turn ("-" for standard input). Returns 0 when every file gave a burst that passed its check,
// 1 otherwise (a failed write of the results included).
int commande_recepteur(const std::vector<std::string>& fichiers, const OptionsCommande& options,
                       const SortiesCommande& sorties);
// The same, results and errors to `out`.
int commande_recepteur(const std::vector<std::string>& fichiers, bool json, std::ostream& out);

// A live source under this name, told as a stream, until its read gives 0 or continuer() says stop. False
// when a write of the results failed.
bool recevoir_source(const std::string& nom, const SourceDirecte& source, const OptionsCommande& options,
                     const SortiesCommande& sorties, ResultatRecepteur& resultat);

// The text of a file's error as standard error shows it: "nom : erreur : raison".
std::string ligne_erreur(const std::string& chemin, const std::string& raison);

}  // namespace recepteur
