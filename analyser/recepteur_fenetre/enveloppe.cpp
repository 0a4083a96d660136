#include "enveloppe.h"

#include <algorithm>

namespace fenetre_recepteur {

namespace {

// Neighbouring buckets merged in pairs; each bucket then spans twice the frames.
void fusionner(Enveloppe& e) {
    const std::size_t c = static_cast<std::size_t>(e.canaux);
    const std::size_t n = nombre_cases(e);
    const std::size_t m = (n + 1) / 2;
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t v = 0; v < c; ++v) {
            const std::size_t a = 2 * k * c + v, b = (2 * k + 1) * c + v;
            const bool seul = 2 * k + 1 >= n;
            e.mini[k * c + v] = seul ? e.mini[a] : std::min(e.mini[a], e.mini[b]);
            e.maxi[k * c + v] = seul ? e.maxi[a] : std::max(e.maxi[a], e.maxi[b]);
        }
    e.mini.resize(m * c);
    e.maxi.resize(m * c);
    e.trames_par_case *= 2;
}

}  // namespace

void commencer(Enveloppe& e, int canaux, std::size_t cases_max) {
    e = Enveloppe{};
    e.canaux = canaux;
    e.cases_max = std::max<std::size_t>(cases_max, 1);
}

std::size_t nombre_cases(const Enveloppe& e) {
    return e.canaux > 0 ? e.mini.size() / static_cast<std::size_t>(e.canaux) : 0;
}

void ajouter(Enveloppe& e, const float* x, std::size_t trames) {
    if (e.canaux <= 0) return;
    const std::size_t c = static_cast<std::size_t>(e.canaux);
    std::size_t fait = 0;
    while (fait < trames) {
        std::size_t k = static_cast<std::size_t>(e.trames / e.trames_par_case);
        if (k >= 2 * e.cases_max) {
            fusionner(e);
            continue;
        }
        const std::int64_t fin_case = static_cast<std::int64_t>(k + 1) * e.trames_par_case;
        const std::size_t m = std::min<std::size_t>(trames - fait, static_cast<std::size_t>(fin_case - e.trames));
        if (k == nombre_cases(e)) {
            e.mini.insert(e.mini.end(), x + fait * c, x + fait * c + c);
            e.maxi.insert(e.maxi.end(), x + fait * c, x + fait * c + c);
        }
        float* mn = e.mini.data() + k * c;
        float* mx = e.maxi.data() + k * c;
        for (std::size_t t = fait; t < fait + m; ++t)
            for (std::size_t v = 0; v < c; ++v) {
                const float s = x[t * c + v];
                mn[v] = std::min(mn[v], s);
                mx[v] = std::max(mx[v], s);
            }
        fait += m;
        e.trames += static_cast<std::int64_t>(m);
    }
}

std::pair<float, float> etendue(const Enveloppe& e, int canal, std::int64_t debut, std::int64_t fin) {
    const std::size_t n = nombre_cases(e);
    if (n == 0 || canal < 0 || canal >= e.canaux || fin <= debut) return {0.f, 0.f};
    const std::size_t c = static_cast<std::size_t>(e.canaux);
    const std::size_t a = static_cast<std::size_t>(std::max<std::int64_t>(debut, 0) / e.trames_par_case);
    const std::size_t b = std::min<std::size_t>(n, static_cast<std::size_t>((fin - 1) / e.trames_par_case) + 1);
    if (a >= b) return {0.f, 0.f};
    float mn = e.mini[a * c + static_cast<std::size_t>(canal)], mx = e.maxi[a * c + static_cast<std::size_t>(canal)];
    for (std::size_t k = a + 1; k < b; ++k) {
        mn = std::min(mn, e.mini[k * c + static_cast<std::size_t>(canal)]);
        mx = std::max(mx, e.maxi[k * c + static_cast<std::size_t>(canal)]);
    }
    return {mn, mx};
}

}  // namespace fenetre_recepteur
