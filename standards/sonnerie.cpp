#include "sonnerie.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace normes {

CadenceSonnerie cadence_bt() { return {25, {400, 200, 400, 2000}}; }
CadenceSonnerie cadence_bellcore() { return {20, {2000, 4000}}; }
CadenceSonnerie cadence_etsi() { return {25, {1500, 3500}}; }

void ajouter_sonnerie(double freq_ech, const CadenceSonnerie& c, double amplitude, bool sans_derniere_pause,
                      std::vector<float>& sortie) {
    const double w = 2 * std::numbers::pi * c.frequence / freq_ech;
    for (std::size_t i = 0; i < c.cadence.size(); ++i) {
        const bool sonne = i % 2 == 0;
        if (!sonne && sans_derniere_pause && i + 1 == c.cadence.size()) break;
        std::size_t n = static_cast<std::size_t>(std::llround(c.cadence[i] * freq_ech / 1000));
        if (!sonne) {
            sortie.resize(sortie.size() + n, 0.0f);
            continue;
        }
        // Whole periods only.
        const double periode = freq_ech / c.frequence;
        n = static_cast<std::size_t>(
            std::llround(std::max(1.0, std::round(static_cast<double>(n) / periode)) * periode));
        for (std::size_t k = 0; k < n; ++k)
            sortie.push_back(static_cast<float>(amplitude * std::sin(w * static_cast<double>(k))));
    }
}

void ajouter_inversion(double freq_ech, double amplitude, std::span<float> apres) {
    const double tau = constante_inversion_ms * freq_ech / 1000;
    const std::size_t n = std::min(apres.size(), static_cast<std::size_t>(10 * tau));
    for (std::size_t k = 0; k < n; ++k)
        apres[k] =
            std::clamp(static_cast<float>(apres[k] + amplitude * std::exp(-static_cast<double>(k) / tau)), -1.0f, 1.0f);
}

}  // namespace normes
