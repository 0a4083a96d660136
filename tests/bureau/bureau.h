// The desktop tests' harness: programs started in a process group of their own and ended with the test, a
// private X server (Xvfb on a free display) with a window manager (openbox), and xdotool run as a person's
// hands. No Qt: the programs under test are driven only from outside.
#pragma once

#include "dossier_temporaire.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace bureau {

using namespace std::chrono_literals;

// A program started in the background, ended with the test.
struct Processus {
    pid_t pid = -1;
    Processus() = default;
    // `avant` runs in the child before exec.
    Processus(const std::vector<std::string>& arguments, const std::function<void()>& avant = {});
    ~Processus();
    Processus(Processus&& p) noexcept : pid(p.pid) { p.pid = -1; }
    Processus& operator=(Processus&& p) noexcept {
        std::swap(pid, p.pid);
        return *this;
    }
};

template <class C>
bool attendre(C condition, std::chrono::milliseconds limite = 10s) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > fin) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Standard output of a shell command, without its trailing blanks.
std::string sortie(const std::string& commande);
void xdotool(const std::string& arguments);
// The visible window whose name begins so, or "".
std::string fenetre(const std::string& nom);
std::string nom_de(const std::string& id);

// Xvfb on a free display with this screen ("1024x768x24"), DISPLAY and HOME and the XDG folders pointed at it
// and `maison`, then openbox. The empty string when all went well, else what failed.
std::string demarrer(const essais::DossierTemporaire& maison, const std::string& ecran, Processus& serveur,
                     Processus& gestionnaire);

}  // namespace bureau
