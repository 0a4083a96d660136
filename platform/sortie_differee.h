// Standard output written by a thread of its own, for a live input: the caller queues its text and goes on
// (a reader that stopped never holds up the reading, the log or the hooks). What waits is bounded: past the
// bound the oldest texts are dropped, the first drop and then their count said on standard error.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace plateforme {

class SortieDifferee {
public:
    // `prefixe` starts the messages ("ostrevy-cli : "); `fd` is where the text goes.
    SortieDifferee(std::string prefixe, std::size_t octets_max = 1 << 20, int fd = 1);
    ~SortieDifferee();
    SortieDifferee(const SortieDifferee&) = delete;
    SortieDifferee& operator=(const SortieDifferee&) = delete;

    // Queues the text; false once a write has failed (its reason said on standard error, as publier()).
    bool ecrire(std::string texte);
    // Waits up to `delai_ms` for what is queued to be written; then gives the rest up, saying how many texts.
    void finir(int delai_ms);
    std::size_t abandonnes() const;

private:
    // Shared with the thread, which may outlive this object while a write waits on a reader that is gone.
    struct Etat {
        std::string prefixe;
        std::size_t octets_max;
        int fd;
        std::mutex verrou;
        std::condition_variable reveil, vide;
        std::deque<std::string> attente;
        std::size_t octets = 0;
        std::size_t abandonnes = 0, abandonnes_annonces = 0;
        bool en_ecriture = false, echec = false, fin = false;
    };
    static void travailler(const std::shared_ptr<Etat>& e);

    std::shared_ptr<Etat> e_;
};

}  // namespace plateforme
