// What the reader knows of containers and codings: which codings have a fixed size per sample, which
// containers stream from a pipe and which declare their length, and the few header fields read here where
// libsndfile does not say enough (a RIFF file's end, a WAV file's rate, the data that a W64, AVR or VOC header
// declares, whether an Ogg stream's header packets are complete or its last page ends it, the beginning of
// another audio file in a stream).
#pragma once

#include "platform/sndfile_virtuel.h"

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace recepteur::inline lecture {

// Frames above this are no length a header declares (2^37 frames: 8 days at 192 kHz).
inline constexpr std::int64_t trames_plausibles = std::int64_t(1) << 37;

// Data sizes that writers put in a header they cannot come back to (sox: 0x7FFFF000 in WAV, 0x7F000000 in
// AIFF; all ones, ...).
inline constexpr double bouche_trou = 0x7F000000;

inline int majeur(int format) { return format & SF_FORMAT_TYPEMASK; }
inline int codage(int format) { return format & SF_FORMAT_SUBMASK; }

// The bytes of one sample in a libsndfile coding; 0 for a compressed one.
int octets_par_echantillon(int format);
// Codings that libsndfile reads one block of the file at a time, and whose decoder goes on making samples
// from nothing once the input is exhausted: on a stream, read no further than the read that met its end.
bool decode_par_blocs(int format);
// Containers whose reader goes from the header straight to the samples, and whose codings libsndfile reads
// in order, ending at a short read (or a block at a time, see above): these stream through a pipe told a
// huge length.
bool lisible_en_flux(int format);
// Containers whose header declares the data's length and whose parser, told a far greater length, ends
// in a few reads: opened so, libsndfile gives the declared frames instead of clipping them to the file.
bool longueur_declaree_lisible(int format);
// A size that a writer left as a placeholder, not a length.
bool bouche_trou_de(std::int64_t trames, const SF_INFO& info);
// The frames libsndfile found, when they are a length (-1 otherwise).
std::int64_t trames_si_plausibles(const SF_INFO& info);
// "WAV (Microsoft), GSM 6.10": the container and coding as libsndfile names them.
std::string nom_format(int format);

// The first `n` bytes of a file (fewer when it is shorter), without moving its reader.
std::vector<std::uint8_t> debut_de(const plateforme::OctetsSndfile& o, std::size_t n);
// The end of a RIFF file as its first chunk says, with the pad byte of an odd size (-1 if it is not one).
std::int64_t fin_riff(std::span<const std::uint8_t> d);
// The sampling rate of a WAV header's fmt chunk, when one is there.
std::optional<std::uint32_t> frequence_wav(std::span<const std::uint8_t> d);
// The frames that a W64, AVR or VOC header declares where libsndfile takes them from the file's size (`taille`
// bytes; -1 for a stream), -1 when it says nothing more.
std::int64_t trames_en_tete(std::span<const std::uint8_t> d, const SF_INFO& info, std::int64_t taille);
// The beginnings of the audio files that may follow one another in a stream.
bool debut_de_fichier_audio(std::span<const std::uint8_t> d);
// The beginnings of the containers of longueur_declaree_lisible (8SVX is FORM too, and is not one).
bool conteneur_a_longueur_declaree(std::span<const std::uint8_t> d);
// An Ogg stream's first bytes.
bool ogg(std::span<const std::uint8_t> d);
// False when these bytes begin an Ogg stream whose Vorbis or Opus header packets are not all there, cut or
// damaged (libsndfile keeps some kilobytes for ever each time it fails on them).
bool entetes_ogg_complets(std::span<const std::uint8_t> d);
// An Ogg stream ends on a page marked "end of stream" that ends the file; a cut one does not (its length is
// told by nothing else). The last page is searched in the last 64 KiB, the most a page takes.
bool ogg_coupe(const plateforme::OctetsSndfile& o);
// A page marked "end of stream" among these bytes.
bool page_de_fin_ogg(std::span<const std::uint8_t> d);

}  // namespace recepteur::inline lecture
