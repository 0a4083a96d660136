#include "commande_externe.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plateforme {

namespace {

// Writes all of it; a reader that stopped early (EPIPE) ends the writing, not the caller.
void donner(int fd, const std::string& texte) {
    std::size_t fait = 0;
    while (fait < texte.size()) {
        const ssize_t n = ::write(fd, texte.data() + fait, texte.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        fait += static_cast<std::size_t>(n);
    }
}

}  // namespace

pid_t lancer_programme(const std::vector<std::string>& argv,
                       const std::vector<std::pair<std::string, std::string>>& environnement, const std::string& entree,
                       std::string& raison) {
    if (argv.empty()) {
        raison = std::strerror(EINVAL);
        return -1;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool remplace = false;
        for (const auto& [nom, valeur] : environnement)
            if (std::strncmp(*e, nom.c_str(), nom.size()) == 0 && (*e)[nom.size()] == '=') remplace = true;
        if (!remplace) env.emplace_back(*e);
    }
    for (const auto& [nom, valeur] : environnement) env.push_back(nom + "=" + valeur);
    std::vector<char*> pe, pa;
    for (auto& s : env) pe.push_back(s.data());
    pe.push_back(nullptr);
    std::vector<std::string> args = argv;
    for (auto& s : args) pa.push_back(s.data());
    pa.push_back(nullptr);

    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0) {
        raison = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tube[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    // The child starts with the default signal actions, whatever the caller catches or ignores.
    sigset_t defaut;
    sigemptyset(&defaut);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaut, s);
    posix_spawnattr_setsigdefault(&attributs, &defaut);
    sigset_t vide;
    sigemptyset(&vide);
    posix_spawnattr_setsigmask(&attributs, &vide);
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int e = posix_spawnp(&pid, pa[0], &actions, &attributs, pa.data(), pe.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributs);
    ::close(tube[0]);
    if (e != 0) {
        ::close(tube[1]);
        raison = std::strerror(e);
        return -1;
    }
    // A reader that goes away must not end the caller.
    struct sigaction ancien {
    }, ignorer{};
    ignorer.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignorer, &ancien);
    donner(tube[1], entree);
    ::sigaction(SIGPIPE, &ancien, nullptr);
    ::close(tube[1]);
    return pid;
}

int recolter_programmes(std::vector<pid_t>& enfants, bool attendre) {
    int echecs = 0;
    for (auto it = enfants.begin(); it != enfants.end();) {
        int statut = 0;
        pid_t r;
        do {
            r = ::waitpid(*it, &statut, attendre ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0) {
            ++it;
            continue;
        }
        if (r > 0 && !(WIFEXITED(statut) && WEXITSTATUS(statut) == 0)) ++echecs;
        it = enfants.erase(it);
    }
    return echecs;
}

}  // namespace plateforme
