// File services of both programs over POSIX. Every failure raises Erreur with
// the French text of the system's error: the one mapping for both programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace plateforme {

// Text for the errno of a failed file operation.
std::string texte_erreur_fichier(int err);
[[noreturn]] void lever_erreur_fichier(int err);

// An existing file opened for reading only.
class FichierLecture {
public:
    // ENOENT reads "Fichier introuvable" when the folder exists, else
    // "Nom de fichier incorrect"; a folder given as the file is refused.
    explicit FichierLecture(const std::string& chemin);
    ~FichierLecture();
    FichierLecture(const FichierLecture&) = delete;
    FichierLecture& operator=(const FichierLecture&) = delete;

    std::int64_t taille() const;
    // Reads up to n bytes at the current position; a short count is no error.
    std::size_t lire(void* destination, std::size_t n);
    void fermer();

private:
    int fd_ = -1;
};

// Writes the bytes to a new temporary file in the same folder, flushes and
// closes it, then renames it over the chosen name. On any failure the
// temporary file is removed and the chosen name is left as it was. A
// read-only existing file, or a folder, is never replaced; a replaced file
// keeps its permission bits.
void ecrire_fichier_atomique(const std::string& chemin, std::span<const std::uint8_t> octets);

}  // namespace plateforme
