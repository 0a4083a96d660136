#include "fichiers.h"

#include "erreur.h"
#include "textes.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plateforme {

std::string texte_erreur_fichier(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return textes::nom_incorrect;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return textes::acces_refuse;
    case EMFILE:
    case ENFILE: return textes::trop_de_fichiers;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return textes::disque_plein;
    case ENOMEM: return textes::memoire_insuffisante;
    default: {
        char texte[64];
        std::snprintf(texte, sizeof texte, textes::erreur_es, err);
        return texte;
    }
    }
}

void lever_erreur_fichier(int err) { throw Erreur(texte_erreur_fichier(err)); }

std::string texte_erreur_enregistrement(int err) {
    switch (err) {
    case ENAMETOOLONG:
    case ELOOP: return textes::nom_incorrect;
    case EBUSY: return textes::acces_refuse;
    case EPIPE: return textes::tube_ferme;
    case ENXIO: return textes::sans_lecteur;
    case EBADF: return textes::descripteur_ferme;
    case EIO: return textes::erreur_materielle;
    default: return texte_erreur_fichier(err);
    }
}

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
    // Without O_NONBLOCK a FIFO with no writer would hold the open forever.
    fd_ = ::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        int err = errno;
        if (err == ENOENT && est_dossier(dossier_de(chemin))) throw Erreur(textes::fichier_introuvable);
        lever_erreur_fichier(err);
    }
    refuser_dossier();
    // Reads wait for a writer's data; with no writer they see the end.
    int drapeaux = ::fcntl(fd_, F_GETFL);
    if (drapeaux < 0 || ::fcntl(fd_, F_SETFL, drapeaux & ~O_NONBLOCK) != 0) {
        int err = errno;
        fermer();
        lever_erreur_fichier(err);
    }
}

void FichierLecture::refuser_dossier() {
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

FichierLecture::FichierLecture(EntreeStandard) {
    fd_ = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) lever_erreur_fichier(errno);
    refuser_dossier();
}

bool FichierLecture::ordinaire() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) lever_erreur_fichier(errno);
    return S_ISREG(st.st_mode);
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

namespace {

[[noreturn]] void lever_enregistrement(int err) { throw Erreur(texte_erreur_enregistrement(err)); }

// The final target of a chain of symbolic links, each relative link read from
// its own folder; `st` describes it when `existe`. A name that does not exist
// (a dangling link's target) is returned as it is, to be created.
std::string cible_finale(const std::string& chemin, struct stat& st, bool& existe) {
    std::string p = chemin;
    for (int sauts = 0;; ++sauts) {
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno != ENOENT) lever_enregistrement(errno);
            existe = false;
            return p;
        }
        if (!S_ISLNK(st.st_mode)) {
            existe = true;
            return p;
        }
        if (sauts >= 40) lever_enregistrement(ELOOP);  // as the system counts
        std::string lien(PATH_MAX, '\0');
        ssize_t n = ::readlink(p.c_str(), lien.data(), lien.size());
        if (n < 0) lever_enregistrement(errno);
        if (static_cast<std::size_t>(n) >= lien.size()) lever_enregistrement(ENAMETOOLONG);
        lien.resize(static_cast<std::size_t>(n));
        if (lien.empty()) lever_enregistrement(ENOENT);
        if (lien.front() != '/') {
            auto barre = p.find_last_of('/');
            lien = (barre == std::string::npos ? std::string() : p.substr(0, barre + 1)) + lien;
        }
        p = std::move(lien);
    }
}

void ecrire_descripteur(int fd, std::span<const std::uint8_t> octets) {
    std::size_t ecrits = 0;
    while (ecrits < octets.size()) {
        ssize_t r = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw errno;
        }
        if (r == 0) throw int{ENOSPC};  // stored fewer bytes than asked
        ecrits += static_cast<std::size_t>(r);
    }
}

// A FIFO or a device is written into as it is: nothing to replace.
void ecrire_dans(const std::string& cible, std::span<const std::uint8_t> octets) {
    // A FIFO with no reader refuses at once (ENXIO) rather than waiting.
    int fd = ::open(cible.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) lever_enregistrement(errno);
    int drapeaux = ::fcntl(fd, F_GETFL);
    try {
        if (drapeaux < 0 || ::fcntl(fd, F_SETFL, drapeaux & ~O_NONBLOCK) != 0) throw errno;
        ecrire_descripteur(fd, octets);
    } catch (int err) {
        ::close(fd);
        lever_enregistrement(err);
    }
    if (::close(fd) != 0 && errno != EINTR) lever_enregistrement(errno);
}

