#include "commande_externe.h"

#include "fichiers.h"
#include "textes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <unistd.h>

namespace plateforme {

namespace {

std::string raison_lancement(int err) {
    if (err == ENOENT) return textes::fichier_introuvable;
    return texte_erreur_fichier(err);
}

// Writes what the pipe takes now; a reader that stopped early (EPIPE) ends the writing, not the caller: the
// signal is held back in this thread only and taken off again.
void donner(int fd, const std::string& texte) {
    sigset_t tube, ancien;
    sigemptyset(&tube);
    sigaddset(&tube, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &tube, &ancien);
    std::size_t fait = 0;
    bool rompu = false;
    while (fait < texte.size()) {
        const ssize_t n = ::write(fd, texte.data() + fait, texte.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) rompu = true;
        if (n <= 0) break;
        fait += static_cast<std::size_t>(n);
    }
    if (rompu && !sigismember(&ancien, SIGPIPE)) {
        const timespec zero{0, 0};
        while (::sigtimedwait(&tube, nullptr, &zero) == SIGPIPE) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &ancien, nullptr);
}

}  // namespace

pid_t lancer_programme(const std::vector<std::string>& argv, const std::vector<std::string>& environnement,
                       const std::string& entree, std::string& raison) {
    if (argv.empty()) {
        raison = raison_lancement(EINVAL);
        return -1;
    }
    std::vector<std::string> env = environnement, args = argv;
    std::vector<char*> pe, pa;
    for (auto& s : env) pe.push_back(s.data());
    pe.push_back(nullptr);
    for (auto& s : args) pa.push_back(s.data());
    pa.push_back(nullptr);

    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0) {
        raison = raison_lancement(errno);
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
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGXFSZ}) sigaddset(&defaut, s);
    posix_spawnattr_setsigdefault(&attributs, &defaut);
    sigset_t vide;
    sigemptyset(&vide);
    posix_spawnattr_setsigmask(&attributs, &vide);
    posix_spawnattr_setpgroup(&attributs, 0);
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int e = posix_spawnp(&pid, pa[0], &actions, &attributs, pa.data(), pe.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributs);
    ::close(tube[0]);
    if (e != 0) {
        ::close(tube[1]);
        raison = raison_lancement(e);
        return -1;
    }
    ::fcntl(tube[1], F_SETFL, O_NONBLOCK);
    donner(tube[1], entree);
    ::close(tube[1]);
    return pid;
}

}  // namespace plateforme
