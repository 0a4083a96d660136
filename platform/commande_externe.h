// Starts a program for an event without a shell: its argument vector as given (no word of outside input ever
// becomes code), its whole environment, and bytes on its standard input. The program runs beside the caller
// in a process group of its own (so that it can be ended with whatever it started); its standard output goes
// to the caller's standard error, so that the caller's own results stay as they are.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace plateforme {

// argv[0] is looked up on PATH when it holds no slash; `environnement` holds NAME=value strings. The input
// is written without waiting: what the pipe does not hold is not given (an event's line always fits).
// Returns the child's pid, or -1 with `raison` set (French).
pid_t lancer_programme(const std::vector<std::string>& argv, const std::vector<std::string>& environnement,
                       const std::string& entree, std::string& raison);

}  // namespace plateforme
