#include "fichiers.h"

#include "erreur.h"
#include "textes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plateforme {

std::string texte_erreur_fichier(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return textes::nom_incorrect;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return textes::acces_refuse;
    case EMFILE:
    case ENFILE:
        return textes::trop_de_fichiers;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return textes::disque_plein;
    case ENOMEM:
        return textes::memoire_insuffisante;
    default: {
        char texte[64];
        std::snprintf(texte, sizeof texte, textes::erreur_es, err);
        return texte;
    }
    }
}

void lever_erreur_fichier(int err) { throw Erreur(texte_erreur_fichier(err)); }

namespace {

std::string dossier_de(const std::string& chemin) {
    auto p = chemin.find_last_of('/');
    if (p == std::string::npos) return ".";
    if (p == 0) return "/";
    return chemin.substr(0, p);
}

bool est_dossier(const std::string& chemin) {
    struct stat st {};
    return ::stat(chemin.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FichierLecture::FichierLecture(const std::string& chemin) {
    fd_ = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        int err = errno;
        if (err == ENOENT && est_dossier(dossier_de(chemin))) throw Erreur(textes::fichier_introuvable);
        lever_erreur_fichier(err);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        int err = errno;
        fermer();
        lever_erreur_fichier(err);
    }
    if (S_ISDIR(st.st_mode)) {
        fermer();
        throw Erreur(textes::acces_refuse);
    }
}

FichierLecture::~FichierLecture() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t FichierLecture::taille() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) lever_erreur_fichier(errno);
    return st.st_size;
}

std::size_t FichierLecture::lire(void* destination, std::size_t n) {
    auto* p = static_cast<char*>(destination);
    std::size_t lus = 0;
    while (lus < n) {
        ssize_t r = ::read(fd_, p + lus, n - lus);
        if (r < 0) {
            if (errno == EINTR) continue;
            lever_erreur_fichier(errno);
        }
        if (r == 0) break;
        lus += static_cast<std::size_t>(r);
    }
    return lus;
}

void FichierLecture::fermer() {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) lever_erreur_fichier(errno);
}

void ecrire_fichier_atomique(const std::string& chemin, std::span<const std::uint8_t> octets) {
    struct stat st {};
    const bool existe = ::stat(chemin.c_str(), &st) == 0;
    if (existe) {
        if (S_ISDIR(st.st_mode)) throw Erreur(textes::acces_refuse);
        // Read-only by its mode bits, also for root, who passes access().
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(chemin.c_str(), W_OK) != 0)
            throw Erreur(textes::acces_refuse);
    }

    // ".nom.XXXXXX" beside the chosen name.
    auto barre = chemin.find_last_of('/');
    auto debut = barre == std::string::npos ? 0 : barre + 1;
    std::string modele = chemin.substr(0, debut) + "." + chemin.substr(debut) + ".XXXXXX";
    int fd = ::mkostemp(modele.data(), O_CLOEXEC);
    if (fd < 0) lever_erreur_fichier(errno);

    auto echouer = [&](int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(modele.c_str());
        lever_erreur_fichier(err);
    };

    // The replaced file keeps its permissions; a new one gets the usual 0666 less umask.
    mode_t masque = ::umask(0);
    ::umask(masque);
    if (::fchmod(fd, existe ? (st.st_mode & 0777) : (0666 & ~masque)) != 0) echouer(errno);

    std::size_t ecrits = 0;
    while (ecrits < octets.size()) {
        ssize_t r = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
        if (r < 0) {
            if (errno == EINTR) continue;
            echouer(errno);
        }
        if (r == 0) echouer(ENOSPC);  // stored fewer bytes than asked
        ecrits += static_cast<std::size_t>(r);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) echouer(errno);
    int r = ::close(fd);
    fd = -1;
    if (r != 0 && errno != EINTR) echouer(errno);
    if (::rename(modele.c_str(), chemin.c_str()) != 0) echouer(errno);
}

}  // namespace plateforme
