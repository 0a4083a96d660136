#include "processus.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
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
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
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

}  // namespace essais
