// Standard input as a pipe (or bytes in memory standing for one): its first bytes kept in a prefix that the
// format probes may read again, then the rest streamed to libsndfile through its virtual I/O, told a huge
// length; its seeks only move the position, and a jump beyond the prefix reads as the end of the input.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace recepteur::inline lecture {

inline constexpr std::size_t taille_debut_tube = 1 << 20;

// The length told to libsndfile for a stream: frames derived from it (2^60 bytes over at most 256 channels
// of 8 bytes) are far above any length a header declares (trames_plausibles).
inline constexpr sf_count_t longueur_gonflee = sf_count_t(1) << 60;

// The most an Ogg page takes, with its header: the end of a stream kept in SourceTube::queue.
inline constexpr std::size_t taille_queue = 27 + 255 + 255 * 255;

struct SourceTube {  // standard input when it is a pipe
    int fd = 0;      // -1: the bytes of `simule` stand for the pipe
    std::span<const std::uint8_t> simule;
    std::size_t taille_debut = taille_debut_tube;
    std::vector<std::uint8_t> debut;  // the bytes read so far, up to the prefix's size
    sf_count_t lus = 0;               // bytes taken from the pipe
    sf_count_t position = 0;          // position libsndfile sees, plus `origine`
    sf_count_t origine = 0;           // where the reader in use starts (the samples after a placeholder)
    long lectures_vaines = 0;         // reads that found nothing since the last that did
    long lectures_apres_fin = 0;      // reads that met the end of the pipe
    bool garder_queue = false;        // keep the last bytes read (an Ogg stream's last pages)
    std::vector<std::uint8_t> queue;
    bool fin = false;
};

// Takes bytes from the pipe into `dest` (or drops them when dest is null); returns how many came.
sf_count_t puiser(SourceTube& s, std::uint8_t* dest, sf_count_t n);

// Every wait for a descriptor's bytes gives up, now and later: the input then reads as ended (safe in a signal
// handler; see demander_arret_lectures).
void demander_arret_tubes();
bool arret_tubes_demande();

// libsndfile's virtual I/O over a SourceTube.
SF_VIRTUAL_IO* io_tube();

// Fills the prefix: up to its size, the end of the input, or, from a descriptor and `presse`, a quarter of a
// second (a live source at the line's pace is not kept waiting for a megabyte).
void remplir_debut(SourceTube& s, bool presse);

}  // namespace recepteur::inline lecture
