#include "journal.h"

#include "erreur.h"
#include "fichiers.h"
#include "textes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plateforme {

namespace {

std::string dossier_de(const std::string& chemin) {
    const auto p = chemin.find_last_of('/');
    if (p == std::string::npos) return ".";
    return p == 0 ? "/" : chemin.substr(0, p);
}

[[noreturn]] void refuser(const std::string& chemin, int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: throw Erreur(textes::dossier_introuvable + dossier_de(chemin));
    case EISDIR: throw Erreur(textes::journal_dossier);
    case ELOOP: throw Erreur(textes::journal_lien);
    case ENXIO:  // a FIFO without a reader
    case EOPNOTSUPP: throw Erreur(textes::journal_special);
    default: lever_erreur_fichier(err);
    }
}

int ouvrir_ajout(const std::string& chemin) {
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) refuser(chemin, errno);
    struct stat st {};
    const int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    const int drapeaux = err ? -1 : ::fcntl(fd, F_GETFL);
    if (err || drapeaux < 0 || ::fcntl(fd, F_SETFL, drapeaux & ~O_NONBLOCK) != 0) {
        const int e = err ? err : errno;
        ::close(fd);
        refuser(chemin, e);
    }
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
    reprendre_ = false;
}

void Journal::ajouter(const std::string& ligne) {
    const std::string entiere = (reprendre_ ? "\n" : "") + ligne + '\n';
    // O_APPEND: the kernel places the whole write at the end; a regular file takes it whole or not at all
    // (short only when the disk fills, which is an error here).
    const off_t avant = ::lseek(fd_, 0, SEEK_END);
    ssize_t n;
    do {
        n = ::write(fd_, entiere.data(), entiere.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0 || static_cast<std::size_t>(n) != entiere.size()) {
        const int err = n < 0 ? errno : ENOSPC;
        // The fragment is cut off; if it stays, the next line begins on a line of its own.
        struct stat st {};
        const bool fragment = avant < 0 || ::fstat(fd_, &st) != 0 || st.st_size != avant;
        if (fragment) reprendre_ = !(avant >= 0 && ::ftruncate(fd_, avant) == 0);
        throw Erreur(texte_erreur_enregistrement(err));
    }
    reprendre_ = false;
    while (::fsync(fd_) != 0)
        if (errno != EINTR) throw Erreur(texte_erreur_enregistrement(errno));
}

}  // namespace plateforme
