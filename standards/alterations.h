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
    std::optional<double> rsb_db{};   // noise: signal-to-noise ratio in dB
    std::uint64_t graine = 1;       // noise seed
    double puissance_signal = 0;    // mean power of the signal's tones, for the ratio
    double gain_db = 0;
    double continu = 0;             // DC offset, fraction of full scale
};

// Fast reproducible normal deviates: xoshiro256+ and Marsaglia's polar method.
struct BruitBlanc {
    std::uint64_t s[4];
    double reserve = 0;
    bool a_reserve = false;
    explicit BruitBlanc(std::uint64_t graine);
    double uniforme();  // in [-1, 1)
    double normal();    // mean 0, variance 1
};

void appliquer_alterations(const Alterations& a, std::span<float> signal);

}  // namespace normes
