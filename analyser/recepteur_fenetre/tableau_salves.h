// What the receiver window shows of each burst, without Qt: the text of each table column, the sort key of
// numeric columns, the detail in French (bytes in hex, each parameter with its reading from the message layer,
// bits repaired, length convention), a row as tab-separated text for the clipboard, and the whole table as CSV
// or as JSON Lines (one burst per line, the receiver's own JSON of a burst with the file's name, and the start of
// the alert signal that announced it, as the command line's JSON Lines give them).
#pragma once

#include "recepteur/message/message_recu.h"
#include "recepteur/noyau/recepteur.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fenetre_recepteur {

enum Colonne {
    c_rang,
    c_temps,
    c_canal,
    c_norme,
    c_numero,
    c_nom,
    c_date,
    c_niveau,
    c_rsb,
    c_controle,
    c_texte,  // TDD's text
    nombre_colonnes
};

// A time for a person: m:ss.mmm, h:mm:ss.mmm from an hour (the CSV keeps seconds).
std::string temps_lisible(double secondes);

// `m`: the burst's message as recepteur::interpreter() read it; a column takes its fields by their nature.
// `rang`: the burst's place in time order, from 1.
std::string texte_cellule(const recepteur::Salve& s, const recepteur::MessageRecu& m, int rang, int colonne);
// The sort key of a numeric column; nothing for a text column.
std::optional<double> cle_numerique(const recepteur::Salve& s, int rang, int colonne);

// `alerte`: the alert signal that announced the burst, if any.
std::string detail_salve(const recepteur::Salve& s, const recepteur::MessageRecu& m, int rang,
                         const recepteur::Alerte* alerte = nullptr);

std::string ligne_tabulee(const recepteur::Salve& s, const recepteur::MessageRecu& m, int rang);
// The table as CSV, each burst's message read once.
std::string en_csv(const std::vector<recepteur::Salve>& salves);
// `debut`: the wall-clock time of the input's start (a live input), which gives each burst its "heure" as the
// command line's JSON Lines do.
std::string en_json_lines(const std::string& chemin, const recepteur::ResultatRecepteur& r,
                          std::optional<std::chrono::system_clock::time_point> debut = std::nullopt);

// The major formats libsndfile reads: name and file extension.
std::vector<std::pair<std::string, std::string>> formats_lisibles();

// The two tones of a burst's standard, Hz: FSK (and TDD) mark and space, DTMF the tones of its start digit.
std::pair<double, double> tons_salve(const recepteur::Salve& s);

}  // namespace fenetre_recepteur
