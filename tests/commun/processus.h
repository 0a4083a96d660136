// Child processes for the tests: a program run from its argument vector with
// both outputs captured, or a function run in a forked child (under limits,
// privileges or mounts that must not touch the test process), and the wait
// for either.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace essais {

struct Sortie {
    int statut = -1;  // exit status, or 128 + the signal that ended it
    std::string sortie;
    std::string erreurs;
};

// Runs a program with the arguments (arguments[0] is its path, no shell);
// avant runs in the child just before exec.
Sortie lancer(const std::vector<std::string>& arguments, const std::function<void()>& avant = {});

// Runs f in a child process and returns the text it returned; an exception or
// an abnormal end of the child becomes a text that says so.
std::string dans_enfant(const std::function<std::string()>& f);

// Waits for the child's end: its exit status, or 128 + the signal that ended it.
int attendre_fin(pid_t pid);

// Full path of a program found on PATH, or nothing.
std::optional<std::string> trouver_programme(const std::string& nom);

}  // namespace essais
