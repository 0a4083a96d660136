#include "lecteur_audio.h"

#include "textes_recepteur.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ogg/ogg.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/codec.h>

namespace recepteur {

namespace {

namespace t = textes;

using plateforme::OctetsSndfile;

// The length told to libsndfile for a stream: frames derived from it (2^60 bytes over at most 256 channels
// of 8 bytes) are far above any length a header declares (under 2^37 frames: 8 days at 192 kHz).
constexpr sf_count_t longueur_gonflee = sf_count_t(1) << 60;
constexpr std::int64_t trames_plausibles = std::int64_t(1) << 37;

// Data sizes that writers put in a header they cannot come back to (sox: 0x7FFFF000 in WAV, 0x7F000000 in
// AIFF; all ones, ...).
constexpr double bouche_trou = 0x7F000000;

// Reads that find nothing in a row before the pipe's position reads as its end (see tube_tell).
constexpr long lectures_vaines_max = 4096;

// Set by demander_arret_lectures(); a read that waits looks at it this often.
std::atomic<bool> arret_lectures{false};
static_assert(std::atomic<bool>::is_always_lock_free);
constexpr int attente_max_ms = 100;

// Waits for bytes on fd: false when a stop was asked meanwhile.
bool attendre_octets(int fd) {
    for (;;) {
        if (arret_lectures.load(std::memory_order_relaxed)) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, attente_max_ms);
        if (r > 0 || (r < 0 && errno != EINTR)) return true;  // ready, ended, or an error the read will tell
    }
}

// ---- formats -----------------------------------------------------------------------------------------------

int majeur(int format) { return format & SF_FORMAT_TYPEMASK; }
int codage(int format) { return format & SF_FORMAT_SUBMASK; }

}  // namespace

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

