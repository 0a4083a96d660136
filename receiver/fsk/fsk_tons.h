// The tones of the two FSK standards the receiver searches at once (V.23 and Bell 202, 1200 bit/s), and a tone's
// phasor tabled over its exact period at the working rate, so that the gate and the running sums read a table
// instead of calling sin and cos at every sample.
#pragma once

#include "recepteur/salve/salve.h"

#include "faits/tons_fsk.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace recepteur::inline fsk {

using cplx = std::complex<double>;
constexpr double deux_pi = 6.283185307179586476925286766559;
constexpr double debit = faits::v23.debit;
static_assert(faits::v23.debit == faits::bell202.debit);

struct Tons {
    Modulation norme;
    double marque, espace;
};
constexpr Tons tons[2] = {{Modulation::v23, faits::v23.marque, faits::v23.espace},
                          {Modulation::bell202, faits::bell202.marque, faits::bell202.espace}};

// e^{-j 2π f i / fs} over one period, extended so that a block of `marge` samples never wraps.
struct Table {
    std::vector<float> c, s;
    std::size_t periode = 1;
};

Table faire_table(double f, long fs, std::size_t marge);

// |z| without hypot's care for overflow.
inline double module(cplx z) { return std::sqrt(std::norm(z)); }

}  // namespace recepteur::inline fsk
