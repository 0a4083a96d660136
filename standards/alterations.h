// Impairments for receiver tests, applied to the finished signal: white
// Gaussian noise at a signal-to-noise ratio (reproducible from its seed), a
// gain and a DC offset, then clipping to full scale as a converter would.
// The tone-frequency and bit-rate offsets act in the modulators themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace normes {

struct Alterations {
    std::optional<double> rsb_db{};  // noise: signal-to-noise ratio in dB
    std::uint64_t graine = 1;        // noise seed
    double puissance_signal = 0;     // mean power of the signal's tones, for the ratio
    double gain_db = 0;
    double continu = 0;  // DC offset, fraction of full scale
};

// Fast reproducible normal deviates: xoshiro256+ and the ziggurat method of
// Marsaglia and Tsang (128 layers; the layer from the low bits, the abscissa
// from the high bits of one 64-bit draw).
struct BruitBlanc {
    std::uint64_t s[4];
    explicit BruitBlanc(std::uint64_t graine);
    std::uint64_t suivant();
    double uniforme();  // in (0, 1)
    double normal();    // mean 0, variance 1
    // Adds sigma times a normal deviate to every sample.
    void ajouter(std::span<float> x, float sigma);

private:
    double hors_couche(std::int32_t hz, int iz);
};

void appliquer_alterations(const Alterations& a, std::span<float> signal);

}  // namespace normes
