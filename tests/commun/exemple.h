// The worked example of both programs, 12 25 18 30 and 0123456789, with the
// labels Ostrevy writes for it; the check byte; and the files the generator
// saves, for the tests that decode them.
#pragma once

#include "fichiers_essai.h"

#include "generator/generateur.h"

#include <array>

namespace essais {

inline constexpr tavolin::Selecteurs selecteurs_exemple = {1, 2, 2, 5, 1, 8, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Label3, Label5, Label6, Label7, Label8 and Label9 after the example.
inline constexpr std::array<const char*, 6> labels_exemple = {
    "128  25  1  8  49  50  50  53  49  56  51  48  2  10  48  49  50  51  52  53  54  55  56  57  47  ",
    "128 25: message d appel de longueur 25 octets",
    "1 8: parametre \"Date-heure\" (format MMJJhhmm) les 8 octets suivants",
    "  49 50 50 53 49 56 51 48:     1  2  2  5  1  8  3  0",
    "2 10: parametre \"Identité du demandeur\" les 10 octets suivants",
    "  48 49 50 51 52 53 54 55 56 57:     0  1  2  3  4  5  6  7  8  9",
};

// The message with its last byte set so that all its bytes sum to 0 modulo 256.
Octets avec_controle(Octets message);

// What the generator saves: image bytes 0 to 14677.
Octets image_enregistree(const tavolin::Generateur& g);

// What the generator saves after `generations` generations with these digits
// (the first ones with valeurs_initiales), and the message it sent last.
struct FichierGenere {
    Octets octets;
    Octets message;
};
FichierGenere fichier_generateur(const tavolin::Selecteurs& valeurs, int generations = 1);

// What the generator would save had it sent this message, whatever its bytes.
Octets fichier_du_message(const Octets& message);

}  // namespace essais