namespace {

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

// ---- header bytes ------------------------------------------------------------------------------------------

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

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

// ---- standard input as a pipe ------------------------------------------------------------------------------

// The most an Ogg page takes, with its header.
constexpr std::size_t taille_queue = 27 + 255 + 255 * 255;

void garder_la_queue(SourceTube& s, const std::uint8_t* p, std::size_t k) {
    s.queue.insert(s.queue.end(), p, p + k);
    if (s.queue.size() > 2 * taille_queue)
        s.queue.erase(s.queue.begin(), s.queue.end() - static_cast<std::ptrdiff_t>(taille_queue));
}

// A page marked "end of stream" among these bytes.
bool page_de_fin_ogg(std::span<const std::uint8_t> d) {
    for (std::size_t p = 0; p + 27 <= d.size(); ++p)
        if (std::memcmp(d.data() + p, "OggS", 4) == 0 && d[p + 4] == 0 && (d[p + 5] & 4)) return true;
    return false;
}

// Takes bytes from the pipe into `dest` (or drops them when dest is null); returns how many came.
sf_count_t puiser(SourceTube& s, std::uint8_t* dest, sf_count_t n) {
    sf_count_t total = 0;
    std::uint8_t poubelle[65536];
    while (total < n && !s.fin) {
        std::size_t voulu = static_cast<std::size_t>(n - total);
        std::uint8_t* p = dest ? dest + total : poubelle;
        if (!dest) voulu = std::min(voulu, sizeof poubelle);
        ssize_t k;
        if (s.fd < 0) {
            k = static_cast<ssize_t>(std::min<std::size_t>(voulu, s.simule.size() - static_cast<std::size_t>(s.lus)));
            if (k > 0) std::memcpy(p, s.simule.data() + s.lus, static_cast<std::size_t>(k));
        } else {
            k = attendre_octets(s.fd) ? ::read(s.fd, p, voulu) : 0;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            s.fin = true;
            break;
        }
        // Keep what falls inside the prefix, so that the probes may read it again.
        if (static_cast<std::size_t>(s.lus) < s.taille_debut) {
            std::size_t garde = std::min<std::size_t>(static_cast<std::size_t>(k), s.taille_debut - s.lus);
            s.debut.insert(s.debut.end(), p, p + garde);
        }
        if (s.garder_queue) garder_la_queue(s, p, static_cast<std::size_t>(k));
        s.lus += k;
        total += k;
    }
    return total;
}

sf_count_t tube_longueur(void*) { return longueur_gonflee; }

// Seeks only move the position; the read that follows fetches what it needs. libsndfile takes any input as
// seekable and, in a WAV file, jumps past the whole data chunk to look for chunks behind it, then comes back:
// a jump beyond the kept prefix is answered as the end of the input and never read, so the samples stay
// ahead of us; within the prefix, the bytes skipped are kept there anyway.
sf_count_t tube_seek(sf_count_t decalage, int origine, void* u) {
    auto& s = *static_cast<SourceTube*>(u);
    sf_count_t cible = origine == SEEK_SET ? s.origine + decalage : origine == SEEK_CUR ? s.position + decalage : -1;
    if (cible < s.origine) return -1;
    s.position = cible;
    return s.position - s.origine;
}

sf_count_t tube_read(void* ptr, sf_count_t n, void* u) {
    auto& s = *static_cast<SourceTube*>(u);
    auto* dest = static_cast<std::uint8_t*>(ptr);
    sf_count_t fait = 0;
    if (s.position < static_cast<sf_count_t>(s.debut.size())) {
        fait = std::min<sf_count_t>(n, static_cast<sf_count_t>(s.debut.size()) - s.position);
        std::memcpy(dest, s.debut.data() + s.position, static_cast<std::size_t>(fait));
        s.position += fait;
    }
    if (fait < n && s.position > s.lus && s.position <= static_cast<sf_count_t>(s.taille_debut))
        puiser(s, nullptr, s.position - s.lus);
    if (fait < n && s.position == s.lus) {
        sf_count_t k = puiser(s, dest + fait, n - fait);
        fait += k;
        s.position += k;
    }
    s.lectures_vaines = fait > 0 ? 0 : s.lectures_vaines + 1;
    if (fait < n && s.fin) ++s.lectures_apres_fin;
    return fait;
}

sf_count_t tube_write(const void*, sf_count_t, void*) { return 0; }

// A parser that walks ahead to the length it was told, reading nothing, is told it got there.
sf_count_t tube_tell(void* u) {
    auto& s = *static_cast<SourceTube*>(u);
    return s.lectures_vaines > lectures_vaines_max ? longueur_gonflee : s.position - s.origine;
}

SF_VIRTUAL_IO* io_tube() {
    static SF_VIRTUAL_IO io{tube_longueur, tube_seek, tube_read, tube_write, tube_tell};
    return &io;
}

// ---- common ------------------------------------------------------------------------------------------------

std::optional<std::string> verifier(LecteurAudio& l) {
    auto refuser = [&](std::string raison) -> std::optional<std::string> {
        sf_close(l.fichier);
        l.fichier = nullptr;
        return raison;
    };
    if (l.info.channels < 1) return refuser(t::aucun_canal);
    if (l.info.channels > canaux_max) return refuser(t::trop_de_canaux + std::to_string(l.info.channels));
    if (l.info.samplerate < freq_ech_min || l.info.samplerate > freq_ech_max)
        return refuser(t::frequence_hors_plage + std::to_string(l.info.samplerate) + " Hz");
    l.pcm16 = codage(l.info.format) == SF_FORMAT_PCM_16;
    l.reste_fichier = l.info.frames > 0 ? l.info.frames : -1;
    sf_command(l.fichier, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // Integer files are read as integer / 2^(bits-1); float samples come as they are and are clipped by
    // lire_trames.
    sf_command(l.fichier, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return std::nullopt;
}

// By eight at a time, which the compiler turns into vector instructions at -O2.
void en_flottants(const std::int16_t* __restrict source, float* __restrict dest, std::size_t n) {
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8)
        for (std::size_t j = 0; j < 8; ++j) dest[k + j] = static_cast<float>(source[k + j]) * (1.0f / 32768);
    for (; k < n; ++k) dest[k] = static_cast<float>(source[k]) * (1.0f / 32768);
}

// A float file may hold anything: one wild sample must cost no more than the samples around it.
void ecreter(float* x, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) x[k] = x[k] != x[k] ? 0.0f : std::clamp(x[k], -1.0f, 1.0f);
}

// Why libsndfile refused a file, in French; `debut` holds its first bytes. Its own detail follows a damaged
// file's reason.
std::string raison_refus(int code, const std::string& detail, std::span<const std::uint8_t> debut) {
    if (code == SF_ERR_UNRECOGNISED_FORMAT) return t::pas_audio;
    // libsndfile refuses a header whose rate, channels or length is impossible before it hands over the
    // SF_INFO: a rate of 0 in a WAV header is said plainly, the rest as what it may be.
    if (detail.find("SF_INFO") != std::string::npos) {
        if (auto fe = frequence_wav(debut); fe && *fe == 0) return t::frequence_nulle;
        return std::string(t::en_tete_incoherent) + " (libsndfile : " + detail + ")";
    }
    return std::string(t::fichier_endommage) + " (libsndfile : " + detail + ")";
}

// The frames libsndfile finds in l.octets told a length of `vue` bytes (-1 if it refuses them so).
std::int64_t trames_vues(const LecteurAudio& l, sf_count_t vue) {
    OctetsSndfile sonde = l.octets;
    sonde.position = 0;
    sonde.vue = vue;
    sonde.appels_au_dela_max = 256;
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(plateforme::io_sndfile(), SFM_READ, &info, &sonde);
    if (!f) return -1;
    sf_close(f);
    return bouche_trou_de(info.frames, info) ? -1 : info.frames;
}

// The frames the header declares, when it says more than the file holds (libsndfile clips them to it): the
// same count told two far greater lengths. A count that follows the length told is no declaration.
std::int64_t trames_declarees(const LecteurAudio& l, std::span<const std::uint8_t> debut) {
    const std::int64_t a_l_ouverture = trames_si_plausibles(l.info);
    const std::int64_t en_tete = trames_en_tete(debut, l.info, l.octets.taille);
    if (en_tete > a_l_ouverture && en_tete < trames_plausibles && !bouche_trou_de(en_tete, l.info)) return en_tete;
    if (!longueur_declaree_lisible(l.info.format)) return a_l_ouverture;
    const std::int64_t d = trames_vues(l, l.octets.taille + (sf_count_t(1) << 40));
    if (d > a_l_ouverture && d < trames_plausibles && d == trames_vues(l, l.octets.taille + (sf_count_t(1) << 41)))
        return d;
    return a_l_ouverture;
}

// Opens l.octets (a file, bytes in memory, a short pipe's prefix).
std::optional<std::string> ouvrir_octets(LecteurAudio& l) {
    const auto debut = debut_de(l.octets, 4096);
    if (ogg(debut) && !entetes_ogg_complets(debut_de(l.octets, taille_debut_tube)))
        return std::string(t::fichier_endommage) + t::ogg_incomplet;
    l.octets.position = 0;
    l.fichier = sf_open_virtual(plateforme::io_sndfile(), SFM_READ, &l.info, &l.octets);
    if (!l.fichier) {
        const int code = sf_error(nullptr);
        const std::string detail = sf_strerror(nullptr);
        // Another file right behind a WAV file (two files in one stream): the first one alone.
        const std::int64_t fin = fin_riff(debut);
        if (fin > 12 && fin < l.octets.taille) {
            l.octets.taille = fin;
            l.octets.position = 0;
            l.info = {};
            l.fichier = sf_open_virtual(plateforme::io_sndfile(), SFM_READ, &l.info, &l.octets);
            if (l.fichier) l.second_fichier = fin;
        }
        if (!l.fichier) return raison_refus(code, detail, debut);
    }
    if (auto e = verifier(l)) return e;
    l.trames_annoncees = trames_declarees(l, debut);
    l.ogg_coupe = ogg(debut) && ogg_coupe(l.octets);
    return std::nullopt;
}

// The byte order of bare samples that go on a WAV or AIFF file (0: another container).
int boutisme_brut(std::span<const std::uint8_t> d) {
    if (fin_riff(d) >= 0) return SF_ENDIAN_LITTLE;
    if (d.size() >= 12 && std::memcmp(d.data(), "FORM", 4) == 0 && std::memcmp(d.data() + 8, "AIFF", 4) == 0)
        return SF_ENDIAN_BIG;
    return 0;
}

// After a placeholder size, the samples that follow are read on as bare samples of the same coding.
bool continuer_en_brut(LecteurAudio& l) {
    l.suite_brute = false;
    SF_INFO brut{};
    brut.samplerate = l.info.samplerate;
    brut.channels = l.info.channels;
    brut.format = SF_FORMAT_RAW | codage(l.info.format) | boutisme_brut(l.tube.debut);
    sf_close(l.fichier);
    l.tube.origine = l.tube.position;
    l.fichier = sf_open_virtual(io_tube(), SFM_READ, &brut, &l.tube);
    if (!l.fichier) return false;
    l.reste_fichier = -1;
    sf_command(l.fichier, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    sf_command(l.fichier, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

// libsndfile reads a whole block ahead of the frames it still has and drops the rest: on a stream those bytes
// would be lost to what follows, so it is never asked for more than it has.
sf_count_t lire_bloc(LecteurAudio& l, float* dest, std::size_t trames) {
    if (l.reste_fichier >= 0) trames = static_cast<std::size_t>(std::min<std::int64_t>(l.reste_fichier, trames));
    if (l.en_flux && decode_par_blocs(l.info.format))
        trames = l.tube.lectures_apres_fin > 0 ? 0 : std::min<std::size_t>(trames, 1024);
    if (trames == 0) return 0;
    const std::size_t valeurs = trames * static_cast<std::size_t>(l.info.channels);
    sf_count_t n;
    if (l.pcm16) {
        if (l.courts.size() < valeurs) l.courts.resize(valeurs);
        n = sf_readf_short(l.fichier, l.courts.data(), static_cast<sf_count_t>(trames));
        if (n > 0) en_flottants(l.courts.data(), dest, static_cast<std::size_t>(n) * l.info.channels);
    } else {
        n = sf_readf_float(l.fichier, dest, static_cast<sf_count_t>(trames));
        if (n > 0) ecreter(dest, static_cast<std::size_t>(n) * l.info.channels);
    }
    if (n > 0 && l.reste_fichier >= 0) l.reste_fichier -= n;
    return n;
}

// The stream goes on after libsndfile's end of the data: past a placeholder, the samples; otherwise a look
// at what follows, in case it is another file.
sf_count_t apres_la_fin(LecteurAudio& l, float* dest, std::size_t trames) {
    if (l.en_flux && l.tube.garder_queue && l.tube.fin) l.ogg_coupe = !page_de_fin_ogg(l.tube.queue);
    if (!l.en_flux || l.tube.fin || sf_error(l.fichier) != SF_ERR_NO_ERROR) return 0;
    if (l.suite_brute) return continuer_en_brut(l) ? lire_bloc(l, dest, trames) : 0;
    if (l.second_fichier >= 0 || l.tube.position != l.tube.lus) return 0;
    std::uint8_t d[4];
    const sf_count_t position = l.tube.position;
    if (puiser(l.tube, d, 4) == 4 && debut_de_fichier_audio(d)) l.second_fichier = position;
    return 0;
}

}  // namespace

LecteurAudio::~LecteurAudio() {
    if (fichier) sf_close(fichier);
    if (fd_a_fermer >= 0) ::close(fd_a_fermer);
}

namespace {

// The format of the bytes in l.tube's prefix (0 if libsndfile does not open them), told `vue` bytes.
int format_du_prefixe(const LecteurAudio& l, sf_count_t vue) {
    auto prefixe = plateforme::octets_memoire(l.tube.debut);
    prefixe.vue = vue;
    prefixe.appels_au_dela_max = 256;
    SF_INFO info{};
    SNDFILE* sonde = sf_open_virtual(plateforme::io_sndfile(), SFM_READ, &info, &prefixe);
    if (!sonde) return 0;
    sf_close(sonde);
    return info.format;
}

// A stream longer than the prefix: its format, read from the prefix, says whether it can stream.
std::optional<std::string> ouvrir_flux(LecteurAudio& l) {
    if (!entetes_ogg_complets(l.tube.debut)) return std::string(t::fichier_endommage) + t::ogg_incomplet;
    SF_INFO info{};
    info.format = format_du_prefixe(l, static_cast<sf_count_t>(l.tube.debut.size()));
    if (!info.format) {
        const int code = sf_error(nullptr);
        const std::string detail = sf_strerror(nullptr);
        // A whole WAV file in the prefix, then more: the first file, from memory.
        if (fin_riff(l.tube.debut) > 12 && fin_riff(l.tube.debut) < static_cast<std::int64_t>(l.tube.debut.size())) {
            l.octets = plateforme::octets_memoire(l.tube.debut);
            return ouvrir_octets(l);
        }
        // Some readers refuse a data chunk longer than the file: those that declare their length are asked
        // again, told more.
        if (conteneur_a_longueur_declaree(l.tube.debut)) info.format = format_du_prefixe(l, longueur_gonflee);
        if (!info.format || !longueur_declaree_lisible(info.format))
            return raison_refus(code, detail, l.tube.debut) + t::en_flux_seulement;
    }
    if (!lisible_en_flux(info.format))
        return std::string(t::flux_impossible) + nom_format(info.format) + t::flux_impossible_fin;
    l.en_flux = true;
    l.tube.position = 0;
    l.fichier = sf_open_virtual(io_tube(), SFM_READ, &l.info, &l.tube);
    l.tube.lectures_apres_fin = 0;
    if (!l.fichier) return raison_refus(sf_error(nullptr), sf_strerror(nullptr), l.tube.debut) + t::en_flux_seulement;
    if (auto e = verifier(l)) return e;
    if (majeur(l.info.format) == SF_FORMAT_OGG) {
        l.tube.garder_queue = true;
        const std::size_t n = std::min(l.tube.debut.size(), taille_queue);
        l.tube.queue.assign(l.tube.debut.end() - static_cast<std::ptrdiff_t>(n), l.tube.debut.end());
    }
    const std::int64_t annoncees = trames_si_plausibles(l.info);
    if (annoncees > 0 && bouche_trou_de(annoncees, l.info))
        l.suite_brute = boutisme_brut(l.tube.debut) != 0;
    else
        l.trames_annoncees = annoncees;
    // A W64 header read with the pipe's huge length: its data chunk's own size.
    if (const std::int64_t n = trames_en_tete(l.tube.debut, l.info, -1);
        annoncees < 0 && n > 0 && n < trames_plausibles && !bouche_trou_de(n, l.info))
        l.trames_annoncees = n;
    return std::nullopt;
}

// Headerless samples: nothing to recognise, the stream is read as it comes.
std::optional<std::string> ouvrir_flux_brut(LecteurAudio& l) {
    l.en_flux = true;
    l.fichier = sf_open_virtual(io_tube(), SFM_READ, &l.info, &l.tube);
    if (!l.fichier) return raison_refus(sf_error(nullptr), sf_strerror(nullptr), {});
    return verifier(l);
}

// Fills the prefix: up to its size, the end of the input, or, from a descriptor and `presse`, a quarter of a
// second (a live source at the line's pace is not kept waiting for a megabyte).
void remplir_debut(SourceTube& s, bool presse) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (!s.fin && s.debut.size() < s.taille_debut) {
        std::size_t voulu = std::min<std::size_t>(s.taille_debut - s.debut.size(), 65536);
        if (s.fd >= 0) {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
            pollfd p{s.fd, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, reste.count())));
            if (r < 0 && errno == EINTR) {
                if (arret_lectures.load(std::memory_order_relaxed)) s.fin = true;
                continue;
            }
            if (r == 0 && s.lus > 0 && presse) return;  // the time is up, and something came
            int disponibles = 0;                        // what has come, so that the read does not wait for more
            if (r > 0 && ::ioctl(s.fd, FIONREAD, &disponibles) == 0)
                voulu = std::min(voulu, static_cast<std::size_t>(std::max(disponibles, 1)));
        }
        puiser(s, nullptr, static_cast<sf_count_t>(voulu));
    }
}

std::optional<std::string> ouvrir_tube(LecteurAudio& l, int fd, std::span<const std::uint8_t> simule,
                                       std::size_t taille_debut) {
    l.tube = SourceTube{};
    l.tube.fd = fd;
    l.tube.simule = simule;
    if ((l.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) return ouvrir_flux_brut(l);
    l.tube.taille_debut = std::max<std::size_t>(taille_debut, 16);
    l.tube.debut.reserve(l.tube.taille_debut);
    remplir_debut(l.tube, true);
    // Cut short by time, a prefix that libsndfile cannot yet make out waits for the rest of its megabyte.
    if (!l.tube.fin && l.tube.debut.size() < l.tube.taille_debut &&
        (ogg(l.tube.debut) ? !entetes_ogg_complets(l.tube.debut)
                           : format_du_prefixe(l, static_cast<sf_count_t>(l.tube.debut.size())) == 0))
        remplir_debut(l.tube, false);
    l.tube.taille_debut = l.tube.debut.size();  // what came in time: the probes' jumps go no further
    if (l.tube.lus == 0) return t::fichier_vide;
    if (!l.tube.fin) return ouvrir_flux(l);
    // The whole input is in the prefix: read from memory, as the same file by name.
    l.octets = plateforme::octets_memoire(l.tube.debut);
    return ouvrir_octets(l);
}

// A descriptor that is no regular file (a pipe, a named pipe, a terminal) goes through the prefix.
std::optional<std::string> ouvrir_descripteur(LecteurAudio& l, int fd, bool fermer) {
    if (fermer) l.fd_a_fermer = fd;
    struct stat st {};
    const bool regulier = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regulier) return ouvrir_tube(l, fd, {}, taille_debut_tube);
    const off_t depart = std::max<off_t>(0, ::lseek(fd, 0, SEEK_CUR));
    if (st.st_size <= depart) return t::fichier_vide;
    l.octets = plateforme::octets_fichier(fd, depart, st.st_size - depart);
    return ouvrir_octets(l);
}

// With l.info as libsndfile should take it (zero, or the form of headerless samples).
std::optional<std::string> ouvrir_avec_info(LecteurAudio& l, const std::string& chemin) {
    if (chemin == "-") return ouvrir_descripteur(l, STDIN_FILENO, false);
    int fd;
    // A FIFO's open waits for its writer; a signal that asks the stop ends the wait.
    while ((fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR)
        if (arret_lectures.load(std::memory_order_relaxed)) return t::ouverture_interrompue;
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return t::fichier_introuvable;
        if (errno == EACCES || errno == EPERM) return t::acces_refuse;
        return std::string(t::erreur_lecture) + std::strerror(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return t::est_un_dossier;
    }
    return ouvrir_descripteur(l, fd, true);
}

}  // namespace

std::optional<std::string> ouvrir_chemin(LecteurAudio& l, const std::string& chemin) {
    l.info = {};
    return ouvrir_avec_info(l, chemin);
}

std::optional<std::string> ouvrir_brut(LecteurAudio& l, const std::string& chemin, int sous_type, int freq_ech,
                                       int canaux) {
    l.info = {};
    l.info.format = SF_FORMAT_RAW | sous_type | SF_ENDIAN_LITTLE;
    l.info.samplerate = freq_ech;
    l.info.channels = canaux;
    auto e = ouvrir_avec_info(l, chemin);
    // No header to believe: a stream ends where its bytes end, and libsndfile's length of the pipe is no length.
    struct stat st {};
    const bool flux = chemin == "-" ? ::fstat(STDIN_FILENO, &st) == 0 && !S_ISREG(st.st_mode) : l.en_flux;
    if (!e && flux) l.trames_annoncees = -1;
    return e;
}

std::optional<std::string> ouvrir_tube_simule(LecteurAudio& l, std::span<const std::uint8_t> octets,
                                              std::size_t taille_debut) {
    l.info = {};
    return ouvrir_tube(l, -1, octets, taille_debut);
}

std::optional<std::string> ouvrir_memoire(LecteurAudio& l, std::span<const std::uint8_t> octets) {
    l.info = {};
    if (octets.empty()) return t::fichier_vide;
    l.octets = plateforme::octets_memoire(octets);
    return ouvrir_octets(l);
}

namespace {

// The fixed-rate codecs spend at least two bits a sample: more frames than 4 a byte (8 for the smallest
// mono codings, with room for a block's header) are made up by the decoder from a length it was told.
bool codage_a_debit_fixe(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_GSM610:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_VOX_ADPCM:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_G723_24:
    case SF_FORMAT_G723_40: return true;
    default: return false;
    }
}

std::int64_t trames_possibles(const LecteurAudio& l) {
    const std::int64_t octets = l.en_flux ? l.tube.lus : l.octets.taille;
    return 8 * octets + 4096;
}

}  // namespace

