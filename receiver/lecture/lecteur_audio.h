// Reads any audio file that libsndfile knows (WAV in every PCM width, float, A-law, µ-law, FLAC, AIFF, ...)
// block by block as interleaved floats in [-1, 1], from a path, from standard input ("-") or from memory.
// Nothing is held beyond one block, so a recording of any length streams through.
// A pipe (standard input, a named pipe, a shell's <(...)) is first read into a prefix of one megabyte (or
// what comes within a quarter of a second, for a live source). An input that ends inside it is read from
// memory, exactly as the same file by name; headerless samples go without a prefix. A longer one streams
// through libsndfile's virtual I/O, for the containers and codings whose reader goes straight on from the
// header to the samples (WAV, RF64, AIFF, AU, W64 in PCM, float, A-law, µ-law; WAV in IMA and MS
// ADPCM and GSM, read no further than the read that met the pipe's end, so that the decoder makes no samples
// from nothing; FLAC; MPEG; Ogg Vorbis and Opus); the others need to seek and are refused with that reason.
// A stream is read to its end: past a placeholder size in a WAV or AIFF header the samples go on being read
// as they come.
// The frames a header declares are found by opening the file twice more with far greater lengths (libsndfile
// clips a declared size to the file's): fewer frames read than declared is a cut, in every format whose
// header libsndfile reads a length from; an Ogg stream is cut when its last page does not end it. W64, AVR
// and VOC, whose length libsndfile takes from the file's size, are measured against their own header (the
// data chunk's size, the sample count, the first sound block's size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/resultat.h"
#include "platform/sndfile_virtuel.h"
#include "recepteur/lecture/entetes_conteneur.h"
#include "recepteur/lecture/tube.h"

#include <sndfile.h>

namespace recepteur::inline lecture {

inline constexpr int freq_ech_min = 8000;
inline constexpr int freq_ech_max = 192000;
inline constexpr int canaux_max = 256;

struct LecteurAudio {
    SNDFILE* fichier = nullptr;
    SF_INFO info{};
    SourceTube tube;
    bool en_flux = false;              // reading the pipe itself, past its prefix
    plateforme::OctetsSndfile octets;  // a file by name, bytes in memory, a short pipe's prefix
    int fd_a_fermer = -1;              // a file or named pipe opened here
    std::int64_t trames_lues = 0;
    std::int64_t trames_annoncees = -1;  // -1 when the input does not say
    std::int64_t reste_fichier = -1;     // frames libsndfile still has for us (-1: until the input ends)
    bool suite_brute = false;            // a placeholder data size on a stream: read on past it
    bool ogg_coupe = false;              // an Ogg stream whose last page does not end it
    std::int64_t second_fichier = -1;    // where another audio file begins after this one's end (not read)
    bool pcm16 = false;                  // read as integers and scaled here: cheaper than libsndfile's floats
    std::vector<std::int16_t> courts;

    LecteurAudio() = default;
    LecteurAudio(const LecteurAudio&) = delete;
    LecteurAudio& operator=(const LecteurAudio&) = delete;
    ~LecteurAudio();
};

// Opens `chemin` ("-": standard input). On failure the French reason, and the reader stays closed.
plateforme::Resultat<> ouvrir_chemin(LecteurAudio& l, const std::string& chemin);

// Opens headerless samples ("-": standard input) as libsndfile's SF_FORMAT_RAW of this subtype
// (SF_FORMAT_PCM_16, ...), little-endian, at this rate and channel count.
plateforme::Resultat<> ouvrir_brut(LecteurAudio& l, const std::string& chemin, int sous_type, int freq_ech, int canaux);

// Opens a file held in memory; the bytes must outlive the reader.
plateforme::Resultat<> ouvrir_memoire(LecteurAudio& l, std::span<const std::uint8_t> octets);

// Opens bytes held in memory as if they came through a pipe: the streaming path of standard input, for
// tests and fuzzing, with a prefix of `taille_debut` bytes. The bytes must outlive the reader.
plateforme::Resultat<> ouvrir_tube_simule(LecteurAudio& l, std::span<const std::uint8_t> octets,
                                          std::size_t taille_debut = taille_debut_tube);

// Reads up to `trames` frames, interleaved (channels × trames floats), into `dest`. Returns the frames read;
// 0 at the end. A read error fails with its French reason.
plateforme::Resultat<std::size_t> lire_trames(LecteurAudio& l, float* dest, std::size_t trames);

// After the last block: fails with the French reason when the data stopped before the end that the file
// declared (a data chunk longer than the file, a FLAC stream cut short, a pipe closed early), or when another
// file followed this one in the input.
plateforme::Resultat<> verifier_fin(const LecteurAudio& l);

// Whether l (a file or bytes in memory, nothing read yet) can be read anywhere by other handles, each frame
// exactly as a read in turn gives it: uncompressed codings in the plain containers, whose frames libsndfile
// reaches by position.
bool lisible_par_morceaux(const LecteurAudio& l);
// Opens the same bytes again in `copie`, for a read elsewhere in them; fails when they do not open alike.
plateforme::Resultat<> ouvrir_copie(LecteurAudio& copie, const LecteurAudio& l);
// Of a reader whose coding is 16-bit PCM (pcm16): up to `trames` frames as they are, interleaved, each of
// which lire_trames gives as sample / 32768. Returns the frames read; 0 at the end. A read error fails with
// its French reason.
plateforme::Resultat<std::size_t> lire_trames_pcm16(LecteurAudio& l, std::int16_t* dest, std::size_t trames);
// Goes to frame `trame` (of a reader lisible_par_morceaux): the next lire_trames reads from there, and
// trames_lues counts from there.
plateforme::Resultat<> positionner(LecteurAudio& l, std::int64_t trame);

// Ends every read of a pipe, FIFO or device that waits, now and later (safe in a signal handler): the input
// then reads as ended. An open waiting for a FIFO's writer gives up with its French reason.
void demander_arret_lectures();

}  // namespace recepteur::inline lecture
