// An append-only log of lines (JSON Lines): each line goes to the file in one write() and is flushed to the
// disk before the call returns, so a crash or a power cut loses at most the line being written and never
// damages the lines before it. The file is opened again on request (after logrotate moved it, on SIGHUP).
#pragma once

#include <string>

namespace plateforme {

class Journal {
public:
    // Raises Erreur (the file's French text) when the file cannot be opened for appending.
    explicit Journal(std::string chemin);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // One whole line; a newline is added. Raises Erreur when it could not be written whole.
    void ajouter(const std::string& ligne);
    // Closes the file and opens the same name again (created when it was moved away).
    void rouvrir();
    const std::string& chemin() const { return chemin_; }

private:
    std::string chemin_;
    int fd_ = -1;
};

}  // namespace plateforme
