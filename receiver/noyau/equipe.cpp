#include "recepteur/noyau/equipe.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace recepteur::inline noyau {

int fils_par_defaut() {
    cpu_set_t s;
    CPU_ZERO(&s);
    if (sched_getaffinity(0, sizeof s, &s) == 0 && CPU_COUNT(&s) > 0) return CPU_COUNT(&s);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

struct Equipe::Etat {
    std::mutex m;
    std::condition_variable travail, fini;
    std::function<void(std::size_t)> tache;
    std::atomic<std::size_t> n{0};
    std::atomic<std::size_t> suivant{0};
    std::size_t faites = 0;  // tasks done in this job
    int actifs = 0;          // threads inside the job
    std::uint64_t job = 0;
    bool arret = false;
    std::exception_ptr erreur;
    std::vector<std::thread> fils;

    // Takes tasks until none is left.
    void travailler() {
        for (;;) {
            const std::size_t i = suivant.fetch_add(1);
            if (i >= n) return;
            try {
                tache(i);
            } catch (...) {
                std::lock_guard l(m);
                if (!erreur) erreur = std::current_exception();
            }
            std::lock_guard l(m);
            if (++faites == n) fini.notify_all();
        }
    }

    void boucle() {
        std::uint64_t vu = 0;
        for (;;) {
            {
                std::unique_lock l(m);
                travail.wait(l, [&] { return arret || job != vu; });
                if (arret) return;
                vu = job;
                // A job already done is left alone: its waiter may have gone on to the next one.
                if (faites >= n) continue;
                ++actifs;
            }
            travailler();
            std::lock_guard l(m);
            if (--actifs == 0) fini.notify_all();
        }
    }
};

Equipe::Equipe(int fils) : fils_(std::max(1, fils)), etat_(std::make_unique<Etat>()) {
    // Threads that cannot be made (no memory left for their stacks) are done without.
    try {
        for (int k = 1; k < fils_; ++k) etat_->fils.emplace_back([e = etat_.get()] { e->boucle(); });
    } catch (const std::system_error&) {
    }
    fils_ = static_cast<int>(etat_->fils.size()) + 1;
}

Equipe::~Equipe() {
    {
        std::lock_guard l(etat_->m);
        etat_->arret = true;
    }
    etat_->travail.notify_all();
    for (auto& f : etat_->fils) f.join();
}

void Equipe::lancer(std::size_t n, std::function<void(std::size_t)> tache) {
    auto& e = *etat_;
    if (fils_ == 1) {
        for (std::size_t i = 0; i < n; ++i) tache(i);
        return;
    }
    {
        std::lock_guard l(e.m);
        e.tache = std::move(tache);
        e.n = n;
        e.faites = 0;
        e.suivant = 0;
        ++e.job;
    }
    e.travail.notify_all();
}

void Equipe::attendre() {
    auto& e = *etat_;
    if (fils_ == 1) return;
    e.travailler();
    std::unique_lock l(e.m);
    e.fini.wait(l, [&] { return e.faites == e.n && e.actifs == 0; });
    if (auto erreur = std::exchange(e.erreur, nullptr)) std::rethrow_exception(erreur);
}

}  // namespace recepteur::inline noyau
