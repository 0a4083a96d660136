#include "recepteur/lecture/entetes_conteneur.h"

#include <algorithm>
#include <cstring>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace recepteur::inline lecture {

using plateforme::OctetsSndfile;

int octets_par_echantillon(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_ULAW: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    }
    return 0;  // compressed: no size per sample
}

// Codings that libsndfile reads one block of the file at a time, and whose decoder goes on making samples
// from nothing once the input is exhausted: on a stream, read no further than the read that met its end.
bool decode_par_blocs(int format) {
    const int c = codage(format);
    return c == SF_FORMAT_IMA_ADPCM || c == SF_FORMAT_MS_ADPCM || c == SF_FORMAT_GSM610;
}

// Containers whose reader goes from the header straight to the samples, and whose codings libsndfile reads
// in order, ending at a short read (or a block at a time, see above): these stream through a pipe told a
// huge length.
bool lisible_en_flux(int format) {
    const bool echantillons = octets_par_echantillon(format) > 0;
    switch (majeur(format)) {
    case SF_FORMAT_FLAC:
    case SF_FORMAT_MPEG: return true;
    case SF_FORMAT_OGG: return codage(format) == SF_FORMAT_VORBIS || codage(format) == SF_FORMAT_OPUS;
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64: return echantillons || decode_par_blocs(format);
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_W64: return echantillons;
    }
    return false;
}

// Containers whose header declares the data's length and whose parser, told a far greater length, ends
// in a few reads: opened so, libsndfile gives the declared frames instead of clipping them to the file.
bool longueur_declaree_lisible(int format) {
    switch (majeur(format)) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
    case SF_FORMAT_MAT4:
    case SF_FORMAT_MAT5: return true;
    }
    return false;
}

// A size that a writer left as a placeholder, not a length.
bool bouche_trou_de(std::int64_t trames, const SF_INFO& info) {
    return double(trames) * info.channels * octets_par_echantillon(info.format) >= bouche_trou;
}

std::int64_t trames_si_plausibles(const SF_INFO& info) {
    return info.frames > 0 && info.frames < trames_plausibles ? info.frames : -1;
}

std::string nom_format(int format) {
    SF_FORMAT_INFO m{}, c{};
    m.format = majeur(format);
    c.format = codage(format);
    sf_command(nullptr, SFC_GET_FORMAT_INFO, &m, sizeof m);
    sf_command(nullptr, SFC_GET_FORMAT_INFO, &c, sizeof c);
    if (!c.format || !c.name) return m.name ? m.name : "?";
    return std::string(m.name ? m.name : "?") + ", " + c.name;
}

namespace {

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | std::uint64_t(le32(p + 4)) << 32; }
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The bytes of samples that a W64 file's data chunk declares (-1: not among these bytes). Each chunk is
// tagged by a GUID, its 64-bit size counts its 24-byte header, and the next one starts on a multiple of 8.
std::int64_t donnees_w64(std::span<const std::uint8_t> d) {
    static const std::uint8_t guid_data[16] = {'d',  'a',  't',  'a',  0xf3, 0xac, 0xd3, 0x11,
                                               0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a};
    if (d.size() < 40 || std::memcmp(d.data(), "riff", 4) != 0) return -1;
    for (std::size_t p = 40; p + 24 <= d.size();) {
        const std::uint64_t taille = le64(d.data() + p + 16);
        if (taille < 24 || taille > (std::uint64_t(1) << 50)) return -1;
        if (std::memcmp(d.data() + p, guid_data, 16) == 0) return static_cast<std::int64_t>(taille - 24);
        p += static_cast<std::size_t>((taille + 7) & ~std::uint64_t(7));
    }
    return -1;
}

// The bytes of samples in a VOC file's first sound block when that block goes past the end of the file
// (`taille` bytes): the block that was cut (-1 otherwise). Its 3-byte size counts the block's own fields.
std::int64_t donnees_voc_coupees(std::span<const std::uint8_t> d, std::int64_t taille) {
    if (d.size() < 26 || std::memcmp(d.data(), "Creative Voice File\x1a", 20) != 0) return -1;
    for (std::size_t p = d[20] | d[21] << 8; p + 4 <= d.size();) {
        const std::int64_t longueur = d[p + 1] | d[p + 2] << 8 | d[p + 3] << 16;
        const int champs = d[p] == 1 ? 2 : d[p] == 9 ? 12 : -1;
        if (d[p] == 0) return -1;
        if (champs > 0) return longueur >= champs && std::int64_t(p) + 4 + longueur > taille ? longueur - champs : -1;
        p += 4 + static_cast<std::size_t>(longueur);
    }
    return -1;
}

