// The measures of the bursts the window shows, from their file: each burst's span read again (extrait.h) with
// a margin either side, measured and judged as the command line's --mesures does (receiver/mesures); and the
// CSV export with the measures as columns after the table's own. A live input has no file: nothing is measured.
#pragma once

#include "recepteur/mesures/releveur.h"

#include <optional>
#include <string>
#include <vector>

namespace fenetre_recepteur {

// Nothing when the span cannot be read again.
std::optional<recepteur::Mesures> mesurer_salve(const std::string& chemin, int freq_ech, const recepteur::Salve& s,
                                                const recepteur::Alerte* alerte);

// `csv`: the table's export (a heading line, then a line per burst in the order of `mesures`); the same with
// the measures' columns at the end of each line.
std::string csv_avec_mesures(const std::string& csv, const std::vector<std::optional<recepteur::Mesures>>& mesures);

}  // namespace fenetre_recepteur
