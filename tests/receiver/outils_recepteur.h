// Helpers of the receiver tests: bursts from spandsp's transmitter (ETSI, Bellcore, DTMF), noise, WAV files of
// any format written through libsndfile, conversions through sox, and ostrevy-cli run as a script runs it.
#pragma once

#include "dossier_temporaire.h"
#include "processus.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace essais {

namespace fs = std::filesystem;

using Echantillons = std::vector<float>;

// One field for spandsp's adsi_add_field: its type and its body (for DTMF the type is the start or end digit).
using ChampAdsi = std::pair<std::uint8_t, std::string>;

// The samples (8000 Hz, in [-1, 1]) that spandsp's adsi_tx sends for one message of this standard
// (ADSI_STANDARD_CLIP, _CLASS, _CLIP_DTMF): the message type, then the fields in order.
// `message`, when given, receives the bytes spandsp put together (its check byte is added on the line).
// `bits_arret`: stop bits after each character, when not the standard's (spandsp sends 4 for JCLIP).
Echantillons salve_spandsp(int norme, std::uint8_t type_message, const std::vector<ChampAdsi>& champs,
                           std::vector<std::uint8_t>* message = nullptr, int bits_arret = -1);

// The digits that spandsp's DTMF receiver reads in these samples (8000 Hz, in [-1, 1]).
std::string dtmf_spandsp(const Echantillons& x);

Echantillons silence(double secondes, int freq_ech = 8000);
// White Gaussian noise of this RMS level (full scale 1), from this seed.
Echantillons bruit(double secondes, double rms, unsigned graine, int freq_ech = 8000);
// a then b.
Echantillons suite(std::vector<Echantillons> morceaux);
// Each sample of each channel, interleaved.
Echantillons entrelacer(const std::vector<Echantillons>& voies);

// Writes interleaved samples through libsndfile (format: SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...).
void ecrire_audio(const fs::path& chemin, const Echantillons& x, int freq_ech, int canaux, int format);

// A path quoted for the shell.
std::string q(const fs::path& p);

// One channel (the first by default) of an audio file read through libsndfile, and its rate; empty when it
// cannot be read.
Echantillons lire_audio(const fs::path& chemin, int& freq_ech, int canal = 0);

// Runs a shell command; its exit status.
int commande(const std::string& ligne);

// ostrevy-cli with these arguments (already quoted for the shell); `entree` is a shell command whose output
// becomes standard input through a pipe.
Sortie lancer_cli(const std::string& arguments, const std::string& entree = {});

std::vector<std::string> lignes(const std::string& texte);

}  // namespace essais
