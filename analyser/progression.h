// The progress position of an analysis. Every step stores the cursor here;
// the observer (the window's bar) hears of it only when the position leaves
// the band of positions that draw like the last one it was told, so the
// per-sample cost is a store and two compares. With no observer the band is
// everything and nothing is called.
#pragma once

#include <cstdint>
#include <limits>

namespace ostrevy {

struct Progression;

class ObservateurProgression {
public:
    virtual ~ObservateurProgression() = default;
    virtual void maximum_change(Progression& p) = 0;
    // Called when the position left [bande_min, bande_max]; sets the new band.
    virtual void position_changee(Progression& p) = 0;
};

struct Progression {
    std::int32_t position = 0;
    std::int32_t maximum = 100;
    std::int32_t bande_min = std::numeric_limits<std::int32_t>::min();
    std::int32_t bande_max = std::numeric_limits<std::int32_t>::max();
    ObservateurProgression* observateur = nullptr;

    void fixer_maximum(std::int32_t m) {
        maximum = m;
        if (observateur) observateur->maximum_change(*this);
    }
    void fixer_position(std::int32_t p) {
        position = p;
        if (p < bande_min || p > bande_max) [[unlikely]]
            observateur->position_changee(*this);
    }
    // fixer_position(p) for p = debut, debut + 1, ..., fin - 1 in turn. The
    // stores that the band hides are left out: only the last one shows.
    void avancer(std::int32_t debut, std::int32_t fin) {
        for (std::int32_t p = debut; p < fin;) {
            if (p >= bande_min && p <= bande_max) {
                const std::int32_t dernier = fin - 1 < bande_max ? fin - 1 : bande_max;
                position = dernier;
                p = dernier + 1;
            } else {
                fixer_position(p);
                ++p;
            }
        }
    }
};

}  // namespace ostrevy
