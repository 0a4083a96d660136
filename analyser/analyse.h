// The Analyse command without its window: load, synchronise, decode,
// interpret. The window and ostrevy-cli both run it, so there is one path
// from a file to the texts on screen.
#pragma once

#include "progression.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ostrevy {

// Texts the analysis wrote; a label it did not write keeps its old text.
struct Libelles {
    std::optional<std::string> Label3, Label5, Label6, Label7, Label8, Label9;
};

struct ResultatAnalyse {
    std::optional<std::int32_t> freqech;  // absent when the file could not be read
    std::optional<std::int32_t> taille;
    std::array<std::int32_t, 101> message_clip{};
    Libelles libelles;
    std::optional<std::string> erreur;  // the error's text, without the box's full stop
};

// "Ostrevy     " and the part of the path after its last separator.
std::string legende_analyse(const std::string& chemin);

ResultatAnalyse analyser_fichier(const std::string& chemin, Progression& progression);

// The same analysis of what standard input gives up to its end.
ResultatAnalyse analyser_entree_standard(Progression& progression);

// The same analysis of bytes in memory, taken as the whole file.
ResultatAnalyse analyser_octets(std::span<const std::uint8_t> fichier, Progression& progression);

}  // namespace ostrevy
