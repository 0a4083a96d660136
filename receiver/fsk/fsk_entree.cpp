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

// Working samples w0 .. w0 + nb - 1 into the working ring: each the window of L inputs ending at the newest
// input of its sample through the taps (after their leading zeros, so that the newest input meets the last tap;
// symmetric, so no reversal), eight lanes at a time.
[[gnu::target_clones("avx2", "default")]] void filtrer(EntreeFsk& e, std::int64_t w0, std::size_t nb) {
    typedef float v8 __attribute__((vector_size(32)));
    const std::size_t L = e.h.size();
    const float* h = e.h.data();
    for (std::size_t q = 0; q < nb; ++q) {
        const std::int64_t w = w0 + std::int64_t(q);
        const float* x = e.entrees.data() + (std::size_t(entree_recente(e, w) + 1 - std::int64_t(L)) & e.masque_entrees);
        // Four sums side by side, so that each addition need not wait for the last.
        v8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        auto ajouter = [&](v8& acc, std::size_t k) {
            v8 x0, h0;
            std::memcpy(&x0, x + k, sizeof x0);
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
        e.brut[std::size_t(w) & e.masque] = ((t[0] + t[4]) + (t[1] + t[5])) + ((t[2] + t[6]) + (t[3] + t[7]));
    }
}

// Inputs at the next positions, NaN and infinities made silence, copied again after the end where the ring
// starts.
void ecrire_entrees(EntreeFsk& e, const float* x, std::size_t n) {
    const std::size_t taille = e.masque_entrees + 1, L = e.h.size();
    while (n > 0) {
        const std::size_t i = std::size_t(e.ecrites) & e.masque_entrees;
        const std::size_t k = std::min(n, taille - i);
        copier_nettoye(e.entrees.data() + i, x, k);
        if (i < L) std::copy_n(e.entrees.data() + i, std::min(k, L - i), e.entrees.data() + taille + i);
        e.ecrites += std::int64_t(k);
        x += k;
        n -= k;
    }
}

// Inputs taken at a time, whether or not the block being filled needs them all: a block is counted full when
// the inputs it needs have been taken, so that its moment follows these takes.
constexpr std::size_t morceau_filtre = 4096;

// The samples of the block being filled whose inputs have been taken.
void compter(EntreeFsk& e) {
    const std::int64_t premiere = entree_recente(e, e.n);
    e.nb_tampon = e.ecrites > premiere ? std::min(e.bloc, std::size_t((e.ecrites - 1 - premiere) / e.decim + 1)) : 0;
}

// Inputs taken when the block being filled lacks some, morceau_filtre at most; the samples wait to be asked for.
std::size_t remplir_filtre(EntreeFsk& e, const float* x, std::size_t n) {
    compter(e);
    if (e.nb_tampon == e.bloc || n == 0) return 0;
    if (e.ecrites == 0) {
        // Before the recording, its first value. The first working sample is centred on the first input.
        const float premier = std::fabs(x[0]) <= 1e30f ? x[0] : 0.0f;
        const std::vector<float> avant(e.h.size() - 1, premier);
        ecrire_entrees(e, avant.data(), avant.size());
    }
    const std::size_t k = std::min(n, morceau_filtre);
    ecrire_entrees(e, x, k);
    compter(e);
    return k;
}

}  // namespace

int facteur_decimation(double freq_ech) { return freq_ech < 16000 ? 1 : int(std::floor(freq_ech / 8000.0 + 1e-9)); }

void preparer_entree(EntreeFsk& e, double freq_ech, int decim, std::size_t bloc, std::size_t taille) {
    e.decim = decim;
    e.bloc = bloc;
    e.brut.assign(taille);
    e.masque = taille - 1;
    e.bande_bruit = freq_ech / decim / 2;
    if (freq_ech <= 8000) return;
    preparer_filtre(e, freq_ech);
    // The inputs of the whole working ring and of a block more, with the low-pass's length and a take ahead.
    std::size_t entrees = 1;
    while (entrees < (taille + bloc) * std::size_t(decim) + 2 * e.h.size() + morceau_filtre) entrees <<= 1;
    e.entrees.assign(entrees + e.h.size());
    e.masque_entrees = entrees - 1;
}

