#include "fsk_entree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

}  // namespace

int facteur_decimation(double freq_ech) { return int(std::ceil(freq_ech / 48000.0 - 1e-9)); }

void preparer_entree(EntreeFsk& e, int decim, std::size_t bloc, std::size_t taille) {
    e.decim = decim;
    e.bloc = bloc;
    e.brut.assign(taille, 0.0f);
    e.masque = taille - 1;
}

std::size_t remplir(EntreeFsk& e, const float* x, std::size_t n) {
    if (e.decim == 1) {
        std::size_t k = std::min(n, e.bloc - e.nb_tampon);
        copier_nettoye(e.brut.data() + (std::size_t(e.n + std::int64_t(e.nb_tampon)) & e.masque), x, k);
        e.nb_tampon += k;
        return k;
    }
    std::size_t i = 0;
    while (i < n && e.nb_tampon < e.bloc) {
        float v = x[i++];
        e.acc_dec += std::fabs(v) <= 1e30f ? v : 0.0f;
        if (++e.n_dec == e.decim) {
            e.brut[std::size_t(e.n + std::int64_t(e.nb_tampon++)) & e.masque] = e.acc_dec / float(e.decim);
            e.acc_dec = 0;
            e.n_dec = 0;
        }
    }
    return i;
}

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
