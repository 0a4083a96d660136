#include "dtmf.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace normes {

std::pair<double, double> frequences_dtmf(char chiffre) {
    const auto i = formes_dtmf::touches.find(chiffre);
    if (i == std::string_view::npos) return {0, 0};
    return {formes_dtmf::frequences[i / 4], formes_dtmf::frequences[4 + i % 4]};
}

std::string chiffres_forme(formes_dtmf::Variante v, const std::optional<std::string>& numero,
                           const std::optional<std::string>& renvoi, std::optional<char> absence) {
    using formes_dtmf::Variante;
    const std::string n = numero.value_or("");
    switch (v) {
    case Variante::a_c: {
        std::string s = numero ? "A" + n : "";
        if (renvoi) s += "D" + *renvoi;
        if (absence) s += *absence == 'P' ? "B10" : "B00";
        return s + "C";
    }
    case Variante::a_diese:
        if (numero) return "A" + n + "#";
        return std::string("D") + (absence == 'P' ? '1' : absence == 'I' ? '2' : '3') + "#";
    case Variante::d_c: return "D" + n + "C";
    case Variante::diese: return n + "#";
    }
    return n;
}

void generer_dtmf(const GenerateurDtmf& g, const std::string& chiffres, std::vector<float>& sortie) {
    const std::size_t origine = sortie.size();
    const double periode_ms = g.duree_tonalite_ms + g.duree_pause_ms;
    auto position = [&](double ms) { return static_cast<std::size_t>(std::llround(ms * g.frequence_ech / 1000)); };
    const std::size_t tonalite = position(g.duree_tonalite_ms);
    std::size_t total = position(periode_ms * static_cast<double>(chiffres.size()));
    if (!chiffres.empty())
        total = std::max(total, position(periode_ms * static_cast<double>(chiffres.size() - 1)) + tonalite);
    sortie.resize(origine + total, 0.0f);

    constexpr double tour = 2 * std::numbers::pi;
    for (std::size_t i = 0; i < chiffres.size(); ++i) {
        auto [fb, fh] = frequences_dtmf(chiffres[i]);
        const double wb = tour * fb * g.facteur_freq / g.frequence_ech;
        const double wh = tour * fh * g.facteur_freq / g.frequence_ech;
        const double rb_re = std::cos(wb), rb_im = std::sin(wb), rh_re = std::cos(wh), rh_im = std::sin(wh);
        double b_re = 1, b_im = 0, h_re = 1, h_im = 0;
        float* s = sortie.data() + origine + position(periode_ms * static_cast<double>(i));
        for (std::size_t k = 0; k < tonalite; ++k) {
            s[k] = static_cast<float>(g.amplitude * (b_im + h_im));
            const double b = b_re * rb_re - b_im * rb_im;
            b_im = b_re * rb_im + b_im * rb_re;
            b_re = b;
            const double h = h_re * rh_re - h_im * rh_im;
            h_im = h_re * rh_im + h_im * rh_re;
            h_re = h;
        }
    }
}

}  // namespace normes
