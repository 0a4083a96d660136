// The measuring beside a reception: the last seconds of every channel kept as the blocks are read (so that a
// burst's samples are still at hand when its detector decides it, a live stream included), each burst measured
// from them the moment it is decided, and its measures judged and told as the --json and --jsonl `mesures`
// object and the text form's lines (--mesures). Nothing is kept or measured when no measure is asked for.
#pragma once

#include "recepteur/mesures/jugement.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace recepteur::inline mesures {

class Releveur {
public:
    explicit Releveur(OptionsMesures options = {});
    void ouverte(int freq_ech, int canaux);
    // Each block read, interleaved, before the detectors see it.
    void bloc(const float* echantillons, std::size_t trames, int canaux);
    // The burst just decided, measured from the samples kept; `alerte`: the alert that announced it (the
    // acknowledgement digit is looked for between them).
    void salve(const Salve& s, const Alerte* alerte = nullptr);
    // Its measures judged; nothing when its samples were no longer kept.
    std::optional<Mesures> mesures(const Salve& s, const Alerte* alerte) const;
    const OptionsMesures& options() const { return options_; }

private:
    OptionsMesures options_;
    int freq_ech_ = 0;
    std::size_t capacite_ = 0;         // frames kept per channel
    std::int64_t premiere_ = 0;        // frame index of voies_[c][0]
    std::vector<std::vector<float>> voies_;
    std::map<std::pair<int, double>, MesuresSignal> releves_;  // by channel and start
};

// The samples of a burst measured straight from a channel (x[0] at debut_x_s); after an alert, the DTMF digit
// between its end and the burst's start.
MesuresSignal mesurer_signal(const Salve& s, std::span<const float> x, double freq_ech, double debut_x_s,
                             const Alerte* alerte = nullptr);

nlohmann::ordered_json mesures_en_json(const Mesures& m);
// The text form's lines, after the burst's block.
std::string texte_mesures(const Mesures& m);
// The same lines one by one, without their end, each with the verdict it tells (the heading: the burst's;
// a measured value: non_verifie).
std::vector<std::pair<std::string, Verdict>> lignes_mesures(const Mesures& m);

// The measures as table columns (a CSV export): their headings, and one burst's cells (empty where it has no
// such measure or was not measured).
std::vector<std::string> entetes_colonnes_mesures();
std::vector<std::string> cellules_mesures(const std::optional<Mesures>& m);
// The text form's line for a burst whose samples were not kept.
std::string texte_sans_mesures();

const char* nom_verdict(Verdict v);

}  // namespace recepteur::inline mesures
