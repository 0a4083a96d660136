// File services of both programs over POSIX. Every failure raises Erreur with
// the French text of the system's error: the one mapping for both programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plateforme {

// Text for the errno of a failed file operation.
std::string texte_erreur_fichier(int err);
[[noreturn]] void lever_erreur_fichier(int err);

// The text of a failed save: also a name too long or a loop of links reads
// "Nom de fichier incorrect", a busy file "Accès au fichier refusé".
std::string texte_erreur_enregistrement(int err);

// An existing file opened for reading only. The open never waits (a FIFO
// with no writer opens at once and reads as empty); reads then wait for data.
class FichierLecture {
public:
    // ENOENT reads "Fichier introuvable" when the folder exists, else
    // "Nom de fichier incorrect"; a folder given as the file is refused.
    explicit FichierLecture(const std::string& chemin);
    // Standard input, read through a descriptor of its own.
    struct EntreeStandard {};
    explicit FichierLecture(EntreeStandard);
    ~FichierLecture();
    FichierLecture(const FichierLecture&) = delete;
    FichierLecture& operator=(const FichierLecture&) = delete;

    // A regular file has a size; anything else (FIFO, pipe, device) is read
    // to its end to know how many bytes it holds.
    bool ordinaire() const;
    std::int64_t taille() const;
    // Reads up to n bytes at the current position; a short count is no error.
    std::size_t lire(void* destination, std::size_t n);
    void fermer();

private:
    // Closes and throws when the open descriptor is a folder or cannot be read.
    void refuser_dossier();
    int fd_ = -1;
};

// Writes the bytes to a new temporary file in the same folder, flushes and
// closes it, renames it over the chosen name and flushes the folder. On any
// failure, and on SIGHUP, SIGINT, SIGQUIT or SIGTERM, the temporary file is
// removed and the chosen name is left as it was. A read-only existing file,
// or a folder, is never replaced; a replaced file keeps its permission bits,
// and its owner and group when the process may give them. A symbolic link is
// followed to its final target, which is replaced (a dangling link creates
// it). An existing file that is neither regular nor a folder (FIFO, device)
// is opened and written into, never replaced.
void ecrire_fichier_atomique(const std::string& chemin, std::span<const std::uint8_t> octets);

// All the bytes to an open descriptor (standard output): the first failure
// raises Erreur with the save's text.
void ecrire_tout(int fd, std::span<const std::uint8_t> octets);

// Opens /dev/null on those of descriptors 0, 1 and 2 that are closed, before anything else takes them (a
// file opened later would otherwise receive the program's output or its messages). A write to one of them
// through ecrire_tout() still fails as on a closed descriptor.
void garnir_descripteurs_standard();

// The bytes to standard output, as the command-line tools write their results: a failed write is told on
// standard error as "<prefixe>sortie standard : <reason>". False when it failed.
bool publier(std::span<const std::uint8_t> octets, const char* prefixe);
bool publier(std::string_view texte, const char* prefixe);

}  // namespace plateforme
