#include "outils_analyse.h"

#include <algorithm>
#include <cmath>

namespace essais {

Octets entete(std::int32_t freqech) {
    Octets h(58, 0);
    const char* riff = "RIFF\0\0\0\0WAVEfmt \x12\0\0\0\x01\0\x01\0";
    std::copy(riff, riff + 24, h.begin());
    for (int k = 0; k < 4; ++k) h[24 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(freqech) >> (8 * k));
    return h;
}

Octets wav_fsk(const Octets& message, std::int32_t freqech, int paires_preambule, int bits_marque) {
    std::vector<int> bits;
    for (int k = 0; k < paires_preambule; ++k) bits.insert(bits.end(), {0, 1});
    bits.insert(bits.end(), static_cast<std::size_t>(bits_marque), 1);
    for (auto octet : message) {
        bits.push_back(0);
        for (int b = 0; b < 8; ++b) bits.push_back((octet >> b) & 1);
        bits.push_back(1);
    }
    Octets f = entete(freqech);
    double phase = 0;
    for (int bit : bits) {
        const double pas = 2 * M_PI * (bit ? 1300.0 : 2100.0) / 24000.0;
        for (int k = 0; k < 20; ++k) {
            f.push_back(static_cast<std::uint8_t>(std::lround(127 + 127 * std::sin(phase))));
            phase += pas;
        }
    }
    f.insert(f.end(), 20, 0);
    return f;
}

Octets wav_niveaux(std::int32_t freqech, const std::vector<int>& runs, int fin_bas) {
    Octets f = entete(freqech);
    f.insert(f.end(), 101, 40);
    bool haut = true;
    for (int n : runs) {
        f.insert(f.end(), static_cast<std::size_t>(n), haut ? 220 : 40);
        haut = !haut;
    }
    f.insert(f.end(), static_cast<std::size_t>(fin_bas), 40);
    return f;
}

Etat::Etat(const Octets& fichier) { ostrevy::charger_echantillons(a, fichier); }

std::string resume(const ostrevy::ResultatAnalyse& r) {
    std::string t = r.erreur ? "erreur " + *r.erreur : "message";
    if (!r.erreur)
        for (int k = 1; k <= 25; ++k) t.append(" ").append(std::to_string(r.message_clip[static_cast<std::size_t>(k)]));
    return t;
}

}  // namespace essais
