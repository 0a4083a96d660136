// An append-only log of lines (JSON Lines): each line goes to the file in one write() and is flushed to the
// disk before the call returns, so a crash or a power cut loses at most the line being written and never
// damages the lines before it. A write that fails (a full disk) leaves no fragment behind: the file is cut
// back to where the line began, or, when that fails too, the next line starts on a fresh line. Only a
// regular file is taken, opened without following a link and without waiting (a FIFO would block). The file
// is opened again on request (after logrotate moved it, on SIGHUP); the old one stays in use until the new
// one is open.
#pragma once

#include <string>

namespace plateforme {

class Journal {
public:
    // Raises Erreur (the French reason) when the file cannot be opened for appending.
    explicit Journal(std::string chemin);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // One whole line; a newline is added. Raises Erreur when it could not be written whole.
    void ajouter(const std::string& ligne);
    // Opens the same name again (created when it was moved away), then closes the old file. Raises Erreur
    // with the reason when the name cannot be opened: the old file is then still the one written to.
    void rouvrir();
    const std::string& chemin() const { return chemin_; }

private:
    std::string chemin_;
    int fd_ = -1;
    bool reprendre_ = false;  // the last write left a fragment: the next one starts with a newline
};

}  // namespace plateforme
