// Whole files for the tests: read, written, the names in a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace essais {

namespace fs = std::filesystem;

using Octets = std::vector<std::uint8_t>;

// The file's bytes, or nothing when it cannot be read.
std::optional<Octets> lire_fichier(const fs::path& chemin);
// Creates or replaces the file; throws when it cannot be written.
void ecrire_fichier(const fs::path& chemin, const Octets& octets);

// Names in a folder, sorted; hidden names (temporary files) included.
std::vector<std::string> noms_dans(const fs::path& dossier);

}  // namespace essais
