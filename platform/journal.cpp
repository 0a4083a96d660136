#include "journal.h"

#include "erreur.h"
#include "fichiers.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace plateforme {

namespace {

int ouvrir_ajout(const std::string& chemin) {
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) lever_erreur_fichier(errno);
    return fd;
}

}  // namespace

Journal::Journal(std::string chemin) : chemin_(std::move(chemin)), fd_(ouvrir_ajout(chemin_)) {}

Journal::~Journal() {
    if (fd_ >= 0) ::close(fd_);
}

void Journal::rouvrir() {
    const int nouveau = ouvrir_ajout(chemin_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = nouveau;
}

void Journal::ajouter(const std::string& ligne) {
    const std::string entiere = ligne + '\n';
    // O_APPEND: the kernel places the whole write at the end; a regular file takes it whole or not at all
    // (short only when the disk fills, which is an error here).
    ssize_t n;
    do {
        n = ::write(fd_, entiere.data(), entiere.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw Erreur(texte_erreur_enregistrement(errno));
    if (static_cast<std::size_t>(n) != entiere.size()) throw Erreur(texte_erreur_enregistrement(ENOSPC));
    while (::fsync(fd_) != 0)
        if (errno != EINTR) throw Erreur(texte_erreur_enregistrement(errno));
}

}  // namespace plateforme
