// The receiver command: opens a recording, reads it in large blocks, splits the channels and hands each one to
// its own FSK demodulator and DTMF detector, then returns every burst found, in time order. Memory stays the
// same whatever the recording's length: one block of samples and the detectors' own bounded state.
#pragma once

#include "salve.h"

#include <cstddef>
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
};

// Called after each block with the frames read so far and the total (-1 when unknown, as on a pipe).
using SuiviProgression = std::function<void(std::int64_t lues, std::int64_t total)>;

struct Observateur {
    std::function<void(const Salve&)> salve;   // each burst, the moment it is decided
    // each block read, interleaved floats (trames × canaux), first frame index; returning false cancels
    std::function<bool(const float* echantillons, std::size_t trames, int canaux, std::int64_t premiere)> bloc;
    SuiviProgression progression;
};

// `chemin` "-" reads standard input.
ResultatRecepteur recevoir_chemin(const std::string& chemin, const SuiviProgression& suivi = {});
ResultatRecepteur recevoir_chemin(const std::string& chemin, const Observateur& obs);
ResultatRecepteur recevoir_memoire(std::span<const std::uint8_t> octets, const SuiviProgression& suivi = {});
// The same bytes as if they came through a pipe (standard input's path).
ResultatRecepteur recevoir_tube_simule(std::span<const std::uint8_t> octets, const SuiviProgression& suivi = {});

}  // namespace recepteur
