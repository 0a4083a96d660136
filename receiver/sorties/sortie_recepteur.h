// What `ostrevy-cli --recepteur` prints: for each file a heading line, then one block per burst (start time,
// channel counted from 1, standard, level, SNR estimate, bytes in hex, check verdict, fields in French); or,
// with --json, one JSON object per file and line; or, with --jsonl, one JSON object per burst and per alert
// signal, with the input it came from and its wall-clock time (a burst that an alert announces names the
// alert's start). The pieces a stream is told with as it happens (a line when it opens, each burst's block,
// a summary line at its end) are here too; the command that runs the receiver and writes them is in
// commande_recepteur.h.
#pragma once

#include "recepteur/message/message_recu.h"
#include "recepteur/noyau/recepteur.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <iosfwd>
#include <string>

namespace recepteur::inline sorties {

void ecrire_texte(std::ostream& out, const std::string& chemin, const ResultatRecepteur& r);
nlohmann::ordered_json en_json(const std::string& chemin, const ResultatRecepteur& r);

// One burst as the --json object holds it, from its message as interpreter() read it (without: read here).
nlohmann::ordered_json salve_en_json(const Salve& s, const MessageRecu& m);
nlohmann::ordered_json salve_en_json(const Salve& s);
// One burst as a --jsonl line holds it: the input, the wall-clock time of its start, then salve_en_json.
nlohmann::ordered_json ligne_appel(const std::string& chemin, std::chrono::system_clock::time_point heure,
                                   const Salve& s, const MessageRecu& m);
nlohmann::ordered_json ligne_appel(const std::string& chemin, std::chrono::system_clock::time_point heure,
                                   const Salve& s);
// An alert's measures as its text line gives them: "durée 80.3 ms, 2130.1 Hz -10.1 dBFS, 2749.9 Hz -10.0 dBFS,
// torsion 0.0 dB".
std::string mesures_alerte(const Alerte& a);
// "2026-12-20T17:58:03.120+01:00", local time.
std::string heure_iso(std::chrono::system_clock::time_point t);

// True when the file was read to its end and gave at least one burst that passed its check.
bool reussi(const ResultatRecepteur& r);

// The pieces of the text and JSON forms, as a stream tells them too.
// "NOM : " before a result: the path, or the French name of standard input for "-".
std::string nom_fichier(const std::string& chemin);
// "8000 Hz, 1 canal".
std::string debit_canaux(const ResultatRecepteur& r);
// "12.500 s, 2 salve(s)": the length read and this many bursts.
std::string duree_salves(const ResultatRecepteur& r, std::size_t salves);
// An address book's name for a burst's number, when the command has one.
using NomCarnet = std::function<std::optional<std::string>(const Salve&)>;
// The block of one burst, numbered from 1, from its message as interpreter() read it (without: read here);
// with `nom_carnet`, a line with the book's name when it has one.
std::string texte_salve(int numero, const Salve& s, const MessageRecu& m, const NomCarnet& nom_carnet = {});
std::string texte_salve(int numero, const Salve& s);
// "nom_carnet" on a burst's JSON when the command has an address book (null when the book has none).
void avec_nom_carnet(nlohmann::ordered_json& j, const Salve& s, const NomCarnet& nom_carnet);
// The line of one alert signal; `lie`: with the burst that follows it (known once the input is read whole).
std::string ligne_alerte(int numero, const Alerte& a, bool lie);
// A file's heading, its bursts and its alert signals, as the text form prints a file read whole.
std::string texte_fichier(const std::string& chemin, const ResultatRecepteur& r, const NomCarnet& nom_carnet = {});
// An alert's own members, without its burst.
nlohmann::ordered_json alerte_en_json(const Alerte& a);
// One JSON object on a line of its own. The path is the caller's bytes: one that is no UTF-8 shows U+FFFD
// where its bad bytes stand.
std::string ligne(const nlohmann::ordered_json& j);
// v written with this many decimals ("12.500").
std::string fixe(double v, int decimales);
// The nearest double to v written with this many decimals, so that JSON shows it short.
double arrondi(double v, int decimales);

// The text of a file's error as standard error shows it: "nom : erreur : raison".
std::string ligne_erreur(const std::string& chemin, const std::string& raison);

}  // namespace recepteur::inline sorties
