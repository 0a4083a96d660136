#include "spectrogramme.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace fenetre_recepteur {

namespace {

// FFTW's planner is not thread-safe.
std::mutex plans;

struct Plan {
    float* entree = nullptr;
    fftwf_complex* sortie = nullptr;
    fftwf_plan plan = nullptr;
    explicit Plan(int n) {
        std::lock_guard verrou(plans);
        entree = fftwf_alloc_real(static_cast<std::size_t>(n));
        sortie = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        plan = fftwf_plan_dft_r2c_1d(n, entree, sortie, FFTW_ESTIMATE);
    }
    ~Plan() {
        std::lock_guard verrou(plans);
        fftwf_destroy_plan(plan);
        fftwf_free(entree);
        fftwf_free(sortie);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

// The columns of `s` (its size, hop and count set) from `x`.
void remplir(Spectrogramme& s, const std::vector<float>& x) {
    const std::size_t n = static_cast<std::size_t>(s.taille_fft);
    std::vector<float> fenetre(n);
    double somme = 0;
    for (std::size_t k = 0; k < n; ++k) {
        fenetre[k] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(k) / double(n)));
        somme += fenetre[k];
    }
    // A full-scale sine gives a bin of amplitude somme / 2.
    const double reference = somme / 2;
    Plan p(s.taille_fft);
    s.db.resize(static_cast<std::size_t>(s.colonnes) * static_cast<std::size_t>(s.lignes));
    for (int c = 0; c < s.colonnes; ++c) {
        const float* debut = x.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(s.pas);
        for (std::size_t k = 0; k < n; ++k) p.entree[k] = debut[k] * fenetre[k];
        fftwf_execute(p.plan);
        for (int l = 0; l < s.lignes; ++l) {
            const double re = p.sortie[l][0], im = p.sortie[l][1];
            const double a = std::sqrt(re * re + im * im) / reference;
            s.db[static_cast<std::size_t>(c) * static_cast<std::size_t>(s.lignes) + static_cast<std::size_t>(l)] =
                static_cast<float>(20 * std::log10(std::max(a, 1e-7)));
        }
    }
}

Spectrogramme vide(int freq_ech, int taille_fft) {
    Spectrogramme s;
    s.taille_fft = taille_fft;
    s.lignes = taille_fft / 2 + 1;
    s.hz_par_ligne = double(freq_ech) / taille_fft;
    return s;
}

}  // namespace

Spectrogramme calculer_spectrogramme(const std::vector<float>& x, int freq_ech, int taille_fft,
                                     std::size_t colonnes_max) {
    Spectrogramme s = vide(freq_ech, taille_fft);
    const std::size_t n = static_cast<std::size_t>(taille_fft);
    if (x.size() < n || colonnes_max == 0) return s;
    const std::size_t etendue = x.size() - n;
    s.pas = static_cast<int>(etendue / colonnes_max + 1);
    s.colonnes = static_cast<int>(etendue / static_cast<std::size_t>(s.pas) + 1);
    remplir(s, x);
    return s;
}

Spectrogramme spectre_des_fenetres(const std::vector<float>& fenetres, int freq_ech, int taille_fft) {
    Spectrogramme s = vide(freq_ech, taille_fft);
    s.pas = taille_fft;
    s.colonnes = static_cast<int>(fenetres.size() / static_cast<std::size_t>(taille_fft));
    remplir(s, fenetres);
    return s;
}

}  // namespace fenetre_recepteur
