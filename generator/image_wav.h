// The WAV image that is played and saved: a fixed 58-byte RIFF header (PCM,
// mono, 24000 Hz, 8 bits, an 18-byte format chunk and a fact chunk, 14619
// declared samples) followed by the 14620-byte sample region. The header is
// written once; each generation refills the samples; a save writes bytes 0 to
// 14677, one more sample byte than the header declares.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavolin {

struct Synthetiseur;

inline constexpr int taille_image = 19000;
inline constexpr int taille_entete = 58;
inline constexpr int taille_fichier = 14678;
inline constexpr int fin_zeros_creation = 17058;

struct ImageWav {
    std::array<std::uint8_t, taille_image> octets;
    ImageWav();  // header written, bytes 58 to 17058 zeroed
};

void copier_echantillons(ImageWav& image, const Synthetiseur& s);
void enregistrer_image(const ImageWav& image, const std::string& chemin);

}  // namespace tavolin