// ".nom.XXXXXX" beside the target, the name cut so that the whole fits in
// the longest name a folder holds, at a character boundary.
std::string modele_temporaire(const std::string& cible) {
    auto barre = cible.find_last_of('/');
    auto debut = barre == std::string::npos ? 0 : barre + 1;
    std::string nom = cible.substr(debut);
    constexpr std::size_t ajout = 8;  // the dot in front, the dot and six letters behind
    if (nom.size() + ajout > NAME_MAX) {
        std::size_t n = NAME_MAX - ajout;
        while (n > 0 && (static_cast<unsigned char>(nom[n]) & 0xC0) == 0x80) --n;
        nom.resize(n);
    }
    return cible.substr(0, debut) + "." + nom + ".XXXXXX";
}

// The temporary file's name, for the signal handler, and where its creation
// stands: none, being created (the handler waits for the open to return),
// created and not yet renamed or removed, or the process ending (no more is
// created: the handler has run and the signal is on its way).
char nom_temporaire[PATH_MAX + 1];
enum : int { aucun_temporaire, temporaire_en_creation, temporaire_cree, fin_du_processus };
std::atomic<int> etat_temporaire{aucun_temporaire};
static_assert(std::atomic<int>::is_always_lock_free);

// Every asynchronous signal whose default action ends the process (the faults
// of the thread itself, such as SIGSEGV, are left alone).
const std::vector<int>& signaux_de_fin() {
    static const std::vector<int> liste = [] {
        std::vector<int> l = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,  SIGPIPE,
                              SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) l.push_back(sig);
        return l;
    }();
    return liste;
}

extern "C" void nettoyer_et_relancer(int sig) {
    int err = errno;
    int etat = etat_temporaire.load();
    while (etat == temporaire_en_creation || !etat_temporaire.compare_exchange_weak(etat, fin_du_processus))
        if (etat == temporaire_en_creation) etat = etat_temporaire.load();
    if (etat == temporaire_cree) ::unlink(nom_temporaire);
    struct sigaction defaut {};
    defaut.sa_handler = SIG_DFL;
    ::sigemptyset(&defaut.sa_mask);
    ::sigaction(sig, &defaut, nullptr);
    ::raise(sig);  // delivered when the handler returns: the default end
    errno = err;
}

// Over a save: the signals that end the process wait in this thread until
// the temporary file is gone; another thread that takes one first removes the
// file and ends the process as the signal would have. Handled or ignored
// signals are left as they are.
class GardeSignaux {
public:
    GardeSignaux() {
        sigset_t bloques;
        ::sigemptyset(&bloques);
        for (int sig : signaux_de_fin()) ::sigaddset(&bloques, sig);
        ::pthread_sigmask(SIG_BLOCK, &bloques, &masque_);
        for (int sig : signaux_de_fin()) {
            struct sigaction avant {};
            ::sigaction(sig, nullptr, &avant);
            if ((avant.sa_flags & SA_SIGINFO) || avant.sa_handler != SIG_DFL) continue;
            struct sigaction nettoyage {};
            nettoyage.sa_handler = nettoyer_et_relancer;
            nettoyage.sa_mask = bloques;
            nettoyage.sa_flags = SA_RESTART;
            if (::sigaction(sig, &nettoyage, nullptr) == 0) ::sigaddset(&installes_, sig);
        }
    }
    ~GardeSignaux() {
        int etat = etat_temporaire.load();
        while (etat != fin_du_processus && !etat_temporaire.compare_exchange_weak(etat, aucun_temporaire)) {
        }
        struct sigaction defaut {};
        defaut.sa_handler = SIG_DFL;
        ::sigemptyset(&defaut.sa_mask);
        for (int sig : signaux_de_fin())
            if (::sigismember(&installes_, sig) == 1) ::sigaction(sig, &defaut, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &masque_, nullptr);  // a waiting signal acts now
    }
    GardeSignaux(const GardeSignaux&) = delete;
    GardeSignaux& operator=(const GardeSignaux&) = delete;

private:
    sigset_t masque_{};
    sigset_t installes_ = vide();

