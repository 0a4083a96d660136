#include "sortie_differee.h"

#include "erreur.h"
#include "fichiers.h"
#include "textes.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace plateforme {

namespace {

void dire(const std::string& ligne) {
    std::size_t fait = 0;
    while (fait < ligne.size()) {
        const ssize_t n = ::write(STDERR_FILENO, ligne.data() + fait, ligne.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        fait += static_cast<std::size_t>(n);
    }
}

}  // namespace

SortieDifferee::SortieDifferee(std::string prefixe, std::size_t octets_max, int fd) : e_(std::make_shared<Etat>()) {
    e_->prefixe = std::move(prefixe);
    e_->octets_max = octets_max;
    e_->fd = fd;
    sigset_t tous, ancien;
    sigfillset(&tous);
    ::pthread_sigmask(SIG_SETMASK, &tous, &ancien);
    std::thread([e = e_] { travailler(e); }).detach();
    ::pthread_sigmask(SIG_SETMASK, &ancien, nullptr);
}

SortieDifferee::~SortieDifferee() {
    {
        std::lock_guard<std::mutex> l(e_->verrou);
        e_->fin = true;
    }
    e_->reveil.notify_all();
}

bool SortieDifferee::ecrire(std::string texte) {
    bool premier = false;
    {
        std::lock_guard<std::mutex> l(e_->verrou);
        if (e_->echec) return false;
        e_->octets += texte.size();
        e_->attente.push_back(std::move(texte));
        while (e_->octets > e_->octets_max && e_->attente.size() > 1) {
            e_->octets -= e_->attente.front().size();
            e_->attente.pop_front();
            premier = premier || e_->abandonnes == e_->abandonnes_annonces;
            ++e_->abandonnes;
        }
    }
    e_->reveil.notify_all();
    if (premier) dire(e_->prefixe + textes::sortie_standard + textes::sortie_en_retard + "\n");
    return true;
}

std::size_t SortieDifferee::abandonnes() const {
    std::lock_guard<std::mutex> l(e_->verrou);
    return e_->abandonnes;
}

void SortieDifferee::travailler(const std::shared_ptr<Etat>& e) {
    std::unique_lock<std::mutex> l(e->verrou);
    for (;;) {
        e->reveil.wait(l, [&] { return e->fin || !e->attente.empty(); });
        if (e->attente.empty()) return;
        std::string texte = std::move(e->attente.front());
        e->attente.pop_front();
        e->octets -= texte.size();
        e->en_ecriture = true;
        l.unlock();
        bool bon = true;
        try {
            ecrire_tout(e->fd, std::span(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()));
        } catch (const Erreur& x) {
            dire(e->prefixe + textes::sortie_standard + x.texte() + "\n");
            bon = false;
        }
        l.lock();
        e->en_ecriture = false;
        if (!bon) {
            e->echec = true;
            e->attente.clear();
            e->octets = 0;
        }
        // Caught up after drops: their count.
        if (e->attente.empty() && e->abandonnes > e->abandonnes_annonces) {
            const std::size_t n = e->abandonnes - e->abandonnes_annonces;
            e->abandonnes_annonces = e->abandonnes;
            l.unlock();
            dire(e->prefixe + textes::sortie_standard + std::to_string(n) + textes::textes_abandonnes + "\n");
            l.lock();
        }
        e->vide.notify_all();
        if (e->echec) return;
    }
}

void SortieDifferee::finir(int delai_ms) {
    std::unique_lock<std::mutex> l(e_->verrou);
    e_->vide.wait_for(l, std::chrono::milliseconds(delai_ms),
                      [&] { return e_->echec || (e_->attente.empty() && !e_->en_ecriture); });
    const std::size_t restants = e_->attente.size() + (e_->en_ecriture ? 1 : 0);
    const std::size_t n = e_->abandonnes - e_->abandonnes_annonces + restants;
    e_->abandonnes_annonces = e_->abandonnes;
    e_->attente.clear();
    e_->octets = 0;
    e_->fin = true;
    l.unlock();
    e_->reveil.notify_all();
    if (n > 0) dire(e_->prefixe + textes::sortie_standard + std::to_string(n) + textes::textes_abandonnes + "\n");
}

}  // namespace plateforme
