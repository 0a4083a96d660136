// The command line of `ostrevy-cli --recepteur`: its options (output form, headerless samples, live capture,
// call log, hook), its help and usage, and the terminal's share (the progress line on standard error, the
// signals that stop a live reception). It runs the receiver's own command (commande_recepteur.h) and writes
// what that command hands it.
#pragma once

#include "recepteur/commande/commande_recepteur.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ostrevy {

// The whole mode: argv as main received it (--recepteur anywhere before "--"). Its exit status.
int executer_recepteur(int argc, char** argv);

// "u8", "s8", "s16", "s24", "s32", "f32", "alaw", "ulaw": the libsndfile subtype.
std::optional<int> encodage_brut(const std::string& nom);

// The progress of each input on a terminal: "\rréception : NOM  P %" (or the frames read when the length is
// unknown), redrawn only when it changes, and erased before a result is written and at each input's end.
class ProgressionTerminal {
public:
    explicit ProgressionTerminal(std::ostream& terminal) : terminal_(terminal) {}
    void suivre(const std::string& chemin, std::int64_t lues, std::int64_t total);
    void effacer();

private:
    std::ostream& terminal_;
    int dernier_ = -1;
    bool affichee_ = false;
};

}  // namespace ostrevy
