#include "synthetiseur.h"

#include <cmath>
#include <numbers>

namespace tavolin {

namespace {

constexpr long double pi = std::numbers::pi_v<long double>;

void ecrire_bit(Synthetiseur& s, std::int32_t valeur) {
    const long double f = valeur ? s.freq_un : s.freq_zero;
    long double& phi = valeur ? s.phase_un : s.phase_zero;
    if (s.dernier_bit != valeur) phi = valeur ? s.phase_zero : s.phase_un;

    for (int k = 0; k < echantillons_par_bit; ++k) {
        long double a = f * (2 * pi);
        a = a * k;
        a = a / frequence_echantillonnage;
        a = a + phi;
        long double v = sinl(a);
        v = v + 1;
        v = v * 127;
        s.echantillons[s.position_ech + k] = static_cast<std::int32_t>(truncl(v));
    }
    long double avance = f * (2 * pi);
    avance = avance * echantillons_par_bit;
    avance = avance / frequence_echantillonnage;
    phi = avance + phi;

    s.dernier_bit = valeur;
    s.position_ech += echantillons_par_bit;
}

}  // namespace

void ecrire_un(Synthetiseur& s) { ecrire_bit(s, 1); }
void ecrire_zero(Synthetiseur& s) { ecrire_bit(s, 0); }

void ecrire_octet(Synthetiseur& s, std::uint8_t octet) {
    ecrire_zero(s);
    for (int b = 0; b < 8; ++b) {
        if ((octet >> b) & 1)
            ecrire_un(s);
        else
            ecrire_zero(s);
    }
    ecrire_un(s);
}

void generer_signal(Synthetiseur& s, const std::vector<std::uint8_t>& message_cli) {
    s.position_ech = debut_signal;
    s.dernier_bit = 0;
    s.echantillons.fill(0);
    for (int k = 0; k < 150; ++k) {
        ecrire_zero(s);
        ecrire_un(s);
    }
    for (int k = 0; k < 180; ++k) ecrire_un(s);
    for (auto octet : message_cli) ecrire_octet(s, octet);
}

}  // namespace tavolin
