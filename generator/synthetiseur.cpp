#include "synthetiseur.h"

#include "faits/caractere_async.h"

#include <cmath>
#include <numbers>

namespace tavolin {

namespace {

constexpr long double pi = std::numbers::pi_v<long double>;

// One sample by the formula, one rounding per operation in this order.
std::int32_t echantillon(long double f, int k, long double phi) {
    long double a = f * (2 * pi);
    a = a * k;
    a = a / frequence_echantillonnage;
    a = a + phi;
    long double v = sinl(a);
    v = v + 1;
    v = v * 127;
    return static_cast<std::int32_t>(truncl(v));
}

// Both tones advance by whole 240ths of a turn per sample, and every bit
// starts on a multiple of 30 degrees, so each sample's phase is one of 240
// points. Where the formula's exact value lies clear of an integer (all
// points but 0, 90, 180 and 270 degrees, at least 0.0147 away), any accurate
// sine of a phase near the point truncates to the same value: the table
// holds it. At 0, 90 and 180 degrees the last bits of the phase and of the
// sine decide, so those samples keep the formula.
constexpr int points = 240;
constexpr int formule = -1;

struct Table {
    std::array<std::int32_t, points> valeur;
    Table() {
        for (int j = 0; j < points; ++j) {
            long double v = (sinl(2 * pi * j / points) + 1) * 127;
            valeur[j] = fabsl(v - nearbyintl(v)) < 0.01L ? formule : static_cast<std::int32_t>(truncl(v));
        }
        // At 270 degrees the value is 0 however it rounds: a sine is never below -1.
        valeur[points * 3 / 4] = 0;
    }
};

const Table& table() {
    static const Table t;
    return t;
}

void ecrire_bit(Synthetiseur& s, std::int32_t valeur) {
    const std::int32_t freq = valeur ? s.freq_un : s.freq_zero;
    const long double f = freq;
    long double& phi = valeur ? s.phase_un : s.phase_zero;
    if (s.dernier_bit != valeur) phi = valeur ? s.phase_zero : s.phase_un;

    // The table serves a bit whose start lies on a point, within far less
    // than the margin (1e-6 rad moves a sample by 1.3e-4), and whose phase is
    // small enough for its rounding to stay below that too.
    const auto& t = table();
    const int avance = freq / 100;  // points per sample
    bool sur_point = false;
    int j = 0;
    if (!s.formule_seule && freq % 100 == 0 && phi >= 0 && phi < 0x1p40L) {
        const long double pas = 2 * pi / points;
        const auto m = static_cast<std::int64_t>(phi / pas + 0.5L);  // nearest point
        sur_point = fabsl(phi - m * pas) < 1e-6L;
        j = static_cast<int>(m % points);
    }

    for (int k = 0; k < echantillons_par_bit; ++k) {
        const std::int32_t v = sur_point ? t.valeur[j] : formule;
        s.echantillons[s.position_ech + k] = v != formule ? v : echantillon(f, k, phi);
        j += avance;
        if (j >= points) j -= points;
    }
    long double avance_phase = f * (2 * pi);
    avance_phase = avance_phase * echantillons_par_bit;
    avance_phase = avance_phase / frequence_echantillonnage;
    phi = avance_phase + phi;

    s.dernier_bit = valeur;
    s.position_ech += echantillons_par_bit;
}

}  // namespace

void ecrire_un(Synthetiseur& s) { ecrire_bit(s, 1); }
void ecrire_zero(Synthetiseur& s) { ecrire_bit(s, 0); }

void ecrire_octet(Synthetiseur& s, std::uint8_t octet) {
    ecrire_zero(s);  // start bit
    for (int b = 0; b < faits::bits_donnees; ++b) {
        if (faits::bit_donnee(octet, b))
            ecrire_un(s);
        else
            ecrire_zero(s);
    }
    ecrire_un(s);  // stop bit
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
