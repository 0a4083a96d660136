#include "ecriture_formats.h"

#include "platform/erreur.h"
#include "textes_normes.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace normes {

namespace {

struct Tampon {
    std::vector<std::uint8_t> octets;
    sf_count_t position = 0;
};

sf_count_t longueur(void* u) { return static_cast<sf_count_t>(static_cast<Tampon*>(u)->octets.size()); }

sf_count_t chercher(sf_count_t decalage, int origine, void* u) {
    auto* t = static_cast<Tampon*>(u);
    sf_count_t base = origine == SEEK_SET ? 0 : origine == SEEK_CUR ? t->position : longueur(u);
    if (base + decalage < 0) return -1;
    t->position = base + decalage;
    return t->position;
}

sf_count_t lire(void* destination, sf_count_t n, void* u) {
    auto* t = static_cast<Tampon*>(u);
    const sf_count_t reste = std::max<sf_count_t>(0, longueur(u) - t->position);
    const sf_count_t lus = std::min(n, reste);
    if (lus > 0) std::memcpy(destination, t->octets.data() + t->position, static_cast<std::size_t>(lus));
    t->position += lus;
    return lus;
}

sf_count_t ecrire(const void* source, sf_count_t n, void* u) {
    auto* t = static_cast<Tampon*>(u);
    const auto* octets = static_cast<const std::uint8_t*>(source);
    const auto position = static_cast<std::size_t>(t->position), taille = static_cast<std::size_t>(n);
    if (position == t->octets.size()) {
        t->octets.insert(t->octets.end(), octets, octets + taille);  // the usual case: appending
    } else {
        if (position + taille > t->octets.size()) t->octets.resize(position + taille);
        std::memcpy(t->octets.data() + position, octets, taille);
    }
    t->position += n;
    return n;
}

sf_count_t dire_position(void* u) { return static_cast<Tampon*>(u)->position; }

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
    SF_VIRTUAL_IO io{longueur, chercher, lire, ecrire, dire_position};
    Tampon tampon;
    tampon.octets.reserve(signal.size() * 4 + 128);
    SNDFILE* fichier = sf_open_virtual(&io, SFM_WRITE, &info, &tampon);
    if (fichier == nullptr) throw plateforme::Erreur(std::string(textes::sndfile_refuse) + sf_strerror(nullptr));
    // The PEAK chunk of float files carries the time of writing: leave it out.
    sf_command(fichier, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const auto n = static_cast<sf_count_t>(signal.size());
    const sf_count_t ecrits = sf_write_float(fichier, signal.data(), n);
    std::string erreur = ecrits == n ? std::string() : sf_strerror(fichier);
    if (sf_close(fichier) != 0 && erreur.empty()) erreur = textes::sndfile_fermeture;
    if (!erreur.empty()) throw plateforme::Erreur(std::string(textes::sndfile_refuse) + erreur);
    return std::move(tampon.octets);
}

}  // namespace normes
