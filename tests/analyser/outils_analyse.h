// Helpers of the analyser tests: files from the generator, files whose
// message bytes or level runs the test chooses (synthesised here), loading
// bytes into an analysis state, temporary folders and child processes.
#pragma once

#include "analyser/analyse.h"
#include "analyser/chargeur.h"
#include "analyser/etat_analyse.h"
#include "generator/generateur.h"
#include "platform/erreur.h"
#include "platform/textes.h"
#include "dossier_temporaire.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace essais {

namespace fs = std::filesystem;

using Octets = std::vector<std::uint8_t>;

// The digits of the worked example: 12 25 18 30 and 0123456789.
inline constexpr tavolin::Selecteurs selecteurs_route = {1, 2, 2, 5, 1, 8, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// What the generator saves after `generations` generations with these digits
// (the first ones with valeurs_initiales), and the message it sent last.
struct FichierGenere {
    Octets octets;
    std::vector<std::uint8_t> message;
};
FichierGenere fichier_generateur(const tavolin::Selecteurs& valeurs, int generations = 1);

// A 58-byte header that declares this rate at offsets 24 to 27.
Octets entete(std::int32_t freqech);

// Phase-continuous FSK at 24000 samples/s (1300 Hz for 1, 2100 Hz for 0):
// alternating bits, mark bits, then each byte framed 8N1, then 20 zeros.
Octets wav_fsk(const Octets& message, std::int32_t freqech = 24000, int paires_preambule = 30,
               int bits_marque = 180);

// Samples from level runs: positions 0 to 100 low, then runs of alternating
// levels, the first high, then `fin_bas` low samples.
Octets wav_niveaux(std::int32_t freqech, const std::vector<int>& runs, int fin_bas = 40);

// An analysis state loaded from these bytes as if they were the file.
struct Etat {
    ostrevy::Progression barre;
    ostrevy::EtatAnalyse a{barre};
    explicit Etat(const Octets& fichier);
};

void ecrire_fichier(const fs::path& chemin, const Octets& octets);
Octets lire_fichier(const fs::path& chemin);

// Runs f in a forked child and returns the text it gives back.
std::string dans_un_enfant(const std::function<std::string()>& f);

// The analysis result as one text, for children to hand back.
std::string resume(const ostrevy::ResultatAnalyse& r);

}  // namespace essais
