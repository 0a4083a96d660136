#include "outils_generateur.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace essais {

std::optional<std::vector<std::uint8_t>> lire_fichier(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void ecrire_fichier(const fs::path& chemin, const std::vector<std::uint8_t>& octets) {
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
    if (!f.flush()) throw std::runtime_error("écriture de " + chemin.string());
}

std::vector<std::string> noms_dans(const fs::path& dossier) {
    std::vector<std::string> noms;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dossier, ec)) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
}

std::vector<std::uint8_t> image_enregistree(const tavolin::Generateur& g) {
    return {g.image_wav.octets.begin(), g.image_wav.octets.begin() + tavolin::taille_fichier};
}

namespace {

std::string lire_tout(int fd) {
    std::string texte;
    char tampon[4096];
    for (;;) {
        ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        texte.append(tampon, static_cast<std::size_t>(n));
    }
    return texte;
}

int attendre(pid_t pid) {
    int etat = 0;
    while (::waitpid(pid, &etat, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(etat)) return WEXITSTATUS(etat);
    if (WIFSIGNALED(etat)) return 128 + WTERMSIG(etat);
    return -1;
}

}  // namespace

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
    // Our programs write little; stdout first, then stderr, cannot block.
    s.sortie = lire_tout(sortie[0]);
    s.erreurs = lire_tout(erreurs[0]);
    ::close(sortie[0]);
    ::close(erreurs[0]);
    s.statut = attendre(pid);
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
    std::string r = lire_tout(tube[0]);
    ::close(tube[0]);
    int statut = attendre(pid);
    if (statut != 0) return "enfant terminé avec le statut " + std::to_string(statut);
    return r;
}

std::optional<std::string> trouver_programme(const std::string& nom) {
    const char* path = std::getenv("PATH");
    std::stringstream dossiers(path ? path : "/usr/bin:/bin");
    std::string d;
    while (std::getline(dossiers, d, ':')) {
        auto p = fs::path(d.empty() ? "." : d) / nom;
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return std::nullopt;
}

}  // namespace essais