// libsndfile keeps some kilobytes for ever each time it fails to open an Ogg Vorbis stream on its header
// packets (cut, a page lost or damaged, a wrong first packet): those streams are refused here, by the same
// steps with libogg and libvorbis, before libsndfile sees them. Opus is asked for its two header packets.
class EntetesOgg {
public:
    explicit EntetesOgg(std::span<const std::uint8_t> d) {
        ogg_sync_init(&sync_);
        char* tampon = ogg_sync_buffer(&sync_, static_cast<long>(d.size()));
        if (tampon) {
            std::memcpy(tampon, d.data(), d.size());
            ogg_sync_wrote(&sync_, static_cast<long>(d.size()));
        }
        vorbis_info_init(&info_);
        vorbis_comment_init(&commentaire_);
    }
    ~EntetesOgg() {
        if (flux_ouvert_) ogg_stream_clear(&flux_);
        vorbis_comment_clear(&commentaire_);
        vorbis_info_clear(&info_);
        ogg_sync_clear(&sync_);
    }
    EntetesOgg(const EntetesOgg&) = delete;
    EntetesOgg& operator=(const EntetesOgg&) = delete;

    bool complets() {
        ogg_page page;
        int r;
        while ((r = ogg_sync_pageout(&sync_, &page)) < 0) {
        }
        if (r == 0) return false;
        ogg_stream_init(&flux_, ogg_page_serialno(&page));
        flux_ouvert_ = true;
        ogg_packet paquet;
        if (ogg_stream_pagein(&flux_, &page) != 0 || ogg_stream_packetout(&flux_, &paquet) != 1) return false;
        const auto debute = [&](const char* m, long n) {
            return paquet.bytes >= n && std::memcmp(paquet.packet, m, n) == 0;
        };
        if (debute("OpusHead", 8)) return paquet.bytes >= 19 && paquets_suivants(1);
        if (!debute("\001vorbis", 7)) return true;  // another codec: libsndfile's own checks
        if (!paquet.b_o_s || ogg_stream_packetpeek(&flux_, nullptr) != 0) return false;
        if (vorbis_synthesis_headerin(&info_, &commentaire_, &paquet) < 0) return false;
        return paquets_suivants(2);
    }

private:
    // The next `n` packets of the first stream are all there, with no hole before them.
    bool paquets_suivants(int n) {
        ogg_packet paquet;
        while (n > 0) {
            const int k = ogg_stream_packetout(&flux_, &paquet);
            if (k < 0) return false;
            if (k == 1) {
                --n;
                continue;
            }
            ogg_page page;
            int r;
            do {
                r = ogg_sync_pageout(&sync_, &page);
                if (r == 0) return false;  // the end of the bytes
            } while (r < 0 || ogg_page_serialno(&page) != flux_.serialno);
            ogg_stream_pagein(&flux_, &page);
        }
        return true;
    }

    ogg_sync_state sync_{};
    ogg_stream_state flux_{};
    bool flux_ouvert_ = false;
    vorbis_info info_{};
    vorbis_comment commentaire_{};
};

}  // namespace

std::vector<std::uint8_t> debut_de(const OctetsSndfile& o, std::size_t n) {
    OctetsSndfile copie = o;
    copie.position = 0;
    copie.appels_au_dela_max = 0;
    std::vector<std::uint8_t> v(static_cast<std::size_t>(std::min<sf_count_t>(o.taille, static_cast<sf_count_t>(n))));
    v.resize(
        static_cast<std::size_t>(plateforme::io_sndfile()->read(v.data(), static_cast<sf_count_t>(v.size()), &copie)));
    return v;
}

// The end of a RIFF file as its first chunk says, with the pad byte of an odd size (-1 if it is not one).
std::int64_t fin_riff(std::span<const std::uint8_t> d) {
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0) return -1;
    const std::uint32_t taille = le32(d.data() + 4);
    return taille >= 4 && taille < 0xFFFFFFF0u ? 8 + std::int64_t(taille) + (taille & 1) : -1;
}

