#include "recepteur/fsk/fsk_entree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace recepteur::inline fsk {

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
    // Padded before the taps to a multiple of eight.
    e.h.assign((nb + 7) / 8 * 8, 0.0f);
    const std::size_t debut = e.h.size() - nb;
    for (std::size_t k = 0; k < nb; ++k) {
        e.h[debut + k] = float(h[k] / somme);
        carres += (h[k] / somme) * (h[k] / somme);
    }
    e.bande_bruit = carres * freq_ech / 2;
}

// nb working samples into d: each the window of L inputs ending at x[fin + q pas] through the taps (after their
// leading zeros, so that the newest input meets the last tap; symmetric, so no reversal), eight lanes at a time.
[[gnu::target_clones("avx2", "default")]] void filtrer(float* d, std::size_t nb, const float* x, std::size_t fin,
                                                       std::size_t pas, const float* h, std::size_t L) {
    typedef float v8 __attribute__((vector_size(32)));
    for (std::size_t q = 0; q < nb; ++q) {
        const float* w = x + fin + q * pas + 1 - L;
        // Four sums side by side, so that each addition need not wait for the last.
        v8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        auto ajouter = [&](v8& acc, std::size_t k) {
            v8 x0, h0;
            std::memcpy(&x0, w + k, sizeof x0);
            std::memcpy(&h0, h + k, sizeof h0);
            acc += x0 * h0;
        };
        std::size_t k = 0;
        for (; k + 32 <= L; k += 32) {
            ajouter(a0, k);
            ajouter(a1, k + 8);
            ajouter(a2, k + 16);
            ajouter(a3, k + 24);
        }
        if (k + 8 <= L) ajouter(a0, k);
        if (k + 16 <= L) ajouter(a1, k + 8);
        if (k + 24 <= L) ajouter(a2, k + 16);
        const v8 t = (a0 + a1) + (a2 + a3);
        d[q] = ((t[0] + t[4]) + (t[1] + t[5])) + ((t[2] + t[6]) + (t[3] + t[7]));
    }
}

// Inputs taken into the linear history at a time.
constexpr std::size_t morceau_filtre = 4096;

// Working samples from the history, while there are inputs for them and room in the block.
void produire(EntreeFsk& e) {
    if (e.prochain >= e.lineaire.size()) return;
    const auto pas = std::size_t(e.decim);
    const std::size_t nb = std::min((e.lineaire.size() - 1 - e.prochain) / pas + 1, e.bloc - e.nb_tampon);
    // The block is contiguous in the ring.
    float* d = e.brut.data() + (std::size_t(e.n + std::int64_t(e.nb_tampon)) & e.masque);
    filtrer(d, nb, e.lineaire.data(), e.prochain, pas, e.h.data(), e.h.size());
    e.nb_tampon += nb;
    e.prochain += nb * pas;
}

std::size_t remplir_filtre(EntreeFsk& e, const float* x, std::size_t n) {
    const std::size_t L = e.h.size();
    produire(e);
    if (e.nb_tampon == e.bloc || n == 0) return 0;
    if (e.lineaire.empty()) {
        // Before the recording, its first value: a DC offset is no step for the low-pass. The first working
        // sample is centred on the first input.
        e.lineaire.assign(L - 1, std::fabs(x[0]) <= 1e30f ? x[0] : 0.0f);
        e.prochain = L - 1 + e.nb_h / 2;
    } else if (e.prochain + 1 >= L) {
        // Only the inputs that later windows still need are kept.
        const std::size_t garde = e.prochain + 1 - L;
        e.lineaire.erase(e.lineaire.begin(), e.lineaire.begin() + std::ptrdiff_t(std::min(garde, e.lineaire.size())));
        e.prochain -= garde;
    }
    const std::size_t k = std::min(n, morceau_filtre), debut = e.lineaire.size();
    e.lineaire.resize(debut + k);
    copier_nettoye(e.lineaire.data() + debut, x, k);
    produire(e);
    return k;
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

void completer_de_silence(EntreeFsk& e, std::int64_t nb) {
    e.n += std::int64_t(e.nb_tampon);
    e.nb_tampon = 0;
    for (std::int64_t i = 0; i < nb; ++i) e.brut[std::size_t(e.n + i) & e.masque] = 0.0f;
    e.n += nb;
}

}  // namespace recepteur::inline fsk
