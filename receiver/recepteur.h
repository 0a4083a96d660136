// The receiver command: opens a recording, reads it in large blocks, splits the channels and hands each one to
// its own FSK demodulator and DTMF detector, then returns every burst found, in time order. Memory stays the
// same whatever the recording's length: one block of samples and the detectors' own bounded state.
#pragma once

#include "alerte.h"
#include "salve.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace recepteur {

struct ResultatRecepteur {
    std::optional<std::string> erreur;   // French; bursts found before a read error are kept
    int freq_ech = 0;
    int canaux = 0;
    std::int64_t trames = 0;             // frames read
    std::vector<Salve> salves;           // by start time, then channel
    std::vector<Alerte> alertes;         // alert signals, by start time, then channel
};

// Called after each block with the frames read so far and the total (-1 when unknown, as on a pipe).
using SuiviProgression = std::function<void(std::int64_t lues, std::int64_t total)>;

// `chemin` "-" reads standard input.
ResultatRecepteur recevoir_chemin(const std::string& chemin, const SuiviProgression& suivi = {});
ResultatRecepteur recevoir_memoire(std::span<const std::uint8_t> octets, const SuiviProgression& suivi = {});
// The same bytes as if they came through a pipe (standard input's path).
ResultatRecepteur recevoir_tube_simule(std::span<const std::uint8_t> octets, const SuiviProgression& suivi = {});

}  // namespace recepteur
