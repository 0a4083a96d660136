// Runs a program for an event without a shell: its argument vector as given (no word of outside input ever
// becomes code), extra environment variables, and bytes on its standard input. The program runs beside the
// caller; its end is collected later, so a slow program never holds the caller up. Its standard output goes to
// the caller's standard error, so that the caller's own results stay as they are.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace plateforme {

// argv[0] is looked up on PATH when it holds no slash. Returns the child's pid, or -1 with `raison` set.
pid_t lancer_programme(const std::vector<std::string>& argv,
                       const std::vector<std::pair<std::string, std::string>>& environnement, const std::string& entree,
                       std::string& raison);

// Collects the children that ended (attendre: waits for all of them). Returns how many ended in failure.
int recolter_programmes(std::vector<pid_t>& enfants, bool attendre);

}  // namespace plateforme
