// Reads any audio file that libsndfile knows (WAV in every PCM width, float, A-law, µ-law, FLAC, AIFF, ...)
// block by block as interleaved floats in [-1, 1], from a path, from standard input ("-") or from memory.
// Nothing is held beyond one block, so a recording of any length streams through. A pipe (standard input,
// a named pipe, a shell's <(...)) goes through libsndfile's virtual I/O: the first megabyte stays buffered
// so that the format probes may seek back in it, the rest is read once, in order (a probe's jump far ahead
// reads as the end of the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sndfile.h>

namespace recepteur {

inline constexpr int freq_ech_min = 8000;
inline constexpr int freq_ech_max = 192000;
inline constexpr int canaux_max = 256;

struct SourceTube {                      // standard input when it is a pipe
    int fd = 0;                          // -1: the bytes of `simule` stand for the pipe
    std::span<const std::uint8_t> simule;
    std::vector<std::uint8_t> debut;     // the bytes read so far, up to the prefix's size
    sf_count_t lus = 0;                  // bytes taken from the pipe
    sf_count_t position = 0;             // position libsndfile sees
    bool fin = false;
};

struct SourceMemoire {
    std::span<const std::uint8_t> octets;
    sf_count_t position = 0;
};

struct LecteurAudio {
    SNDFILE* fichier = nullptr;
    SF_INFO info{};
    SourceTube tube;
    SourceMemoire memoire;
    int fd_a_fermer = -1;                // a named pipe opened here
    std::int64_t trames_lues = 0;
    std::int64_t trames_annoncees = -1;  // -1 when unknown: on a pipe only a WAV header's data size says it
    bool donnees_tronquees = false;      // the header declares more data than the file holds
    bool pcm16 = false;                  // read as integers and scaled here: cheaper than libsndfile's floats
    std::vector<std::int16_t> courts;

    LecteurAudio() = default;
    LecteurAudio(const LecteurAudio&) = delete;
    LecteurAudio& operator=(const LecteurAudio&) = delete;
    ~LecteurAudio();
};

// Opens `chemin` ("-": standard input). On failure the French reason, and the reader stays closed.
std::optional<std::string> ouvrir_chemin(LecteurAudio& l, const std::string& chemin);

// Opens headerless samples ("-": standard input) as libsndfile's SF_FORMAT_RAW of this subtype
// (SF_FORMAT_PCM_16, ...), little-endian, at this rate and channel count.
std::optional<std::string> ouvrir_brut(LecteurAudio& l, const std::string& chemin, int sous_type, int freq_ech,
                                       int canaux);

// Opens a file held in memory; the bytes must outlive the reader.
std::optional<std::string> ouvrir_memoire(LecteurAudio& l, std::span<const std::uint8_t> octets);

// Opens bytes held in memory as if they came through a pipe: the streaming path of standard input, for
// tests and fuzzing. The bytes must outlive the reader.
std::optional<std::string> ouvrir_tube_simule(LecteurAudio& l, std::span<const std::uint8_t> octets);

// Reads up to `trames` frames, interleaved (channels × trames floats), into `dest`. Returns the frames read;
// 0 at the end. A read error sets `erreur` (French) and returns 0.
std::size_t lire_trames(LecteurAudio& l, float* dest, std::size_t trames, std::optional<std::string>& erreur);

// After the last block: the French reason when the data stopped before the end that the file declared
// (a WAV data chunk longer than the file, a FLAC stream cut short, a pipe closed early).
std::optional<std::string> verifier_fin(const LecteurAudio& l);

}  // namespace recepteur
