#include "processus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace essais {

namespace {

// Reads both pipes to their ends, whichever fills first (-1: no such pipe).
void lire_tout(int fd_sortie, int fd_erreurs, std::string& sortie, std::string& erreurs) {
    pollfd fds[2] = {{fd_sortie, POLLIN, 0}, {fd_erreurs, POLLIN, 0}};
    std::string* cibles[2] = {&sortie, &erreurs};
    int ouverts = (fd_sortie >= 0) + (fd_erreurs >= 0);
    char tampon[4096];
    while (ouverts > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll");
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            const ssize_t n = ::read(fds[k].fd, tampon, sizeof tampon);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fds[k].fd = -1;
                --ouverts;
            } else {
                cibles[k]->append(tampon, static_cast<std::size_t>(n));
            }
        }
    }
}

// In the child: becomes the program (arguments[0] its path), or ends with 127.
[[noreturn]] void executer(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

int attendre_fin(pid_t pid) {
    int etat = 0;
    while (::waitpid(pid, &etat, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(etat)) return WEXITSTATUS(etat);
    if (WIFSIGNALED(etat)) return 128 + WTERMSIG(etat);
    return -1;
}

Sortie lancer(const std::vector<std::string>& arguments, const std::function<void()>& avant) {
    int sortie[2], erreurs[2];
    if (::pipe(sortie) != 0 || ::pipe(erreurs) != 0) throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::dup2(sortie[1], 1);
        ::dup2(erreurs[1], 2);
        for (int fd : {sortie[0], sortie[1], erreurs[0], erreurs[1]}) ::close(fd);
        if (avant) avant();
        executer(arguments);
    }
    ::close(sortie[1]);
    ::close(erreurs[1]);
    Sortie s;
    lire_tout(sortie[0], erreurs[0], s.sortie, s.erreurs);
    ::close(sortie[0]);
    ::close(erreurs[0]);
    s.statut = attendre_fin(pid);
    return s;
}

std::string dans_enfant(const std::function<std::string()>& f) {
    int tube[2];
    if (::pipe(tube) != 0) throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::close(tube[0]);
        std::string r;
        try {
            r = f();
        } catch (const std::exception& e) {
            r = std::string("exception dans l'enfant : ") + e.what();
        }
        for (std::size_t n = 0; n < r.size();) {
            ssize_t k = ::write(tube[1], r.data() + n, r.size() - n);
            if (k <= 0) break;
            n += static_cast<std::size_t>(k);
        }
        ::_exit(0);
    }
    ::close(tube[1]);
    std::string r, rien;
    lire_tout(tube[0], -1, r, rien);
    ::close(tube[0]);
    const int statut = attendre_fin(pid);
    if (statut != 0) return "enfant terminé avec le statut " + std::to_string(statut);
    return r;
}

std::optional<std::string> trouver_programme(const std::string& nom) {
    const char* path = std::getenv("PATH");
    std::stringstream dossiers(path ? path : "/usr/bin:/bin");
    std::string d;
    while (std::getline(dossiers, d, ':')) {
        auto p = std::filesystem::path(d.empty() ? "." : d) / nom;
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return std::nullopt;
}

EnfantInteractif::EnfantInteractif(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environnement) {
    int entree[2], sortie[2], erreurs[2];
    if (::pipe2(entree, O_CLOEXEC) != 0 || ::pipe2(sortie, O_CLOEXEC) != 0 || ::pipe2(erreurs, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        ::dup2(entree[0], 0);
        ::dup2(sortie[1], 1);
        ::dup2(erreurs[1], 2);
        for (const auto& e : environnement) ::putenv(const_cast<char*>(e.c_str()));
        executer(arguments);
    }
    ::close(entree[0]);
    ::close(sortie[1]);
    ::close(erreurs[1]);
    entree_ = entree[1];
    sortie_ = sortie[0];
    erreurs_ = erreurs[0];
    ::fcntl(erreurs_, F_SETFL, O_NONBLOCK);
}

EnfantInteractif::~EnfantInteractif() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        attendre_fin(pid_);
    }
    for (int fd : {entree_, sortie_, erreurs_})
        if (fd >= 0) ::close(fd);
}

bool EnfantInteractif::ecrire(const void* octets, std::size_t n) {
    const auto* p = static_cast<const char*>(octets);
    struct sigaction ignorer {
    }, ancien{};
    ignorer.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorer, &ancien);
    bool bon = entree_ >= 0;
    while (bon && n > 0) {
        const ssize_t k = ::write(entree_, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0)
            bon = false;
        else {
            p += k;
            n -= static_cast<std::size_t>(k);
        }
    }
    ::sigaction(SIGPIPE, &ancien, nullptr);
    return bon;
}

void EnfantInteractif::fermer_entree() {
    if (entree_ >= 0) ::close(entree_);
    entree_ = -1;
}

void EnfantInteractif::lire_disponible(int delai_ms) {
    if (sortie_ < 0) return;
    pollfd f{sortie_, POLLIN, 0};
    if (::poll(&f, 1, delai_ms) <= 0) return;
    char b[4096];
    const ssize_t n = ::read(sortie_, b, sizeof b);
    if (n <= 0) {
        ::close(sortie_);
        sortie_ = -1;
        return;
    }
    tampon_.append(b, static_cast<std::size_t>(n));
}

std::optional<std::string> EnfantInteractif::ligne(int delai_ms) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delai_ms);
    for (;;) {
        if (auto p = tampon_.find('\n'); p != std::string::npos) {
            std::string l = tampon_.substr(0, p);
            tampon_.erase(0, p + 1);
            return l;
        }
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (sortie_ < 0) return std::nullopt;
        const std::size_t avant = tampon_.size();
        lire_disponible(static_cast<int>(std::max<std::int64_t>(reste.count(), 0)));
        // Nothing came and the time is up (a wait of 0 still takes what is there).
        if (tampon_.size() == avant && reste.count() <= 0) return std::nullopt;
    }
}

std::string EnfantInteractif::erreurs() {
    char b[4096];
    for (ssize_t n; erreurs_ >= 0 && (n = ::read(erreurs_, b, sizeof b)) > 0;)
        erreurs_lues_.append(b, static_cast<std::size_t>(n));
    return erreurs_lues_;
}

void EnfantInteractif::signaler(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

int EnfantInteractif::attendre(std::string* reste) {
    fermer_entree();
    if (erreurs_ >= 0) ::fcntl(erreurs_, F_SETFL, 0);
    std::string sortie, err;
    lire_tout(sortie_, erreurs_, sortie, err);
    for (int* fd : {&sortie_, &erreurs_})
        if (*fd >= 0) ::close(*fd), *fd = -1;
    erreurs_lues_ += err;
    if (reste) *reste = tampon_ + sortie;
    tampon_.clear();
    const int statut = attendre_fin(pid_);
    pid_ = -1;
    return statut;
}

std::optional<int> EnfantInteractif::attendre_pendant(int delai_ms, std::string* reste) {
    fermer_entree();
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delai_ms);
    int statut = 0;
    pid_t r = 0;
    while ((r = ::waitpid(pid_, &statut, WNOHANG)) == 0 && std::chrono::steady_clock::now() < fin)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (r != pid_) return std::nullopt;
    pid_ = -1;
    // What it wrote before its end; a descendant that still holds the pipes is not waited for.
    for (int n = 0; n < 20 && sortie_ >= 0; ++n) lire_disponible(50);
    erreurs();
    if (reste) *reste = tampon_;
    tampon_.clear();
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
}

}  // namespace essais
