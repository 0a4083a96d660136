// Helpers of the generator tests: a temporary folder, whole-file reads, and
// child processes, either a program run with its output captured or a
// function run under limits, privileges or mounts that must not touch the
// test process itself.
#pragma once

#include "generator/generateur.h"
#include "dossier_temporaire.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace essais {

namespace fs = std::filesystem;

// The file's bytes, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> lire_fichier(const fs::path& chemin);
void ecrire_fichier(const fs::path& chemin, const std::vector<std::uint8_t>& octets);

// Names in a folder, sorted; hidden names (temporary files) included.
std::vector<std::string> noms_dans(const fs::path& dossier);

// What the window would save: image bytes 0 to 14677.
std::vector<std::uint8_t> image_enregistree(const tavolin::Generateur& g);

struct Sortie {
    int statut = -1;  // exit status, or 128 + the signal that ended it
    std::string sortie;
    std::string erreurs;
};

// Runs a program with the arguments (arguments[0] is its path); avant runs in
// the child just before exec.
Sortie lancer(const std::vector<std::string>& arguments, const std::function<void()>& avant = {});

// Runs f in a child process and returns the text it returned; an exception or
// an abnormal end of the child becomes a text that says so.
std::string dans_enfant(const std::function<std::string()>& f);

// Full path of a program found on PATH, or nothing.
std::optional<std::string> trouver_programme(const std::string& nom);

}  // namespace essais
