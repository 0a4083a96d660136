#include "chargeur.h"

#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/textes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace ostrevy {

namespace textes = plateforme::textes;

std::int32_t lire_freqech(const std::uint8_t (&entete)[taille_entete]) {
    // ((b27 * 256 + b26) * 256 + b25) * 256 + b24 in checked signed 32 bits.
    std::int32_t f = entete[27];
    for (int k = 26; k >= 24; --k) {
        if (__builtin_mul_overflow(f, 256, &f) || __builtin_add_overflow(f, std::int32_t{entete[k]}, &f))
            throw plateforme::Erreur(textes::debordement_entier);
    }
    return f;
}

namespace {

void fixer_taille(EtatAnalyse& a, std::int64_t taille) {
    if (taille > std::numeric_limits<std::int32_t>::max()) throw plateforme::Erreur(textes::debordement_entier);
    a.taille = static_cast<std::int32_t>(taille);
    a.taille_lue = true;
}

void allouer(EtatAnalyse& a) {
    if (a.taille == 0) return;
    auto n = static_cast<std::size_t>(a.taille);
    a.Bufferout = allouer_bloc(n);
    if (!a.Bufferout) throw plateforme::Erreur(textes::memoire_insuffisante);
    a.bufferout_trans = allouer_bloc(n);
    if (!a.bufferout_trans) throw plateforme::Erreur(textes::memoire_insuffisante);
}

// Samples read: how many of the taille positions came from the file.
std::size_t places_echantillons(const EtatAnalyse& a) {
    return a.taille > taille_entete ? static_cast<std::size_t>(a.taille - taille_entete) : 0;
}

void terminer(EtatAnalyse& a, std::size_t lus) {
    auto n = static_cast<std::size_t>(a.taille);
    std::uint8_t* brut = a.Bufferout.get();
    std::uint8_t* niveaux = a.bufferout_trans.get();
    if (n > lus) std::memset(brut + lus, 0, n - lus);
    // Eight at a time: the top bit of each byte, spread to 0 or 255.
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t x;
        std::memcpy(&x, brut + k, 8);
        x = ((x >> 7) & 0x0101010101010101u) * 255u;
        std::memcpy(niveaux + k, &x, 8);
    }
    for (; k < n; ++k) niveaux[k] = brut[k] > 127 ? 255 : 0;
    a.i = 100;
    a.progression->fixer_maximum(a.taille);
}

}  // namespace

namespace {

// A FIFO, a pipe or a device: its size is what it gives up to its end, and
// no more than the 32-bit size holds.
void charger_flux(EtatAnalyse& a, plateforme::FichierLecture& fichier, std::size_t lus_entete) {
    std::vector<std::uint8_t> suite;
    constexpr std::size_t limite = std::numeric_limits<std::int32_t>::max();
    for (;;) {
        const std::size_t deja = suite.size();
        if (lus_entete + deja > limite) throw plateforme::Erreur(textes::debordement_entier);
        const std::size_t morceau = std::min<std::size_t>(std::max<std::size_t>(deja, 1 << 16), 1 << 26);
        // Doubling, but never much past the largest size that fits.
        if (deja + morceau > suite.capacity())
            suite.reserve(std::min(std::max(2 * suite.capacity(), deja + morceau), limite + (1 << 26)));
        suite.resize(deja + morceau);
        const std::size_t n = fichier.lire(suite.data() + deja, morceau);
        suite.resize(deja + n);
        if (n < morceau) break;
    }
    if (lus_entete + suite.size() > limite) throw plateforme::Erreur(textes::debordement_entier);
    fichier.fermer();
    fixer_taille(a, static_cast<std::int64_t>(lus_entete + suite.size()));
    if (a.taille == 0) return terminer(a, 0);
    const auto n = static_cast<std::size_t>(a.taille);
    a.Bufferout = allouer_bloc(n);
    if (!a.Bufferout) throw plateforme::Erreur(textes::memoire_insuffisante);
    std::memcpy(a.Bufferout.get(), suite.data(), suite.size());
    const std::size_t lus = suite.size();
    std::vector<std::uint8_t>().swap(suite);  // given back before the second array
    a.bufferout_trans = allouer_bloc(n);
    if (!a.bufferout_trans) throw plateforme::Erreur(textes::memoire_insuffisante);
    terminer(a, lus);
}

void charger_fichier(EtatAnalyse& a, plateforme::FichierLecture& fichier) {
    std::uint8_t Buf[taille_entete] = {};
    const std::size_t lus_entete = fichier.lire(Buf, taille_entete);
    a.freqech = lire_freqech(Buf);
    a.freqech_lue = true;
    if (!fichier.ordinaire()) return charger_flux(a, fichier, lus_entete);
    fixer_taille(a, fichier.taille());
    allouer(a);
    std::size_t lus = 0;
    if (std::size_t voulus = places_echantillons(a)) lus = fichier.lire(a.Bufferout.get(), voulus);
    fichier.fermer();
    terminer(a, lus);
}

}  // namespace

void charger_echantillons(EtatAnalyse& a, const std::string& chemin) {
    plateforme::FichierLecture fichier(chemin);
    charger_fichier(a, fichier);
}

void charger_echantillons(EtatAnalyse& a, EntreeStandard) {
    plateforme::FichierLecture fichier{plateforme::FichierLecture::EntreeStandard{}};
    charger_fichier(a, fichier);
}

void charger_echantillons(EtatAnalyse& a, std::span<const std::uint8_t> fichier) {
    std::uint8_t Buf[taille_entete] = {};
    std::copy_n(fichier.begin(), std::min<std::size_t>(fichier.size(), taille_entete), Buf);
    a.freqech = lire_freqech(Buf);
    a.freqech_lue = true;
    fixer_taille(a, static_cast<std::int64_t>(fichier.size()));
    allouer(a);
    std::size_t lus = places_echantillons(a);
    if (lus) std::memcpy(a.Bufferout.get(), fichier.data() + taille_entete, lus);
    terminer(a, lus);
}

}  // namespace ostrevy
