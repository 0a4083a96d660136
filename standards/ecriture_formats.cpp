#include "ecriture_formats.h"

#include "platform/erreur.h"
#include "platform/sndfile_virtuel.h"
#include "textes_normes.h"

#include <sndfile.h>

namespace normes {

namespace {

struct Nom {
    std::string_view nom;
    Format format;
};
constexpr Nom noms[] = {{"u8", Format::u8},   {"s16", Format::s16},   {"s24", Format::s24},
                        {"f32", Format::f32}, {"alaw", Format::alaw}, {"ulaw", Format::ulaw}};

}  // namespace

std::optional<Format> format_nomme(std::string_view nom) {
    for (const auto& n : noms)
        if (n.nom == nom) return n.format;
    return std::nullopt;
}

std::string_view nom_format(Format f) {
    for (const auto& n : noms)
        if (n.format == f) return n.nom;
    return {};
}

int sous_type_sndfile(Format f) {
    switch (f) {
    case Format::u8: return SF_FORMAT_PCM_U8;
    case Format::s16: return SF_FORMAT_PCM_16;
    case Format::s24: return SF_FORMAT_PCM_24;
    case Format::f32: return SF_FORMAT_FLOAT;
    case Format::alaw: return SF_FORMAT_ALAW;
    case Format::ulaw: return SF_FORMAT_ULAW;
    }
    return SF_FORMAT_PCM_16;
}

std::vector<std::uint8_t> image_fichier(std::span<const float> signal, int frequence_ech, Format f, bool brut) {
    SF_INFO info{};
    info.samplerate = frequence_ech;
    info.channels = 1;
    info.format = (brut ? SF_FORMAT_RAW | SF_ENDIAN_LITTLE : SF_FORMAT_WAV) | sous_type_sndfile(f);
    std::vector<std::uint8_t> octets;
    octets.reserve(signal.size() * 4 + 128);
    auto tampon = plateforme::octets_ecriture(octets);
    SNDFILE* fichier = sf_open_virtual(plateforme::io_sndfile(), SFM_WRITE, &info, &tampon);
    if (fichier == nullptr) throw plateforme::Erreur(std::string(textes::sndfile_refuse) + sf_strerror(nullptr));
    // The PEAK chunk of float files carries the time of writing: leave it out.
    sf_command(fichier, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const auto n = static_cast<sf_count_t>(signal.size());
    const sf_count_t ecrits = sf_write_float(fichier, signal.data(), n);
    std::string erreur = ecrits == n ? std::string() : sf_strerror(fichier);
    if (sf_close(fichier) != 0 && erreur.empty()) erreur = textes::sndfile_fermeture;
    if (!erreur.empty()) throw plateforme::Erreur(std::string(textes::sndfile_refuse) + erreur);
    return octets;
}

}  // namespace normes
