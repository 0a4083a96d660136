// The sensitivity benches' reading of a curve: where a decoding share first stays at or above a level.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// The SNR where the share first reaches `niveau` and stays there, interpolated between steps; nan when never.
inline double point(const std::vector<double>& rsb, const std::vector<double>& part, double niveau) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] < niveau) continue;
        // The last crossing from below: from here on the curve stays above.
        bool reste = true;
        for (std::size_t j = i; j < part.size(); ++j) reste = reste && part[j] >= niveau;
        if (!reste) continue;
        if (i == 0) return rsb[0];
        return rsb[i - 1] + (niveau - part[i - 1]) / (part[i] - part[i - 1]) * (rsb[i] - rsb[i - 1]);
    }
    return NAN;
}