void assurer(EntreeFsk& e, std::int64_t debut, std::int64_t fin) {
    if (!differe(e)) return;
    debut = std::max(debut, fin - std::int64_t(e.masque + 1));
    if (fin <= debut) return;
    if (debut >= e.faits_debut && debut <= e.faits_fin) {
        if (fin > e.faits_fin) filtrer(e, e.faits_fin, std::size_t(fin - e.faits_fin));
        e.faits_fin = std::max(e.faits_fin, fin);
    } else {
        filtrer(e, debut, std::size_t(fin - debut));
        if (debut < e.faits_debut && fin >= e.faits_debut) {
            e.faits_fin = std::max(e.faits_fin, fin);
        } else {
            e.faits_fin = fin;
        }
        e.faits_debut = debut;
    }
    e.faits_debut = std::max(e.faits_debut, e.faits_fin - std::int64_t(e.masque + 1));
}

std::size_t remplir(EntreeFsk& e, const float* x, std::size_t n) {
    if (!e.h.empty()) return remplir_filtre(e, x, n);
    std::size_t k = std::min(n, e.bloc - e.nb_tampon);
    copier_nettoye(e.brut.data() + (std::size_t(e.n + std::int64_t(e.nb_tampon)) & e.masque), x, k);
    e.nb_tampon += k;
    return k;
}

namespace {

// The means of nb runs of D inputs from x, each by two sums side by side; D_fixe: D known here (0: not).
template <std::size_t D_fixe>
[[gnu::always_inline]] inline void moyennes(const float* x, std::size_t D_var, std::size_t nb, float* d) {
    const std::size_t D = D_fixe ? D_fixe : D_var;
    const float inverse = 1.0f / float(D);
    for (std::size_t q = 0; q < nb; ++q, x += D) {
        float s0 = 0, s1 = 0;
        std::size_t u = 0;
        for (; u + 2 <= D; u += 2) {
            s0 += x[u];
            s1 += x[u + 1];
        }
        if (u < D) s0 += x[u];
        d[q] = (s0 + s1) * inverse;
    }
}

// The common decimations (32000 to 96000 Hz) unrolled. Multiversioned where no other unit calls it.
[[gnu::target_clones("avx2", "default")]] void moyennes_contigues(const float* x, std::size_t D, std::size_t nb,
                                                                  float* d) {
    switch (D) {
    case 4: return moyennes<4>(x, D, nb, d);
    case 5: return moyennes<5>(x, D, nb, d);
    case 6: return moyennes<6>(x, D, nb, d);
    case 12: return moyennes<12>(x, D, nb, d);
    default: return moyennes<0>(x, D, nb, d);
    }
}

}  // namespace

void boites(const EntreeFsk& e, std::int64_t w0, std::size_t nb, float* d) {
    const auto D = std::size_t(e.decim);
    const float inverse = 1.0f / float(D);
    const std::int64_t debut = entree_recente(e, w0) - std::int64_t(e.nb_h / 2) - std::int64_t(D / 2);
    const std::size_t i0 = std::size_t(debut) & e.masque_entrees;
    if (i0 + nb * D <= e.entrees.size()) {
        // Contiguous (the ring's start is copied after its end for a low-pass's length).
        moyennes_contigues(e.entrees.data() + i0, D, nb, d);
        return;
    }
    for (std::size_t q = 0; q < nb; ++q) {
        float s = 0;
        for (std::size_t u = 0; u < D; ++u)
            s += e.entrees[std::size_t(debut + std::int64_t(q * D + u)) & e.masque_entrees];
        d[q] = s * inverse;
    }
}

std::size_t retard_filtre(const EntreeFsk& e) { return e.nb_h / 2; }

void completer_de_silence(EntreeFsk& e, std::int64_t nb) {
    assurer(e, e.n, e.n + std::int64_t(e.nb_tampon));
    e.n += std::int64_t(e.nb_tampon);
    e.nb_tampon = 0;
    for (std::int64_t i = 0; i < nb; ++i) e.brut[std::size_t(e.n + i) & e.masque] = 0.0f;
    e.n += nb;
    e.decalage += nb;
    e.faits_debut = e.faits_fin = e.n;
}

}  // namespace recepteur::inline fsk
