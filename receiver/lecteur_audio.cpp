#include "lecteur_audio.h"

#include "textes_recepteur.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recepteur {

namespace {

namespace t = textes;

constexpr std::size_t taille_debut_tube = 1 << 20;

// ---- standard input as a pipe ------------------------------------------------------------------------------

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
            std::memcpy(p, s.simule.data() + s.lus, static_cast<std::size_t>(k));
        } else {
            k = ::read(s.fd, p, voulu);
        }
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            s.fin = true;
            break;
        }
        // Keep what falls inside the prefix, so that the probes may read it again.
        if (static_cast<std::size_t>(s.lus) < taille_debut_tube) {
            std::size_t garde = std::min<std::size_t>(static_cast<std::size_t>(k), taille_debut_tube - s.lus);
            s.debut.insert(s.debut.end(), p, p + garde);
        }
        s.lus += k;
        total += k;
    }
    return total;
}

sf_count_t tube_longueur(void*) { return SF_COUNT_MAX / 4; }

// Seeks only move the position; the read that follows fetches what it needs. libsndfile takes any input as
// seekable and, in a WAV file, jumps past the whole data chunk to look for chunks behind it, then comes back:
// a jump beyond the kept prefix is answered as the end of the input and never read, so the samples stay
// ahead of us; within the prefix, the bytes skipped are kept there anyway.
sf_count_t tube_seek(sf_count_t decalage, int origine, void* u) {
    auto& s = *static_cast<SourceTube*>(u);
    sf_count_t cible = origine == SEEK_SET ? decalage : origine == SEEK_CUR ? s.position + decalage : -1;
    if (cible < 0) return -1;
    s.position = cible;
    return s.position;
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
    if (fait < n && s.position > s.lus && s.position <= static_cast<sf_count_t>(taille_debut_tube))
        puiser(s, nullptr, s.position - s.lus);
    if (fait < n && s.position == s.lus) {
        sf_count_t k = puiser(s, dest + fait, n - fait);
        fait += k;
        s.position += k;
    }
    return fait;
}

sf_count_t tube_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t tube_tell(void* u) { return static_cast<SourceTube*>(u)->position; }

// ---- memory ------------------------------------------------------------------------------------------------

sf_count_t memoire_longueur(void* u) { return static_cast<sf_count_t>(static_cast<SourceMemoire*>(u)->octets.size()); }

sf_count_t memoire_seek(sf_count_t decalage, int origine, void* u) {
    auto& s = *static_cast<SourceMemoire*>(u);
    sf_count_t taille = static_cast<sf_count_t>(s.octets.size());
    sf_count_t cible = origine == SEEK_SET ? decalage : origine == SEEK_CUR ? s.position + decalage : taille + decalage;
    if (cible < 0) return -1;
    s.position = std::min(cible, taille);
    return s.position;
}

sf_count_t memoire_read(void* ptr, sf_count_t n, void* u) {
    auto& s = *static_cast<SourceMemoire*>(u);
    sf_count_t k = std::clamp<sf_count_t>(static_cast<sf_count_t>(s.octets.size()) - s.position, 0, n);
    if (k > 0) std::memcpy(ptr, s.octets.data() + s.position, static_cast<std::size_t>(k));
    s.position += k;
    return k;
}

sf_count_t memoire_tell(void* u) { return static_cast<SourceMemoire*>(u)->position; }

// ---- common ------------------------------------------------------------------------------------------------

// Data sizes that writers put in a header they cannot come back to (0x7FFFF000 from sox, all ones, ...).
constexpr double bouche_trou = 0x7FFF0000;

int octets_par_echantillon(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_ALAW: case SF_FORMAT_ULAW: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    }
    return 0;  // compressed: no size to compare
}