    static sigset_t vide() {
        sigset_t s;
        ::sigemptyset(&s);
        return s;
    }
};

// Creates the temporary file from the model, with `mode` less the umask.
int creer_temporaire(std::string& modele, mode_t mode) {
    static constexpr char lettres[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (modele.size() > PATH_MAX) lever_enregistrement(ENAMETOOLONG);
    for (int essai = 0; essai < 100; ++essai) {
        unsigned char hasard[6];
        if (::getrandom(hasard, sizeof hasard, 0) != static_cast<ssize_t>(sizeof hasard)) lever_enregistrement(errno);
        for (std::size_t k = 0; k < 6; ++k) modele[modele.size() - 6 + k] = lettres[hasard[k] % 62];
        std::memcpy(nom_temporaire, modele.c_str(), modele.size() + 1);
        int attendu = aucun_temporaire;
        if (!etat_temporaire.compare_exchange_strong(attendu, temporaire_en_creation))
            for (;;) ::pause();  // the process is ending on a signal
        int fd = ::open(modele.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        int err = errno;
        etat_temporaire = fd >= 0 ? temporaire_cree : aucun_temporaire;
        if (fd >= 0) return fd;
        if (err != EEXIST) lever_enregistrement(err);
    }
    lever_enregistrement(EEXIST);
}

// Flushes the folder's entry of a rename; a folder that cannot be opened for
// reading (write and search rights only) is left to the system.
void vider_dossier(const std::string& cible) {
    int fd = ::open(dossier_de(cible).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int r = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (r != 0 && err != EINVAL) lever_enregistrement(err);
}

}  // namespace

void ecrire_fichier_atomique(const std::string& chemin, std::span<const std::uint8_t> octets) {
    struct stat st {};
    bool existe = false;
    const std::string cible = cible_finale(chemin, st, existe);
    if (existe) {
        if (S_ISDIR(st.st_mode)) throw Erreur(textes::acces_refuse);
        // Read-only by its mode bits, also for root, who passes access().
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(cible.c_str(), W_OK) != 0)
            throw Erreur(textes::acces_refuse);
        if (!S_ISREG(st.st_mode)) {
            ecrire_dans(cible, octets);
            return;
        }
    }

    std::string modele = modele_temporaire(cible);
    {
        GardeSignaux garde;
        // A new file gets 0666 less the umask from the system itself; a
        // replaced one is private until it has the old one's owner and mode.
        int fd = creer_temporaire(modele, existe ? 0600 : 0666);

        auto echouer = [&](int err) {
            if (fd >= 0) ::close(fd);
            ::unlink(modele.c_str());
            lever_enregistrement(err);
        };

        if (existe) {
            if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
                (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);  // the group alone, if it may
            if (::fchmod(fd, st.st_mode & 0777) != 0) echouer(errno);
        }
        try {
            ecrire_descripteur(fd, octets);
        } catch (int err) {
            echouer(err);
        }
        if (::fsync(fd) != 0 && errno != EINVAL) echouer(errno);
        int r = ::close(fd);
        fd = -1;
        if (r != 0 && errno != EINTR) echouer(errno);
        if (::rename(modele.c_str(), cible.c_str()) != 0) echouer(errno);
    }
    vider_dossier(cible);
}

namespace {

bool fermes_au_depart[3] = {false, false, false};

}  // namespace

void garnir_descripteurs_standard() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        fermes_au_depart[fd] = true;
        const int n = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (n >= 0 && n != fd) {
            ::dup2(n, fd);
            ::close(n);
        }
    }
}

void ecrire_tout(int fd, std::span<const std::uint8_t> octets) {
    if (fd >= 0 && fd <= 2 && fermes_au_depart[fd]) throw Erreur(texte_erreur_enregistrement(EBADF));
    try {
        ecrire_descripteur(fd, octets);
    } catch (int err) {
        lever_enregistrement(err);
    }
}

bool publier(std::span<const std::uint8_t> octets, const char* prefixe) {
    try {
        ecrire_tout(STDOUT_FILENO, octets);
        return true;
    } catch (const Erreur& e) {
        std::fprintf(stderr, "%s%s%s\n", prefixe, textes::sortie_standard, e.texte().c_str());
        return false;
    }
}

bool publier(std::string_view texte, const char* prefixe) {
    return publier(std::span(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()), prefixe);
}

}  // namespace plateforme