std::size_t lire_trames(LecteurAudio& l, float* dest, std::size_t trames, std::optional<std::string>& erreur) {
    if (!l.fichier) return 0;
    if (codage_a_debit_fixe(l.info.format)) {
        const std::int64_t reste = trames_possibles(l) - l.trames_lues;
        if (reste <= 0) return 0;
        trames = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(trames), reste));
    }
    sf_count_t n = lire_bloc(l, dest, trames);
    if (n <= 0) n = apres_la_fin(l, dest, trames);
    if (n <= 0) {
        if (l.fichier && sf_error(l.fichier) != SF_ERR_NO_ERROR)
            erreur = std::string(t::fichier_endommage) + " (libsndfile : " + sf_strerror(l.fichier) + ")";
        return 0;
    }
    l.trames_lues += n;
    return static_cast<std::size_t>(n);
}

void demander_arret_lectures() { arret_lectures.store(true, std::memory_order_relaxed); }

std::optional<std::string> verifier_fin(const LecteurAudio& l) {
    if (l.trames_annoncees > 0 && l.trames_lues < l.trames_annoncees) {
        char b[128];
        std::snprintf(b, sizeof b, " (%.3f%s%.3f%s)", double(l.trames_lues) / l.info.samplerate, t::lues_sur,
                      double(l.trames_annoncees) / l.info.samplerate, t::annoncees);
        return std::string(t::fichier_tronque) + b;
    }
    if (l.ogg_coupe) return std::string(t::fichier_tronque) + t::ogg_sans_fin;
    if (l.second_fichier >= 0) return std::string(t::suite_non_lue) + std::to_string(l.second_fichier);
    return std::nullopt;
}

}  // namespace recepteur
