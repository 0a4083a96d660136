// The signal as a file image in memory, in the encodings that sound and
// telephony cards take, written by libsndfile through its virtual I/O: a WAV
// file, or the bare samples (little-endian) for a pipe. Samples are floats in
// [-1, 1]; libsndfile scales and encodes them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace normes {

enum class Format { u8, s16, s24, f32, alaw, ulaw };

// "u8", "s16", "s24", "f32", "alaw", "ulaw".
std::optional<Format> format_nomme(std::string_view nom);
std::string_view nom_format(Format f);

// The libsndfile subtype of the encoding.
int sous_type_sndfile(Format f);

// A WAV file image (brut false) or the bare samples (brut true). Throws
// plateforme::Erreur when libsndfile refuses.
std::vector<std::uint8_t> image_fichier(std::span<const float> signal, int frequence_ech, Format f, bool brut);

}  // namespace normes
