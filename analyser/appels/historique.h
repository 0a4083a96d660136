// The history of calls, in an SQLite file: each call is committed (write-ahead log, synchronous=FULL: the log
// is flushed to the disk at each commit) before anyone is told of it, so a call that was notified survives a
// kill or a power cut, and the file is never left half-written. The JSON Lines files `--journal` wrote are
// imported once: each file's read length is kept, so an import reads only what was added since, and a call
// already kept (heard live and logged) is kept once (appel.h's key).
#pragma once

#include "appel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace appels {

struct ErreurHistorique {
    std::string texte;
};

struct AppelGarde {
    std::int64_t id = 0;
    Appel appel;
};

class Historique {
public:
    // Opens or creates the file (its folder too); throws ErreurHistorique.
    explicit Historique(const std::string& chemin);
    ~Historique();
    Historique(const Historique&) = delete;
    Historique& operator=(const Historique&) = delete;

    // Committed to the disk when it returns: its id, or 0 when the call was already kept.
    std::int64_t ajouter(const Appel& a);

    // Newest first; `filtre` non-empty: those whose number or names hold it (case-insensitive for ASCII).
    std::vector<AppelGarde> appels(const std::string& filtre = "") const;

    // The calls of a --journal file not imported yet, each completed by `completer` when given (the book's
    // name); how many were new. Throws ErreurHistorique when the file cannot be read.
    int importer_journal(const std::string& chemin, const std::function<void(Appel&)>& completer = {});

    // "ok" when SQLite finds the file sound.
    std::string verifier() const;

private:
    void executer(const char* sql) const;
    std::int64_t inserer(const Appel& a);
    sqlite3* base_ = nullptr;
};

}  // namespace appels
