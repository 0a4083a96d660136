// The tools the precise measuring pass shares: a channel's samples brought to baseband around a frequency and
// low-pass filtered by a symmetric filter (so that a tone's edge stays where it was and its phase keeps its
// slope), the phase of such a signal unwrapped, and a straight line fitted to points.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace recepteur::inline mesures {

using Complexe = std::complex<double>;

// x·e^(-j2πf n/fe), filtered by a windowed-sinc low-pass of this cutoff and transition width (Hz), centred:
// output n is the filter's value at sample n.
std::vector<Complexe> bande_de_base_fir(std::span<const float> x, double freq_ech, double f, double coupure,
                                        double transition);
// That filter's reach on each side, samples: an output this near an edge of the signal mixes both sides.
int demi_longueur_fir(double freq_ech, double transition);

// The same through three moving averages of `longueur` samples (zeros at every multiple of fe/longueur),
// centred; cheap whatever the cutoff.
std::vector<Complexe> bande_de_base_moyennes(std::span<const float> x, double freq_ech, double f,
                                             std::size_t longueur);

// arg z[k], unwrapped from one sample to the next, over [debut, fin).
std::vector<double> phase_deroulee(std::span<const Complexe> z, std::size_t debut, std::size_t fin);

// Least squares y = a + b·x.
struct Droite {
    double a = 0, b = 0;
    bool valide = false;
};
Droite ajuster_droite(std::span<const double> x, std::span<const double> y);

// 20·log10(2·rms) of a baseband signal: the level of the tone it holds, as dBFS of a sine's peak.
double niveau_dbfs(double moyenne_carres);

}  // namespace recepteur::inline mesures
