// Helpers of the standards tests: the signal read back from a file image with
// libsndfile, brought to 8000 Hz with libsamplerate, and handed to spandsp's
// caller-ID receiver (adsi_rx), the independent reference.
#pragma once

#include "standards/ecriture_formats.h"
#include "standards/message_normes.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace normes {
inline void PrintTo(Format f, std::ostream* os) { *os << nom_format(f); }
}  // namespace normes

namespace essais_normes {

struct Son {
    std::vector<float> echantillons;
    int frequence = 0;
    int format = 0;  // libsndfile's SF_INFO.format
};

Son lire_son(const std::filesystem::path& chemin);
Son lire_image(const std::vector<std::uint8_t>& image);

// Samples at 8000 Hz, 16 bits, as a telephony receiver takes them.
std::vector<std::int16_t> vers_8000(const Son& s);

// Every message that spandsp's receiver of the standard accepted, as it
// passes them (FSK: type, length and parameters, without the check byte;
// DTMF: the digits).
std::vector<std::vector<std::uint8_t>> recevoir_spandsp(normes::NormeEmission n, const std::vector<std::int16_t>& s);

struct Champ {
    int type;
    std::string corps;
    bool operator==(const Champ&) const = default;
};
// The message type (first, body empty) and the fields as spandsp's parser
// (adsi_next_field) splits them.
std::vector<Champ> champs_spandsp(normes::NormeEmission n, const std::vector<std::uint8_t>& message);

}  // namespace essais_normes
