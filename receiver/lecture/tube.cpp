#include "recepteur/lecture/tube.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace recepteur::inline lecture {

namespace {

// Reads that find nothing in a row before the pipe's position reads as its end (see tube_tell).
constexpr long lectures_vaines_max = 4096;

// Set by demander_arret_tubes(); a read that waits looks at it this often.
std::atomic<bool> arret_lectures{false};
static_assert(std::atomic<bool>::is_always_lock_free);
constexpr int attente_max_ms = 100;

// Waits for bytes on fd: false when a stop was asked meanwhile.
bool attendre_octets(int fd) {
    for (;;) {
        if (arret_lectures.load(std::memory_order_relaxed)) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, attente_max_ms);
        if (r > 0 || (r < 0 && errno != EINTR)) return true;  // ready, ended, or an error the read will tell
    }
}

void garder_la_queue(SourceTube& s, const std::uint8_t* p, std::size_t k) {
    s.queue.insert(s.queue.end(), p, p + k);
    if (s.queue.size() > 2 * taille_queue)
        s.queue.erase(s.queue.begin(), s.queue.end() - static_cast<std::ptrdiff_t>(taille_queue));
}

}  // namespace

// Takes bytes from the pipe into `dest` (or drops them when dest is null); returns how many came.
sf_count_t puiser(SourceTube& s, std::uint8_t* dest, sf_count_t n) {
    sf_count_t total = 0;
    std::uint8_t poubelle[65536];
    while (total < n && !s.fin) {
        std::size_t voulu = static_cast<std::size_t>(n - total);
        std::uint8_t* p = dest ? dest + total : poubelle;
        if (!dest) voulu = std::min(voulu, sizeof poubelle);
        ssize_t k;
        if (s.fd < 0) {
            k = static_cast<ssize_t>(std::min<std::size_t>(voulu, s.simule.size() - static_cast<std::size_t>(s.lus)));
            if (k > 0) std::memcpy(p, s.simule.data() + s.lus, static_cast<std::size_t>(k));
        } else {
            k = attendre_octets(s.fd) ? ::read(s.fd, p, voulu) : 0;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            s.fin = true;
            break;
        }
        // Keep what falls inside the prefix, so that the probes may read it again.
        if (static_cast<std::size_t>(s.lus) < s.taille_debut) {
            std::size_t garde = std::min<std::size_t>(static_cast<std::size_t>(k), s.taille_debut - s.lus);
            s.debut.insert(s.debut.end(), p, p + garde);
        }
        if (s.garder_queue) garder_la_queue(s, p, static_cast<std::size_t>(k));
        s.lus += k;
        total += k;
    }
    return total;
}

namespace {

sf_count_t tube_longueur(void*) { return longueur_gonflee; }

// Seeks only move the position; the read that follows fetches what it needs. libsndfile takes any input as
// seekable and, in a WAV file, jumps past the whole data chunk to look for chunks behind it, then comes back:
// a jump beyond the kept prefix is answered as the end of the input and never read, so the samples stay
// ahead of us; within the prefix, the bytes skipped are kept there anyway.
sf_count_t tube_seek(sf_count_t decalage, int origine, void* u) {
    auto& s = *static_cast<SourceTube*>(u);
    sf_count_t cible = origine == SEEK_SET ? s.origine + decalage : origine == SEEK_CUR ? s.position + decalage : -1;
    if (cible < s.origine) return -1;
    s.position = cible;
    return s.position - s.origine;
}

sf_count_t tube_read(void* ptr, sf_count_t n, void* u) {
    auto& s = *static_cast<SourceTube*>(u);
    auto* dest = static_cast<std::uint8_t*>(ptr);
    sf_count_t fait = 0;
    if (s.position < static_cast<sf_count_t>(s.debut.size())) {
        fait = std::min<sf_count_t>(n, static_cast<sf_count_t>(s.debut.size()) - s.position);
        std::memcpy(dest, s.debut.data() + s.position, static_cast<std::size_t>(fait));
        s.position += fait;
    }
    if (fait < n && s.position > s.lus && s.position <= static_cast<sf_count_t>(s.taille_debut))
        puiser(s, nullptr, s.position - s.lus);
    if (fait < n && s.position == s.lus) {
        sf_count_t k = puiser(s, dest + fait, n - fait);
        fait += k;
        s.position += k;
    }
    s.lectures_vaines = fait > 0 ? 0 : s.lectures_vaines + 1;
    if (fait < n && s.fin) ++s.lectures_apres_fin;
    return fait;
}

sf_count_t tube_write(const void*, sf_count_t, void*) { return 0; }

// A parser that walks ahead to the length it was told, reading nothing, is told it got there.
sf_count_t tube_tell(void* u) {
    auto& s = *static_cast<SourceTube*>(u);
    return s.lectures_vaines > lectures_vaines_max ? longueur_gonflee : s.position - s.origine;
}

}  // namespace

void demander_arret_tubes() { arret_lectures.store(true, std::memory_order_relaxed); }

bool arret_tubes_demande() { return arret_lectures.load(std::memory_order_relaxed); }

SF_VIRTUAL_IO* io_tube() {
    static SF_VIRTUAL_IO io{tube_longueur, tube_seek, tube_read, tube_write, tube_tell};
    return &io;
}

// Fills the prefix: up to its size, the end of the input, or, from a descriptor and `presse`, a quarter of a
// second (a live source at the line's pace is not kept waiting for a megabyte).
void remplir_debut(SourceTube& s, bool presse) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (!s.fin && s.debut.size() < s.taille_debut) {
        std::size_t voulu = std::min<std::size_t>(s.taille_debut - s.debut.size(), 65536);
        if (s.fd >= 0) {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
            pollfd p{s.fd, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, reste.count())));
            if (r < 0 && errno == EINTR) {
                if (arret_tubes_demande()) s.fin = true;
                continue;
            }
            if (r == 0 && s.lus > 0 && presse) return;  // the time is up, and something came
            int disponibles = 0;                        // what has come, so that the read does not wait for more
            if (r > 0 && ::ioctl(s.fd, FIONREAD, &disponibles) == 0)
                voulu = std::min(voulu, static_cast<std::size_t>(std::max(disponibles, 1)));
        }
        puiser(s, nullptr, static_cast<sf_count_t>(voulu));
    }
}

}  // namespace recepteur::inline lecture
