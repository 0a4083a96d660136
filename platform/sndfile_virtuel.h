// libsndfile's virtual I/O over bytes we hold: a span in memory or a regular file read by position, both read
// only, or a vector that grows as libsndfile writes. Header only: the libraries that use it link libsndfile,
// platform itself does not. The length told to libsndfile may differ from the bytes there are (`vue`): reads
// past the real end find nothing, which lets a caller see what a header declares beyond a cut.
#pragma once

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

namespace plateforme {

struct OctetsSndfile {
    std::span<const std::uint8_t> memoire;          // read from here,
    int fd = -1;                                    // or from this file (pread), `taille` bytes long
    sf_count_t depart = 0;                          // from this offset in it,
    std::vector<std::uint8_t>* ecriture = nullptr;  // or written here
    sf_count_t taille = 0;                          // bytes there are (reading)
    sf_count_t vue = -1;                            // length told to libsndfile; -1: `taille`
    sf_count_t position = 0;
    // Calls allowed past the real end before every read there finds nothing and the position reads as the
    // end (0: no limit): a parser that walks a length it was told cannot turn for ever.
    long appels_au_dela_max = 0;
    long appels_au_dela = 0;
};

inline OctetsSndfile octets_memoire(std::span<const std::uint8_t> o) {
    OctetsSndfile s;
    s.memoire = o;
    s.taille = static_cast<sf_count_t>(o.size());
    return s;
}

inline OctetsSndfile octets_fichier(int fd, sf_count_t depart, sf_count_t taille) {
    OctetsSndfile s;
    s.fd = fd;
    s.depart = depart;
    s.taille = taille;
    return s;
}

inline OctetsSndfile octets_ecriture(std::vector<std::uint8_t>& v) {
    OctetsSndfile s;
    s.ecriture = &v;
    return s;
}

namespace detail_sndfile {

inline OctetsSndfile& source(void* u) { return *static_cast<OctetsSndfile*>(u); }

inline sf_count_t longueur(void* u) {
    auto& s = source(u);
    if (s.ecriture) return static_cast<sf_count_t>(s.ecriture->size());
    return s.vue >= 0 ? s.vue : s.taille;
}

inline bool epuise(OctetsSndfile& s) {
    if (s.ecriture || s.appels_au_dela_max == 0 || s.position < s.taille) return false;
    return ++s.appels_au_dela > s.appels_au_dela_max;
}

inline sf_count_t chercher(sf_count_t decalage, int origine, void* u) {
    auto& s = source(u);
    const sf_count_t base = origine == SEEK_SET ? 0 : origine == SEEK_CUR ? s.position : longueur(u);
    if (base + decalage < 0) return -1;
    s.position = epuise(s) ? longueur(u) : base + decalage;
    return s.position;
}

inline sf_count_t lire(void* destination, sf_count_t n, void* u) {
    auto& s = source(u);
    if (s.ecriture) {
        const sf_count_t reste = std::max<sf_count_t>(0, longueur(u) - s.position);
        const sf_count_t k = std::min(n, reste);
        if (k > 0) std::memcpy(destination, s.ecriture->data() + s.position, static_cast<std::size_t>(k));
        s.position += k;
        return k;
    }
    if (epuise(s)) return 0;
    const sf_count_t k = std::clamp<sf_count_t>(s.taille - s.position, 0, n);
    if (k <= 0) return 0;
    if (s.fd < 0) {
        std::memcpy(destination, s.memoire.data() + s.position, static_cast<std::size_t>(k));
        s.position += k;
        return k;
    }
    auto* d = static_cast<std::uint8_t*>(destination);
    sf_count_t fait = 0;
    while (fait < k) {
        const ssize_t r = ::pread(s.fd, d + fait, static_cast<std::size_t>(k - fait), s.depart + s.position + fait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        fait += r;
    }
    s.position += fait;
    return fait;
}

inline sf_count_t ecrire(const void* source_octets, sf_count_t n, void* u) {
    auto& s = source(u);
    if (!s.ecriture) return 0;
    const auto* o = static_cast<const std::uint8_t*>(source_octets);
    const auto position = static_cast<std::size_t>(s.position), taille = static_cast<std::size_t>(n);
    if (position == s.ecriture->size()) {
        s.ecriture->insert(s.ecriture->end(), o, o + taille);  // the usual case: appending
    } else {
        if (position + taille > s.ecriture->size()) s.ecriture->resize(position + taille);
        std::memcpy(s.ecriture->data() + position, o, taille);
    }
    s.position += n;
    return n;
}

inline sf_count_t dire_position(void* u) {
    auto& s = source(u);
    if (!s.ecriture && s.appels_au_dela_max > 0 && s.appels_au_dela > s.appels_au_dela_max) return longueur(u);
    return s.position;
}

}  // namespace detail_sndfile

// The callbacks, for sf_open_virtual with an OctetsSndfile as user data.
inline SF_VIRTUAL_IO* io_sndfile() {
    static SF_VIRTUAL_IO io{detail_sndfile::longueur, detail_sndfile::chercher, detail_sndfile::lire,
                            detail_sndfile::ecrire, detail_sndfile::dire_position};
    return &io;
}

}  // namespace plateforme
