#include "fsk_entree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace recepteur::fsk {

namespace {

// Copies n samples, NaN and infinities made silence; four at a time.
[[gnu::target_clones("avx2", "default")]] void copier_nettoye(float* d, const float* x, std::size_t n) {
    typedef float v4 __attribute__((vector_size(16)));
    typedef std::int32_t v4i __attribute__((vector_size(16)));
    const v4i sans_signe = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    const v4 limite = {1e30f, 1e30f, 1e30f, 1e30f};
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        v4 v;
        std::memcpy(&v, x + j, sizeof v);
        v4 a = (v4)((v4i)v & sans_signe);
        v4i garde = a <= limite;
        v = (v4)((v4i)v & garde);
        std::memcpy(d + j, &v, sizeof v);
    }
    for (; j < n; ++j) d[j] = std::fabs(x[j]) <= 1e30f ? x[j] : 0.0f;
}

// Low-pass: -6 dB at 4000 Hz, 2000 Hz from passband to stopband, about 60 dB down (Kaiser's formulas).
constexpr double coupure_hz = 4000, transition_hz = 2000, attenuation_db = 60;

void preparer_filtre(EntreeFsk& e, double freq_ech) {
    const double beta = 0.1102 * (attenuation_db - 8.7);
    auto nb = std::size_t(std::ceil((attenuation_db - 8) / (2.285 * 2 * M_PI * transition_hz / freq_ech))) + 1;
    nb |= 1;
    const double milieu = double(nb / 2), fc = coupure_hz / freq_ech;
    std::vector<double> h(nb);
    double somme = 0;
    for (std::size_t k = 0; k < nb; ++k) {
        const double t = double(k) - milieu;
        const double r = t / milieu;
        const double sinc = t == 0 ? 2 * fc : std::sin(2 * M_PI * fc * t) / (M_PI * t);
        h[k] = sinc * std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - r * r))) / std::cyl_bessel_i(0.0, beta);
        somme += h[k];
    }
    double carres = 0;
    e.nb_h = nb;
    // Padded before the taps, so that the newest input meets the last tap.
    e.h.assign((nb + 3) / 4 * 4, 0.0f);
    const std::size_t debut = e.h.size() - nb;
    for (std::size_t k = 0; k < nb; ++k) {
        e.h[debut + k] = float(h[k] / somme);
        carres += (h[k] / somme) * (h[k] / somme);
    }
    e.bande_bruit = carres * freq_ech / 2;
    e.histoire.assign(2 * e.h.size(), 0.0f);
    // The first working sample is centred on the first input.
    e.avant_sortie = int(nb / 2) + 1;
}

// One working sample: the window of the last inputs through the taps, four lanes at a time.
[[gnu::target_clones("avx2", "default")]] float filtrer(const float* x, const float* h, std::size_t nb) {
    typedef float v4 __attribute__((vector_size(16)));
    v4 a = {}, b = {};
    std::size_t k = 0;
    for (; k + 8 <= nb; k += 8) {
        v4 x0, x1, h0, h1;
        std::memcpy(&x0, x + k, sizeof x0);
        std::memcpy(&x1, x + k + 4, sizeof x1);
        std::memcpy(&h0, h + k, sizeof h0);
        std::memcpy(&h1, h + k + 4, sizeof h1);
        a += x0 * h0;
        b += x1 * h1;
    }
    for (; k < nb; k += 4) {
        v4 x0, h0;
        std::memcpy(&x0, x + k, sizeof x0);
        std::memcpy(&h0, h + k, sizeof h0);
        a += x0 * h0;
    }
    a += b;
    return a[0] + a[1] + a[2] + a[3];
}

std::size_t remplir_filtre(EntreeFsk& e, const float* x, std::size_t n) {
    const std::size_t L = e.h.size();
    std::size_t i = 0;
    while (i < n && e.nb_tampon < e.bloc) {
        const float v = x[i++];
        const float propre = std::fabs(v) <= 1e30f ? v : 0.0f;
        // Before the recording, its first value: a DC offset is no step for the low-pass.
        if (!e.amorce) {
            std::fill(e.histoire.begin(), e.histoire.end(), propre);
            e.amorce = true;
        }
        // Oldest first from pos + 1: the taps are symmetric, so the window needs no reversal.
        e.pos = e.pos + 1 == L ? 0 : e.pos + 1;
        e.histoire[e.pos] = propre;
        e.histoire[e.pos + L] = propre;
        if (--e.avant_sortie > 0) continue;
        e.avant_sortie = e.decim;
        e.brut[std::size_t(e.n + std::int64_t(e.nb_tampon++)) & e.masque] = filtrer(e.histoire.data() + e.pos + 1, e.h.data(), L);
    }
    return i;
}

}  // namespace

int facteur_decimation(double freq_ech) { return freq_ech < 16000 ? 1 : int(std::floor(freq_ech / 8000.0 + 1e-9)); }

void preparer_entree(EntreeFsk& e, double freq_ech, int decim, std::size_t bloc, std::size_t taille) {
    e.decim = decim;
    e.bloc = bloc;
    e.brut.assign(taille, 0.0f);
    e.masque = taille - 1;
    e.bande_bruit = freq_ech / decim / 2;
    if (freq_ech > 8000) preparer_filtre(e, freq_ech);
}

std::size_t remplir(EntreeFsk& e, const float* x, std::size_t n) {
    if (!e.h.empty()) return remplir_filtre(e, x, n);
    std::size_t k = std::min(n, e.bloc - e.nb_tampon);
    copier_nettoye(e.brut.data() + (std::size_t(e.n + std::int64_t(e.nb_tampon)) & e.masque), x, k);
    e.nb_tampon += k;
    return k;
}

std::size_t retard_filtre(const EntreeFsk& e) { return e.nb_h / 2; }

bool bloc_plein(const EntreeFsk& e) { return e.nb_tampon == e.bloc; }

const float* fermer_bloc(EntreeFsk& e) {
    e.n += std::int64_t(e.bloc);
    e.nb_tampon = 0;
    return e.brut.data() + (std::size_t(e.n - std::int64_t(e.bloc)) & e.masque);
}

void completer_de_silence(EntreeFsk& e, std::int64_t nb) {
    e.n += std::int64_t(e.nb_tampon);
    e.nb_tampon = 0;
    for (std::int64_t i = 0; i < nb; ++i) e.brut[std::size_t(e.n + i) & e.masque] = 0.0f;
    e.n += nb;
}

}  // namespace recepteur::fsk
