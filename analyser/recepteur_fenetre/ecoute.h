// Listening to a span of a recording from the window: the samples of one channel become a 16-bit WAV image
// (standards/ecriture_formats.h, through libsndfile) that platform/son.h plays in a thread of its own, so
// that the window goes on while it is heard. One span at a time: a request while one plays is refused; the
// window's closing cuts the span short.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace fenetre_recepteur {

struct Ecoute {
    std::thread fil;
    std::atomic<bool> en_cours{false};
    std::atomic<bool> arret{false};  // set to cut the span short
    std::vector<std::uint8_t> image;

    Ecoute() = default;
    Ecoute(const Ecoute&) = delete;
    Ecoute& operator=(const Ecoute&) = delete;
    ~Ecoute();
};

// False when a span is still playing or there is nothing to play.
bool jouer(Ecoute& e, const std::vector<float>& voie, int freq_ech);

// Waits for the span being played.
void attendre_fin(Ecoute& e);

// Cuts the span being played short and waits for its thread.
void arreter(Ecoute& e);

}  // namespace fenetre_recepteur
