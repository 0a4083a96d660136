// A slot's character as the FSK tracks score it: the best few bytes of all 256, best first, are those of a plain
// walk over every byte (each byte's sequence of bit correlations turned by the bits before it), for any count
// wanted, with a stop bit or without; a slot of silence scores nothing; among given bytes, the first of the
// largest modulus is kept, as the bytes come.
#include "recepteur/fsk/fsk_caractere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

using namespace recepteur;

namespace {

// Random bits: each a correlation with either tone and a unit turn of either tone, the strong tone the bit's.
Creneau creneau_au_hasard(std::mt19937_64& alea, double bruit) {
    std::normal_distribution<double> n(0, bruit);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    Creneau c;
    for (std::size_t j = 0; j < 10; ++j) {
        const bool un = alea() & 1;
        c.zm[j] = cplx(n(alea), n(alea)) + (un ? std::polar(1.0, phase(alea)) : cplx(0, 0));
        c.zs[j] = cplx(n(alea), n(alea)) + (un ? cplx(0, 0) : std::polar(1.0, phase(alea)));
        c.wm[j] = std::polar(1.0, phase(alea));
        c.ws[j] = std::polar(1.0, phase(alea));
    }
    c.energie = 10;
    c.n = 70;
    return c;
}

// One byte's sequence over the slot as a character: start bit, eight data bits, stop bit.
cplx sequence(const Creneau& c, unsigned v) {
    cplx z = c.zs[0], e = c.ws[0];
    for (std::size_t d = 0; d < 8; ++d) {
        const bool un = (v >> d) & 1u;
        z += (un ? c.zm : c.zs)[d + 1] * e;
        e *= (un ? c.wm : c.ws)[d + 1];
    }
    return z + c.zm[9] * e;
}

struct Score {
    double module;
    std::uint8_t octet;
};

std::vector<Score> tous_les_octets(const Creneau& c) {
    std::vector<Score> s;
    for (unsigned v = 0; v < 256; ++v) s.push_back({std::sqrt(std::norm(sequence(c, v))), std::uint8_t(v)});
    std::stable_sort(s.begin(), s.end(), [](const Score& a, const Score& b) { return a.module > b.module; });
    return s;
}

TEST(CaractereFsk, meilleurs_octets_ceux_de_la_marche_sur_les_256) {
    std::mt19937_64 alea(12);
    for (const double bruit : {0.05, 0.3, 1.0, 3.0})
        for (int essai = 0; essai < 200; ++essai) {
            const Creneau c = creneau_au_hasard(alea, bruit);
            const std::vector<Score> attendus = tous_les_octets(c);
            for (const std::size_t voulus : {std::size_t(1), std::size_t(4), nb_variantes + 1}) {
                const Evaluation e = evaluer(c, Hypothese::caractere, nullptr, 0, voulus);
                ASSERT_EQ(e.nb, voulus);
                EXPECT_EQ(e.valeur, attendus[0].octet);
                EXPECT_EQ(e.module, attendus[0].module);
                for (std::size_t q = 0; q < voulus; ++q) {
                    EXPECT_EQ(e.meilleurs[q].second, attendus[q].octet) << "bruit " << bruit << ", rang " << q;
                    EXPECT_EQ(e.meilleurs[q].first, attendus[q].module) << "bruit " << bruit << ", rang " << q;
                }
                EXPECT_EQ(e.energie, c.energie);
                EXPECT_EQ(e.n, c.n);
            }
        }
}

TEST(CaractereFsk, creneau_de_silence_ne_vaut_rien) {
    Creneau c;
    for (std::size_t j = 0; j < 10; ++j) c.wm[j] = c.ws[j] = cplx(1, 0);
    const Evaluation e = evaluer(c, Hypothese::caractere);
    EXPECT_EQ(e.nb, nb_variantes + 1);
    EXPECT_EQ(e.module, 0.0);
    for (std::size_t q = 0; q < e.nb; ++q) EXPECT_EQ(e.meilleurs[q].first, 0.0);
}

TEST(CaractereFsk, parmi_des_octets_donnes_le_premier_du_plus_grand_module) {
    std::mt19937_64 alea(5);
    for (int essai = 0; essai < 500; ++essai) {
        const Creneau c = creneau_au_hasard(alea, essai % 2 ? 0.2 : 2.0);
        std::vector<std::uint8_t> seuls(1 + alea() % 40);
        for (auto& v : seuls) v = std::uint8_t(alea());
        seuls.push_back(seuls.front());  // a byte given twice counts once, at its first place
        double meilleur = 0;
        std::uint8_t octet = 0;
        for (const std::uint8_t v : seuls)
            if (const double m = std::abs(sequence(c, v)); m > meilleur) {
                meilleur = m;
                octet = v;
            }
        const Evaluation e = evaluer(c, Hypothese::caractere, seuls.data(), seuls.size());
        EXPECT_EQ(e.valeur, octet);
        EXPECT_EQ(e.module, meilleur);
        EXPECT_EQ(e.nb, 1u);
    }
}

}  // namespace
