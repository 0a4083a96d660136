// Child processes for the tests: a program run from its argument vector with
// both outputs captured, or a function run in a forked child (under limits,
// privileges or mounts that must not touch the test process), and the wait
// for either.
#pragma once

#include <sys/types.h>

#include <cstddef>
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

// A program run beside the test, talked to while it runs: bytes to its standard input, its standard output
// read line by line as it comes, its standard error kept. The destructor kills what is still running.
class EnfantInteractif {
public:
    // arguments[0] is the program's path; environnement: NAME=value pairs added to (or replacing) the test's.
    EnfantInteractif(const std::vector<std::string>& arguments, const std::vector<std::string>& environnement = {});
    ~EnfantInteractif();
    EnfantInteractif(const EnfantInteractif&) = delete;
    EnfantInteractif& operator=(const EnfantInteractif&) = delete;

    // All the bytes to its standard input; false when it stopped reading.
    bool ecrire(const void* octets, std::size_t n);
    void fermer_entree();
    // The next whole line of its standard output (without the newline), waiting up to `delai_ms`; nothing
    // when it did not come in time or the output ended.
    std::optional<std::string> ligne(int delai_ms);
    // Its standard error up to now.
    std::string erreurs();
    void signaler(int signal);
    // Closes its input, reads the rest of its output into `reste` and waits: exit status or 128 + signal.
    int attendre(std::string* reste = nullptr);
    // Closes its input and waits up to `delai_ms` for its end: its exit status (or 128 + signal), with what is
    // left of its output in `reste`; nothing when it is still running (then still to be waited for).
    std::optional<int> attendre_pendant(int delai_ms, std::string* reste = nullptr);
    pid_t pid() const { return pid_; }

private:
    void lire_disponible(int delai_ms);
    pid_t pid_ = -1;
    int entree_ = -1, sortie_ = -1, erreurs_ = -1;
    std::string tampon_, erreurs_lues_;
};

// Full path of a program found on PATH, or nothing.
std::optional<std::string> trouver_programme(const std::string& nom);

}  // namespace essais
