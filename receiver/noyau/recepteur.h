// The receiver command: opens a recording, reads it block by block, splits the channels and hands each one to
// its own FSK demodulator, DTMF detector, TDD demodulator and alert detector, then returns every burst and
// alert signal found, in time order, each alert linked to the burst after it. Memory stays the
// same whatever the recording's length: one block of samples (a few for each thread over a file's channels)
// and the detectors' own bounded state. An observer sees each burst the moment a detector decides it, and each
// block as it is read, before what it decides (with several threads over a file's channels, the observer is
// called from any of them, one at a time); a pipe is read in blocks of
// what it holds (at least a few milliseconds), so that a burst of a live stream is told as soon as it ends.
#pragma once

#include "recepteur/alerte/alerte.h"
#include "recepteur/salve/salve.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace recepteur::inline noyau {

struct ResultatRecepteur {
    std::optional<std::string> erreur;  // French; bursts found before a read error are kept
    int freq_ech = 0;
    int canaux = 0;
    std::int64_t trames = 0;      // frames read
    std::vector<Salve> salves;    // by start time, then channel
    std::vector<Alerte> alertes;  // alert signals, by start time, then channel
};

// Called after each block with the frames read so far and the total (-1 when unknown, as on a pipe).
using SuiviProgression = std::function<void(std::int64_t lues, std::int64_t total)>;

struct Observateur {
    std::function<void(const Salve&)> salve;    // each burst, the moment it is decided
    std::function<void(const Alerte&)> alerte;  // each alert signal, the moment it is decided (not yet linked)
    // each block read, interleaved floats (trames × canaux), first frame index, before what it decides is told;
    // returning false cancels (with several threads over a file's channels, the few blocks already read
    // ahead are still shown, decoded and told)
    std::function<bool(const float* echantillons, std::size_t trames, int canaux, std::int64_t premiere)> bloc;
    // false: `bloc` reads no sample and may be given none (null), which spares a file's threads a copy
    bool echantillons_au_bloc = true;
    SuiviProgression progression;
};

// Headerless samples: a libsndfile subtype (SF_FORMAT_PCM_16, SF_FORMAT_ULAW, ...), little-endian.
struct FormatBrut {
    int sous_type = 0;
    int freq_ech = 8000;
    int canaux = 1;
};

// What a reception does beyond the observer.
struct OptionsReception {
    const FormatBrut* brut = nullptr;  // the input is headerless samples of this format
    bool garder_salves = true;         // false: bursts go to the observer only (a stream of days)
    // Once the input is open: its rate and channels, and whether it is a stream (pipe, FIFO, device).
    std::function<void(int freq_ech, int canaux, bool flux)> ouverte;
    int fils = 1;  // threads over the channels; a file's blocks are read ahead while others are decoded
};

// A pipe, a FIFO or a device ("-": standard input): read as it comes, in blocks of what it holds.
bool entree_en_flux(const std::string& chemin);

// `chemin` "-" reads standard input.
ResultatRecepteur recevoir_chemin(const std::string& chemin, const SuiviProgression& suivi = {});
ResultatRecepteur recevoir_memoire(std::span<const std::uint8_t> octets, const SuiviProgression& suivi = {});
// The same bytes as if they came through a pipe (standard input's path).
ResultatRecepteur recevoir_tube_simule(std::span<const std::uint8_t> octets, const SuiviProgression& suivi = {});

ResultatRecepteur recevoir_chemin(const std::string& chemin, const Observateur& o,
                                  const OptionsReception& options = {});
ResultatRecepteur recevoir_memoire(std::span<const std::uint8_t> octets, const Observateur& o);
ResultatRecepteur recevoir_tube_simule(std::span<const std::uint8_t> octets, const Observateur& o);

// The detectors of every channel, fed with interleaved blocks from any source (a stream, a sound input); a
// file's channels on several threads go through recevoir_en_chaine (chaine.h).
struct EtatFlux;
class FluxRecepteur {
public:
    // `alerte`: each alert signal, the moment it is decided (its burst not linked yet).
    // `fils`: threads over the channels of each block (no more than the channels).
    FluxRecepteur(int freq_ech, int canaux, std::function<void(const Salve&)> salve,
                  std::function<void(const Alerte&)> alerte = {}, int fils = 1);
    ~FluxRecepteur();
    FluxRecepteur(const FluxRecepteur&) = delete;
    FluxRecepteur& operator=(const FluxRecepteur&) = delete;
    void pousser(const float* echantillons, std::size_t trames);
    // The bursts still open at the end of the input.
    void terminer();
    std::int64_t trames() const;

private:
    std::unique_ptr<EtatFlux> etat_;
};

}  // namespace recepteur::inline noyau
