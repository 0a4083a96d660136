#include "image_wav.h"

#include "platform/fichiers.h"
#include "synthetiseur.h"

#include <algorithm>
#include <span>

namespace tavolin {

namespace {

constexpr std::array<std::uint8_t, taille_entete> entete = {
    'R',  'I',  'F',  'F',  0x4D, 0x39, 0x00, 0x00,  // RIFF, 14669
    'W',  'A',  'V',  'E',                           //
    'f',  'm',  't',  ' ',  0x12, 0x00, 0x00, 0x00,  // fmt, 18 bytes
    0x01, 0x00, 0x01, 0x00,                          // PCM, mono
    0xC0, 0x5D, 0x00, 0x00, 0xC0, 0x5D, 0x00, 0x00,  // 24000 Hz, 24000 bytes/s
    0x01, 0x00, 0x08, 0x00, 0x00, 0x00,              // align 1, 8 bits, no extra bytes
    'f',  'a',  'c',  't',  0x04, 0x00, 0x00, 0x00,  // fact, 4 bytes
    0x1B, 0x39, 0x00, 0x00,                          // 14619 samples
    'd',  'a',  't',  'a',  0x1B, 0x39, 0x00, 0x00,  // data, 14619 bytes
};

}  // namespace

ImageWav::ImageWav() {
    std::copy(entete.begin(), entete.end(), octets.begin());
    std::fill(octets.begin() + taille_entete, octets.begin() + fin_zeros_creation + 1, 0);
    // Bytes past 17058 are never written or read; keep them defined anyway.
    std::fill(octets.begin() + fin_zeros_creation + 1, octets.end(), 0);
}

void copier_echantillons(ImageWav& image, const Synthetiseur& s) {
    for (int n = taille_entete; n < taille_fichier; ++n)
        image.octets[n] = static_cast<std::uint8_t>(s.echantillons[n] & 0xFF);
}

void enregistrer_image(const ImageWav& image, const std::string& chemin) {
    plateforme::ecrire_fichier_atomique(chemin, std::span(image.octets.data(), taille_fichier));
}

}  // namespace tavolin
