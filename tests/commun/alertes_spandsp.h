// spandsp's supervisory tone detector (super_tone_rx) set for the dual-tone alert (2130 + 2750 Hz for 60 to
// 130 ms, then anything else for 20 ms): an independent count of alerts, for tests and benchmarks. It takes
// the two strongest of the frequencies it watches, so a second pattern that never matches makes it watch
// four more across the band (with the alert's two alone, any broad sound is "both tones"). Header only, so
// that a benchmark may use it without the test libraries; the user links spandsp.
#pragma once

extern "C" {
#include <spandsp.h>
}

#include <cstddef>
#include <cstdint>

namespace essais {

// Alerts that spandsp finds in 8000 Hz samples.
inline int alertes_spandsp(const std::int16_t* x, std::size_t n) {
    super_tone_rx_descriptor_t* d = super_tone_rx_make_descriptor(nullptr);
    const int ton = super_tone_rx_add_tone(d);
    super_tone_rx_add_element(d, ton, 2130, 2750, 60, 130);
    super_tone_rx_add_element(d, ton, 0, 0, 20, 0);
    const int garde = super_tone_rx_add_tone(d);
    super_tone_rx_add_element(d, garde, 500, 1100, 10000, 0);
    super_tone_rx_add_element(d, garde, 1700, 3300, 10000, 0);
    int compte = 0;
    auto rappel = [](void* u, int code, int, int) {
        if (code >= 0) ++*static_cast<int*>(u);
    };
    super_tone_rx_state_t* s = super_tone_rx_init(nullptr, d, rappel, &compte);
    for (std::size_t k = 0; k < n; k += 160) super_tone_rx(s, x + k, static_cast<int>(n - k < 160 ? n - k : 160));
    super_tone_rx_free(s);
    super_tone_rx_free_descriptor(d);
    return compte;
}

}  // namespace essais
