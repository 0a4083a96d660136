// Sample loading: the first 58 bytes of the file are the header, whatever it
// says; bytes 24 to 27 give the sample rate; every byte after the header is
// one unsigned sample. Builds Bufferout (raw samples) and bufferout_trans (the
// two levels, 255 for 128 and above), both as long as the whole file, and puts
// the cursor at 100. The last 58 positions get no sample and hold 0.
#pragma once

#include "etat_analyse.h"

#include <cstdint>
#include <span>
#include <string>

namespace ostrevy {

inline constexpr std::int32_t taille_entete = 58;

// Reads the file for reading only. Errors end the command (plateforme::Erreur).
// A file that is not regular (FIFO, device) is read to its end, and taille is
// the number of bytes it gave.
void charger_echantillons(EtatAnalyse& a, const std::string& chemin);

// The same from standard input.
struct EntreeStandard {};
void charger_echantillons(EtatAnalyse& a, EntreeStandard);

// The same from bytes already in memory, as if they were the file.
void charger_echantillons(EtatAnalyse& a, std::span<const std::uint8_t> fichier);

// Little-endian rate at offsets 24 to 27, with the signed 32-bit overflow check.
std::int32_t lire_freqech(const std::uint8_t (&entete)[taille_entete]);

}  // namespace ostrevy
