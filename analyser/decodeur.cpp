#include "decodeur.h"

#include "suivi_niveau.h"

#include "platform/erreur.h"
#include "platform/textes.h"

#include <cmath>

namespace ostrevy {

namespace textes = plateforme::textes;

namespace {

constexpr int taille_fenetre = 20;
constexpr std::int32_t saut_bits_hauts = 38;
constexpr long double deux_pi = 6.283185307179586476925286766559005768L;

// A sample of the window; positions past the arrays count as 0.
long double echantillon(const EtatAnalyse& a, std::int64_t k) {
    return k < a.taille ? static_cast<long double>(a.Bufferout[static_cast<std::size_t>(k)]) : 0.0L;
}

}  // namespace

void parcourir_bit(EtatAnalyse& a) {
    for (;;) {
        a.nombre_niveau = 0;
        if (a.sans_pas()) return;
        do {
            ++a.ech;
            a.pas();
        } while (a.ch == a.etat && !a.fin_donnees() && a.ech != a.nbech_bit);
        if (a.ch != a.etat) a.etat ^= 255;
        if (a.fin_donnees() || a.ech == a.nbech_bit) return;
    }
}

void decider_bit(EtatAnalyse& a) {
    const long double nbech = static_cast<long double>(a.nbech_bit);
    long double An = 0, Bn = 0;
    long double Cn[2];
    for (int m = 0; m < taille_fenetre; ++m) {
        a.progression->fixer_position(a.i);
        ++a.i;
        // 0/0 in the first angle.
        if (a.nbech_bit == 0) throw plateforme::Erreur(textes::virgule_flottante_incorrecte);
        const long double angle = (static_cast<long double>(m) * deux_pi) / nbech;
        const long double s = echantillon(a, std::int64_t{a.n} + 1 + m);
        An = An + cosl(angle) * s;
        Bn = Bn + sinl(angle) * s;
    }
    Cn[1] = sqrtl(An * An + Bn * Bn) / nbech;
    a.i = a.n;
    An = 0;
    Bn = 0;
    for (int m = 0; m < taille_fenetre; ++m) {
        ++a.i;
        const long double angle = ((static_cast<long double>(m) * deux_pi) * 2) / nbech;
        const long double s = echantillon(a, std::int64_t{a.n} + 1 + m);
        An = An + cosl(angle) * s;
        Bn = Bn + sinl(angle) * s;
    }
    Cn[0] = sqrtl(An * An + Bn * Bn) / nbech;
    a.bit = Cn[0] > Cn[1] ? 0 : a.facteur;
}

bool decoder_caractere(EtatAnalyse& a) {
    ++a.carac;
    if (a.carac >= static_cast<std::int32_t>(a.message_clip.size()))
        throw plateforme::Erreur(textes::verification_etendue);
    a.code_asc = 0;

    a.ech = 0;
    parcourir_bit(a);

    a.nb_bit = 0;
    a.facteur = 1;
    do {
        ++a.nb_bit;
        a.n = a.i;
        a.ech = -1;
        parcourir_bit(a);
        a.i = a.n;
        decider_bit(a);
        a.facteur *= 2;
        a.code_asc = static_cast<std::uint8_t>(a.code_asc + a.bit);
        a.nb_bitlim = a.carac <= 2 ? 8 : 6;
    } while (!(a.fin_donnees() || a.nb_bit == a.nb_bitlim));

    a.message_clip[static_cast<std::size_t>(a.carac)] = a.code_asc;
    if (a.nb_bitlim == 6) {
        if (__builtin_add_overflow(a.i, saut_bits_hauts, &a.i)) throw plateforme::Erreur(textes::debordement_entier);
        a.nombre_niveau = 0;
    }
    chercher_depart_suivant(a);
    return !(a.fin_donnees() || a.carac == a.message_clip[2]);
}

void decoder_caracteres(EtatAnalyse& a) {
    a.message_clip[2] = 25;
    a.carac = 0;
    while (decoder_caractere(a)) {
    }
}

}  // namespace ostrevy
