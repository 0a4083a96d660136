// Synchronous playback of a complete WAV image held in memory, over SDL2 (loaded on the first call).
// The header is parsed by SDL; exactly the samples that the data chunk
// declares are played on the default output device, and the call returns
// once they have been heard. Nothing is reported: with no device, no server
// or a failing driver the call returns at once and shows nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plateforme {

void jouer_wav(const std::uint8_t* image);
// The same, but cut short once `arret` is true: what is still queued is
// dropped and the call returns within a buffer or two.
void jouer_wav(const std::uint8_t* image, const std::atomic<bool>& arret);

// Whether SDL2, loaded on the first sound asked for, is there; if not, false and the French reason. A
// program that plays or records says so before it starts, where playback alone would stay silent.
bool son_disponible(std::string& raison);

// The names of the output devices that SDL offers (empty when none).
std::vector<std::string> sorties_son();

// One output device kept open for sending bursts at exact intervals: each
// image is queued without waiting, followed by silence up to a whole period
// counted in samples, so that the device's own clock spaces the bursts and
// nothing drifts. The silence is queued a little at a time (entretenir), so
// that what is held stays under a second of sound whatever the period.
class EmissionSon {
public:
    // peripherique: a name from sorties_son(), or empty for the default output.
    explicit EmissionSon(std::string peripherique = {});
    ~EmissionSon();
    EmissionSon(const EmissionSon&) = delete;
    EmissionSon& operator=(const EmissionSon&) = delete;

    // Queues the samples of the WAV image; the period's silence, until
    // `periode_s` seconds from the burst's start (none for 0), follows through
    // entretenir. The device is (re)opened in the image's format. False when
    // nothing can be played.
    bool envoyer(const std::uint8_t* image, double periode_s = 0);
    // Queues the period's silence while less than half a second is queued.
    void entretenir();
    // Whether the period's silence is all queued: the next burst may follow.
    bool periode_complete() const;
    // Seconds of sound still queued.
    double en_attente_s() const;
    // Drops what is queued and closes the device.
    void arreter();

private:
    struct Etat;
    std::unique_ptr<Etat> e_;
};

}  // namespace plateforme