// libsndfile cuts a data chunk that runs past the end of the file to what is there and notes it in its log
// ("data : 16000 (should be 4956)"). A size of 0 or a placeholder is no cut.
bool taille_donnees_corrigee(SNDFILE* f) {
    std::string journal(16384, '\0');
    sf_command(f, SFC_GET_LOG_INFO, journal.data(), static_cast<int>(journal.size()));
    for (std::size_t p = journal.find("data : "); p != std::string::npos; p = journal.find("data : ", p + 1)) {
        std::size_t fin = journal.find('\n', p);
        std::string ligne = journal.substr(p, fin == std::string::npos ? std::string::npos : fin - p);
        if (ligne.find("(should be") == std::string::npos) continue;
        unsigned long long annonce = std::strtoull(ligne.c_str() + 7, nullptr, 10);
        if (annonce != 0 && double(annonce) < bouche_trou) return true;
    }
    return false;
}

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
    l.pcm16 = (l.info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    l.donnees_tronquees = taille_donnees_corrigee(l.fichier);
    // Through the pipe libsndfile sees a huge file; other formats than WAV derive their length from it, and a
    // writer that cannot seek back leaves a placeholder in the WAV header.
    const bool tube = l.tube.lus > 0;
    const bool wav = (l.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
    const double octets = double(l.info.frames) * l.info.channels * octets_par_echantillon(l.info.format);
    if (l.info.frames > 0 && l.info.frames < SF_COUNT_MAX / 8 && (!tube || (wav && octets > 0 && octets < bouche_trou)))
        l.trames_annoncees = l.info.frames;
    sf_command(l.fichier, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // Integer files are read as integer / 2^(bits-1); a float file may hold anything: clip it to [-1, 1].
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

// libsndfile refuses a header whose rate is 0 before it hands over the SF_INFO; say so plainly. Its own
// detail follows a damaged file's reason.
std::string raison_refus(SNDFILE* f) {
    std::string detail = sf_strerror(f);
    if (detail.find("SF_INFO") != std::string::npos) return t::frequence_nulle;
    if (sf_error(f) == SF_ERR_UNRECOGNISED_FORMAT) return t::pas_audio;
    return std::string(t::fichier_endommage) + " (libsndfile : " + detail + ")";
}

}  // namespace

LecteurAudio::~LecteurAudio() {
    if (fichier) sf_close(fichier);
    if (fd_a_fermer >= 0) ::close(fd_a_fermer);
}

namespace {

std::optional<std::string> ouvrir_tube(LecteurAudio& l, int fd, std::span<const std::uint8_t> simule) {
    static SF_VIRTUAL_IO io{tube_longueur, tube_seek, tube_read, tube_write, tube_tell};
    l.tube = SourceTube{};
    l.tube.fd = fd;
    l.tube.simule = simule;
    l.fichier = sf_open_virtual(&io, SFM_READ, &l.info, &l.tube);
    if (!l.fichier && l.tube.lus == 0) return t::fichier_vide;
    if (!l.fichier) return raison_refus(nullptr);
    return verifier(l);
}

// A descriptor that is no regular file (a pipe, a named pipe, a terminal) goes through the virtual I/O.
std::optional<std::string> ouvrir_descripteur(LecteurAudio& l, int fd, bool fermer) {
    struct stat st {};
    const bool regulier = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regulier && st.st_size == 0) {
        if (fermer) ::close(fd);
        return t::fichier_vide;
    }
    if (!regulier) {
        if (fermer) l.fd_a_fermer = fd;
        return ouvrir_tube(l, fd, {});
    }
    l.fichier = sf_open_fd(fd, SFM_READ, &l.info, fermer ? SF_TRUE : SF_FALSE);  // closes fd, also on failure
    if (!l.fichier) return raison_refus(nullptr);
    return verifier(l);
}

// With l.info as libsndfile should take it (zero, or the form of headerless samples).
std::optional<std::string> ouvrir_avec_info(LecteurAudio& l, const std::string& chemin) {
    if (chemin == "-") return ouvrir_descripteur(l, STDIN_FILENO, false);
    int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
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
    const bool flux = chemin == "-" ? ::fstat(STDIN_FILENO, &st) == 0 && !S_ISREG(st.st_mode) : l.fd_a_fermer >= 0;
    if (!e && flux) l.trames_annoncees = -1;
    return e;
}

std::optional<std::string> ouvrir_tube_simule(LecteurAudio& l, std::span<const std::uint8_t> octets) {
    l.info = {};
    return ouvrir_tube(l, -1, octets);
}

std::optional<std::string> ouvrir_memoire(LecteurAudio& l, std::span<const std::uint8_t> octets) {
    static SF_VIRTUAL_IO io{memoire_longueur, memoire_seek, memoire_read, tube_write, memoire_tell};
    l.info = {};
    if (octets.empty()) return t::fichier_vide;
    l.memoire = SourceMemoire{octets, 0};
    l.fichier = sf_open_virtual(&io, SFM_READ, &l.info, &l.memoire);
    if (!l.fichier) return raison_refus(nullptr);
    return verifier(l);
}

std::size_t lire_trames(LecteurAudio& l, float* dest, std::size_t trames, std::optional<std::string>& erreur) {
    if (!l.fichier) return 0;
    sf_count_t n;
    if (l.pcm16) {
        const std::size_t valeurs = trames * static_cast<std::size_t>(l.info.channels);
        if (l.courts.size() < valeurs) l.courts.resize(valeurs);
        n = sf_readf_short(l.fichier, l.courts.data(), static_cast<sf_count_t>(trames));
        const std::size_t lues = n > 0 ? static_cast<std::size_t>(n) * static_cast<std::size_t>(l.info.channels) : 0;
        en_flottants(l.courts.data(), dest, lues);
    } else {
        n = sf_readf_float(l.fichier, dest, static_cast<sf_count_t>(trames));
    }
    if (n <= 0) {
        int e = sf_error(l.fichier);
        if (e != SF_ERR_NO_ERROR)
            erreur = std::string(t::fichier_endommage) + " (libsndfile : " + sf_strerror(l.fichier) + ")";
        return 0;
    }
    l.trames_lues += n;
    return static_cast<std::size_t>(n);
}

std::optional<std::string> verifier_fin(const LecteurAudio& l) {
    if (l.trames_annoncees > 0 && l.trames_lues < l.trames_annoncees) {
        char b[128];
        std::snprintf(b, sizeof b, " (%.3f%s%.3f%s)", double(l.trames_lues) / l.info.samplerate, t::lues_sur,
                      double(l.trames_annoncees) / l.info.samplerate, t::annoncees);
        return std::string(t::fichier_tronque) + b;
    }
    if (l.donnees_tronquees) return std::string(t::fichier_tronque);
    return std::nullopt;
}

}  // namespace recepteur