// The sampling rate of a WAV header's fmt chunk, when one is there.
std::optional<std::uint32_t> frequence_wav(std::span<const std::uint8_t> d) {
    if (fin_riff(d) < 0) return std::nullopt;
    for (std::size_t p = 12; p + 16 <= d.size();) {
        const std::uint32_t taille = le32(d.data() + p + 4);
        if (std::memcmp(d.data() + p, "fmt ", 4) == 0) return le32(d.data() + p + 12);
        if (taille > d.size()) break;
        p += 8 + taille + (taille & 1);
    }
    return std::nullopt;
}

// The frames that a W64, AVR or VOC header declares where libsndfile takes them from the file's size (`taille`
// bytes; -1 for a stream), -1 when it says nothing more.
std::int64_t trames_en_tete(std::span<const std::uint8_t> d, const SF_INFO& info, std::int64_t taille) {
    const int trame = info.channels * octets_par_echantillon(info.format);
    if (trame <= 0) return -1;
    switch (majeur(info.format)) {
    case SF_FORMAT_W64: {
        const std::int64_t n = donnees_w64(d);
        return n < 0 ? -1 : n / trame;
    }
    case SF_FORMAT_AVR: return d.size() >= 30 && std::memcmp(d.data(), "2BIT", 4) == 0 ? be32(d.data() + 26) : -1;
    case SF_FORMAT_VOC: {
        const std::int64_t n = taille < 0 ? -1 : donnees_voc_coupees(d, taille);
        return n < 0 ? -1 : n / trame;
    }
    }
    return -1;
}

// The beginnings of the audio files that may follow one another in a stream.
bool debut_de_fichier_audio(std::span<const std::uint8_t> d) {
    static const char* marques[] = {"RIFF", "RIFX", "RF64", "riff", "FORM", "fLaC", "OggS", ".snd", "caff"};
    if (d.size() < 4) return false;
    for (const char* m : marques)
        if (std::memcmp(d.data(), m, 4) == 0) return true;
    return false;
}

// The beginnings of the containers of longueur_declaree_lisible (8SVX is FORM too, and is not one).
bool conteneur_a_longueur_declaree(std::span<const std::uint8_t> d) {
    static const char* marques[] = {"RIFF", "RIFX", "RF64", "riff", ".snd", "caff"};
    if (d.size() < 12) return false;
    if (std::memcmp(d.data(), "FORM", 4) == 0)
        return std::memcmp(d.data() + 8, "AIFF", 4) == 0 || std::memcmp(d.data() + 8, "AIFC", 4) == 0;
    for (const char* m : marques)
        if (std::memcmp(d.data(), m, 4) == 0) return true;
    return false;
}

bool ogg(std::span<const std::uint8_t> d) { return d.size() >= 4 && std::memcmp(d.data(), "OggS", 4) == 0; }

bool entetes_ogg_complets(std::span<const std::uint8_t> d) {
    if (!ogg(d)) return true;
    return EntetesOgg(d).complets();
}

// An Ogg stream ends on a page marked "end of stream" that ends the file; a cut one does not (its length is
// told by nothing else). The last page is searched in the last 64 KiB, the most a page takes.
bool ogg_coupe(const OctetsSndfile& o) {
    OctetsSndfile fin = o;
    const sf_count_t depuis = std::max<sf_count_t>(0, o.taille - 65536 - 27 - 255);
    std::vector<std::uint8_t> d(static_cast<std::size_t>(o.taille - depuis));
    fin.position = depuis;
    fin.appels_au_dela_max = 0;
    d.resize(
        static_cast<std::size_t>(plateforme::io_sndfile()->read(d.data(), static_cast<sf_count_t>(d.size()), &fin)));
    for (std::size_t p = 0; p + 27 <= d.size(); ++p) {
        if (std::memcmp(d.data() + p, "OggS", 4) != 0 || p + 27 + d[p + 26] > d.size()) continue;
        std::size_t fin_page = p + 27 + d[p + 26];
        for (std::size_t k = 0; k < d[p + 26]; ++k) fin_page += d[p + 27 + k];
        if (fin_page == d.size()) return !(d[p + 5] & 4);
    }
    return true;
}

// A page marked "end of stream" among these bytes.
bool page_de_fin_ogg(std::span<const std::uint8_t> d) {
    for (std::size_t p = 0; p + 27 <= d.size(); ++p)
        if (std::memcmp(d.data() + p, "OggS", 4) == 0 && d[p + 4] == 0 && (d[p + 5] & 4)) return true;
    return false;
}

}  // namespace recepteur::inline lecture
