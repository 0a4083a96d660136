#include "suivi_niveau.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

namespace ostrevy {

void preparer_suivi(EtatAnalyse& a) {
    a.nbech_1 = a.freqech / 2600 - 1;
    a.nbech_0 = a.freqech / 4200 + 4;
    a.nbech_bit = a.freqech / 1200;
    a.etat = 0;
    a.nombre_niveau = 0;
    a.nb_eta_m_ni = 0;
}

namespace {

// The first position from debut to fin (included) whose level differs from
// `niveau`, else fin + 1 (debut when debut is past it): eight levels at a time.
std::int32_t premier_autre_niveau(const std::uint8_t* niveaux, std::int32_t debut, std::int32_t fin,
                                  std::uint8_t niveau) {
    const std::uint64_t motif = 0x0101010101010101u * niveau;
    std::int32_t q = debut;
    for (; q + 8 <= fin + 1; q += 8) {
        std::uint64_t x;
        std::memcpy(&x, niveaux + q, 8);
        if (const std::uint64_t diff = x ^ motif) {
            if constexpr (std::endian::native == std::endian::little)
                return q + __builtin_ctzll(diff) / 8;
            else
                return q + __builtin_clzll(diff) / 8;
        }
    }
    for (; q <= fin; ++q)
        if (niveaux[q] != niveau) return q;
    return std::max(fin + 1, debut);
}

}  // namespace

void compter_niveau(EtatAnalyse& a) {
    if (a.sans_pas()) return;
    // The steps up to the one that reads another level, or that leaves the
    // cursor past taille - 3, taken at once: the bar hears of each position.
    const std::int32_t q =
        premier_autre_niveau(a.bufferout_trans.get(), a.i + 1, a.taille - 3, static_cast<std::uint8_t>(a.etat));
    a.progression->avancer(a.i, q);
    a.nombre_niveau += q - a.i;
    a.i = q;
    a.ch = a.bufferout_trans[q];
    if (a.ch != a.etat) a.etat ^= 255;
}

namespace {

__extension__ typedef unsigned __int128 u128;

// One step of the mark search, with the end of its run when the run ends
// there. Returns whether the search is over (eleven long runs, or the data end).
bool pas_marque(EtatAnalyse& a) {
    a.pas();
    const bool fin = a.fin_donnees();
    if (a.ch == a.etat && !fin) return false;
    if (a.ch != a.etat) a.etat ^= 255;
    if (a.nombre_niveau > a.nbech_1)
        ++a.nb_eta_m_ni;
    else
        a.nb_eta_m_ni = 0;
    a.nombre_niveau = 0;
    return a.nb_eta_m_ni > 10 || fin;
}

// Level bits of positions debut to debut + 63: bit j is 1 when position
// debut + j is high.
std::uint64_t bits_niveau(const std::uint8_t* debut) {
#if defined(__SSE2__)
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(debut + 16 * k));
        bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)) & 0xFFFF) << (16 * k);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (int j = 0; j < 64; ++j) bits |= static_cast<std::uint64_t>(debut[j] >> 7) << j;
    return bits;
#endif
}

}  // namespace

void chercher_marque(EtatAnalyse& a) {
    if (a.sans_pas()) {
        // The first run takes no step: the data end.
        a.nb_eta_m_ni = a.nombre_niveau > a.nbech_1 ? a.nb_eta_m_ni + 1 : 0;
        a.nombre_niveau = 0;
        return;
    }
    if (pas_marque(a)) return;

    // From here etat is the level at the cursor, so a run ends exactly where
    // the level differs from the one before it. Whole blocks of 64 steps that
    // stay short of the data end go by their change bits, and their steps'
    // positions go to the bar in order.
    Progression& barre = *a.progression;
    const std::uint8_t* niveaux = a.bufferout_trans.get();
    const std::int32_t fin = a.taille - 3;
    const std::int32_t seuil = a.nbech_1;
    std::int32_t origine = a.i - a.nombre_niveau;  // the cursor at the last reset
    std::int32_t longues = a.nb_eta_m_ni;
    // Run ends of the 64 positions before the block (the last reset counts as one).
    std::uint64_t avant = a.i + 1 - origine <= 64 ? std::uint64_t{1} << (63 - (a.i - origine)) : 0;
    while (a.i <= fin - 64) {
        const std::int32_t base = a.i + 1;
        const std::uint64_t bits = bits_niveau(niveaux + base);
        const std::uint64_t changements = bits ^ ((bits << 1) | (niveaux[a.i] >> 7));
        std::int32_t arret = -1;
        if (changements) {
            // A run end whose run is long has no run end in the seuil
            // positions before it.
            bool tous_courts = false;
            if (seuil > 0 && seuil < 64) {
                const u128 fenetre = (static_cast<u128>(changements) << 64) | avant;
                u128 proches = fenetre << 1;
                for (std::int32_t couvert = 1; couvert < seuil;) {
                    const std::int32_t pas = std::min(couvert, seuil - couvert);
                    proches |= proches << pas;
                    couvert += pas;
                }
                tous_courts = (changements & ~static_cast<std::uint64_t>(proches >> 64)) == 0;
            }
            if (tous_courts) {
                // Every run ending here is short, so only the last one counts.
                longues = 0;
                origine = base + 63 - __builtin_clzll(changements);
            } else {
                std::uint64_t reste = changements;
                while (reste) {
                    const std::int32_t q = base + __builtin_ctzll(reste);
                    reste &= reste - 1;
                    longues = q - origine > seuil ? longues + 1 : 0;
                    origine = q;
                    if (longues > 10) {
                        arret = q;
                        break;
                    }
                }
            }
        }
        const std::int32_t jusque = arret >= 0 ? arret : a.i + 64;
        barre.avancer(a.i, jusque);
        a.i = jusque;
        a.ch = niveaux[jusque];
        a.etat = a.ch;
        a.nombre_niveau = jusque - origine;
        a.nb_eta_m_ni = longues;
        if (arret >= 0) return;
        avant = changements;
    }
    while (!pas_marque(a)) {
    }
}

void chercher_depart(EtatAnalyse& a) {
    do {
        a.nombre_niveau = 0;
        compter_niveau(a);
        if (a.fin_donnees()) return;  // the data end: no start bit
    } while (!(a.nombre_niveau < a.nbech_0));
    a.i -= a.nombre_niveau;
}

void chercher_depart_suivant(EtatAnalyse& a) {
    do {
        compter_niveau(a);
    } while (!(a.nombre_niveau > a.nbech_1) && !a.fin_donnees());
    do {
        a.nombre_niveau = 0;
        compter_niveau(a);
    } while (!(a.nombre_niveau < a.nbech_0));
}

}  // namespace ostrevy
