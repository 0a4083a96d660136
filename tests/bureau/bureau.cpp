#include "bureau.h"

#include "processus.h"

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bureau {

Processus::Processus(const std::vector<std::string>& arguments, const std::function<void()>& avant) {
    pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        if (avant) avant();
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
}

Processus::~Processus() {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    int etat = 0;
    for (int k = 0; k < 200 && ::waitpid(pid, &etat, WNOHANG) == 0; ++k) std::this_thread::sleep_for(10ms);
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &etat, 0);
}

std::string sortie(const std::string& commande) {
    std::string texte = essais::lancer({"/bin/sh", "-c", commande}).sortie;
    while (!texte.empty() && (texte.back() == '\n' || texte.back() == ' ')) texte.pop_back();
    return texte;
}

void xdotool(const std::string& arguments) { (void)sortie("xdotool " + arguments + " 2>/dev/null"); }

std::string fenetre(const std::string& nom) {
    return sortie("xdotool search --onlyvisible --name '^" + nom + "' 2>/dev/null | head -1");
}

std::string nom_de(const std::string& id) { return sortie("xdotool getwindowname " + id + " 2>/dev/null"); }

std::string demarrer(const essais::DossierTemporaire& maison, const std::string& ecran, Processus& serveur,
                     Processus& gestionnaire) {
    // Xvfb picks a free display and writes its number on the pipe.
    int tube[2];
    if (::pipe(tube) != 0) return "pipe";
    serveur = Processus(
        {"Xvfb", "-displayfd", std::to_string(tube[1]), "-screen", "0", ecran, "-nolisten", "tcp", "-noreset"},
        [&] { ::close(tube[0]); });
    ::close(tube[1]);
    std::string numero;
    char c;
    while (::read(tube[0], &c, 1) == 1 && c != '\n') numero += c;
    ::close(tube[0]);
    if (numero.empty()) return "Xvfb did not start";
    ::setenv("DISPLAY", (":" + numero).c_str(), 1);
    const std::string dossier = maison.chemin.string();
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        ::setenv(v, dossier.c_str(), 1);
    ::chmod(dossier.c_str(), 0700);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    gestionnaire = Processus({"openbox"});
    if (!attendre([] { return std::system("xwininfo -root -children 2>/dev/null | grep -qi openbox") == 0; }))
        return "openbox did not start";
    return {};
}

}  // namespace bureau
