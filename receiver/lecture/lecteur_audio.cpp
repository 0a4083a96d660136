#include "recepteur/lecture/lecteur_audio.h"

#include "recepteur/lecture/entetes_conteneur.h"
#include "recepteur/lecture/tube.h"
#include "recepteur/textes/textes_recepteur.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace recepteur::inline lecture {

namespace {

namespace t = textes;

using plateforme::Echec;
using plateforme::OctetsSndfile;
using plateforme::Resultat;

Resultat<> verifier(LecteurAudio& l) {
    auto refuser = [&](std::string raison) -> Resultat<> {
        sf_close(l.fichier);
        l.fichier = nullptr;
        return Echec{std::move(raison)};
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
    return plateforme::reussite();
}

// By eight at a time, which the compiler turns into vector instructions at -O2 (wider ones where the processor
// has them: each value is exact, whatever the width).
[[gnu::target_clones("avx2", "default")]] void en_flottants(const std::int16_t* __restrict source,
                                                           float* __restrict dest, std::size_t n) {
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8)
        for (std::size_t j = 0; j < 8; ++j) dest[k + j] = static_cast<float>(source[k + j]) * (1.0f / 32768);
    for (; k < n; ++k) dest[k] = static_cast<float>(source[k]) * (1.0f / 32768);
}

// A float file may hold anything: one wild sample must cost no more than the samples around it.
void ecreter(float* x, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) x[k] = x[k] != x[k] ? 0.0f : std::clamp(x[k], -1.0f, 1.0f);
}

// A damaged file's reason, with libsndfile's own detail.
std::string endommage_selon_libsndfile(const std::string& detail) {
    return std::string(t::fichier_endommage) + " (libsndfile : " + detail + ")";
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
    return endommage_selon_libsndfile(detail);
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
Resultat<> ouvrir_octets(LecteurAudio& l) {
    const auto debut = debut_de(l.octets, 4096);
    if (ogg(debut) && !entetes_ogg_complets(debut_de(l.octets, taille_debut_tube)))
        return Echec{std::string(t::fichier_endommage) + t::ogg_incomplet};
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
        if (!l.fichier) return Echec{raison_refus(code, detail, debut)};
    }
    if (auto v = verifier(l); !v) return v;
    l.trames_annoncees = trames_declarees(l, debut);
    l.ogg_coupe = ogg(debut) && ogg_coupe(l.octets);
    return plateforme::reussite();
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
Resultat<> ouvrir_flux(LecteurAudio& l) {
    if (!entetes_ogg_complets(l.tube.debut)) return Echec{std::string(t::fichier_endommage) + t::ogg_incomplet};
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
            return Echec{raison_refus(code, detail, l.tube.debut) + t::en_flux_seulement};
    }
    if (!lisible_en_flux(info.format))
        return Echec{std::string(t::flux_impossible) + nom_format(info.format) + t::flux_impossible_fin};
    l.en_flux = true;
    l.tube.position = 0;
    l.fichier = sf_open_virtual(io_tube(), SFM_READ, &l.info, &l.tube);
    l.tube.lectures_apres_fin = 0;
    if (!l.fichier)
        return Echec{raison_refus(sf_error(nullptr), sf_strerror(nullptr), l.tube.debut) + t::en_flux_seulement};
    if (auto v = verifier(l); !v) return v;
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
    return plateforme::reussite();
}

// Headerless samples: nothing to recognise, the stream is read as it comes.
Resultat<> ouvrir_flux_brut(LecteurAudio& l) {
    l.en_flux = true;
    l.fichier = sf_open_virtual(io_tube(), SFM_READ, &l.info, &l.tube);
    if (!l.fichier) return Echec{raison_refus(sf_error(nullptr), sf_strerror(nullptr), {})};
    return verifier(l);
}

Resultat<> ouvrir_tube(LecteurAudio& l, int fd, std::span<const std::uint8_t> simule, std::size_t taille_debut) {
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
    if (l.tube.lus == 0) return Echec{t::fichier_vide};
    if (!l.tube.fin) return ouvrir_flux(l);
    // The whole input is in the prefix: read from memory, as the same file by name.
    l.octets = plateforme::octets_memoire(l.tube.debut);
    return ouvrir_octets(l);
}

// A descriptor that is no regular file (a pipe, a named pipe, a terminal) goes through the prefix.
Resultat<> ouvrir_descripteur(LecteurAudio& l, int fd, bool fermer) {
    if (fermer) l.fd_a_fermer = fd;
    struct stat st {};
    const bool regulier = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regulier) return ouvrir_tube(l, fd, {}, taille_debut_tube);
    const off_t depart = std::max<off_t>(0, ::lseek(fd, 0, SEEK_CUR));
    if (st.st_size <= depart) return Echec{t::fichier_vide};
    l.octets = plateforme::octets_fichier(fd, depart, st.st_size - depart);
    return ouvrir_octets(l);
}

// With l.info as libsndfile should take it (zero, or the form of headerless samples).
Resultat<> ouvrir_avec_info(LecteurAudio& l, const std::string& chemin) {
    if (chemin == "-") return ouvrir_descripteur(l, STDIN_FILENO, false);
    int fd;
    // A FIFO's open waits for its writer; a signal that asks the stop ends the wait.
    while ((fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR)
        if (arret_tubes_demande()) return Echec{t::ouverture_interrompue};
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Echec{t::fichier_introuvable};
        if (errno == EACCES || errno == EPERM) return Echec{t::acces_refuse};
        return Echec{std::string(t::erreur_lecture) + std::strerror(errno)};
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Echec{t::est_un_dossier};
    }
    return ouvrir_descripteur(l, fd, true);
}

}  // namespace

Resultat<> ouvrir_chemin(LecteurAudio& l, const std::string& chemin) {
    l.info = {};
    return ouvrir_avec_info(l, chemin);
}

Resultat<> ouvrir_brut(LecteurAudio& l, const std::string& chemin, int sous_type, int freq_ech, int canaux) {
    l.info = {};
    l.info.format = SF_FORMAT_RAW | sous_type | SF_ENDIAN_LITTLE;
    l.info.samplerate = freq_ech;
    l.info.channels = canaux;
    auto ouvert = ouvrir_avec_info(l, chemin);
    // No header to believe: a stream ends where its bytes end, and libsndfile's length of the pipe is no length.
    struct stat st {};
    const bool flux = chemin == "-" ? ::fstat(STDIN_FILENO, &st) == 0 && !S_ISREG(st.st_mode) : l.en_flux;
    if (ouvert && flux) l.trames_annoncees = -1;
    return ouvert;
}

Resultat<> ouvrir_tube_simule(LecteurAudio& l, std::span<const std::uint8_t> octets, std::size_t taille_debut) {
    l.info = {};
    return ouvrir_tube(l, -1, octets, taille_debut);
}

Resultat<> ouvrir_memoire(LecteurAudio& l, std::span<const std::uint8_t> octets) {
    l.info = {};
    if (octets.empty()) return Echec{t::fichier_vide};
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

Resultat<std::size_t> lire_trames(LecteurAudio& l, float* dest, std::size_t trames) {
    if (!l.fichier) return std::size_t{0};
    if (codage_a_debit_fixe(l.info.format)) {
        const std::int64_t reste = trames_possibles(l) - l.trames_lues;
        if (reste <= 0) return std::size_t{0};
        trames = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(trames), reste));
    }
    sf_count_t n = lire_bloc(l, dest, trames);
    if (n <= 0) n = apres_la_fin(l, dest, trames);
    if (n <= 0) {
        if (l.fichier && sf_error(l.fichier) != SF_ERR_NO_ERROR)
            return Echec{endommage_selon_libsndfile(sf_strerror(l.fichier))};
        return std::size_t{0};
    }
    l.trames_lues += n;
    return static_cast<std::size_t>(n);
}

void demander_arret_lectures() { demander_arret_tubes(); }

bool lisible_par_morceaux(const LecteurAudio& l) {
    if (!l.fichier || l.en_flux || l.suite_brute || l.trames_lues != 0 || l.reste_fichier <= 0) return false;
    switch (majeur(l.info.format)) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_RAW: break;
    default: return false;
    }
    switch (codage(l.info.format)) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return true;
    default: return false;
    }
}

Resultat<> ouvrir_copie(LecteurAudio& copie, const LecteurAudio& l) {
    if (!lisible_par_morceaux(l)) return Echec{t::erreur_lecture};
    copie.octets = l.octets;
    copie.octets.position = 0;
    copie.info = {};
    if (majeur(l.info.format) == SF_FORMAT_RAW) copie.info = l.info;
    {
        // libsndfile keeps an opening's errors in globals: the threads' copies are opened one at a time.
        static std::mutex ouvertures;
        std::lock_guard verrou(ouvertures);
        copie.fichier = sf_open_virtual(plateforme::io_sndfile(), SFM_READ, &copie.info, &copie.octets);
    }
    if (!copie.fichier) return Echec{t::erreur_lecture};
    if (copie.info.format != l.info.format || copie.info.channels != l.info.channels ||
        copie.info.samplerate != l.info.samplerate || copie.info.frames != l.info.frames) {
        sf_close(copie.fichier);
        copie.fichier = nullptr;
        return Echec{t::erreur_lecture};
    }
    return verifier(copie);
}

Resultat<std::size_t> lire_trames_pcm16(LecteurAudio& l, std::int16_t* dest, std::size_t trames) {
    if (!l.fichier || !l.pcm16) return Echec{t::erreur_lecture};
    if (l.reste_fichier >= 0) trames = static_cast<std::size_t>(std::min<std::int64_t>(l.reste_fichier, trames));
    const sf_count_t n = trames == 0 ? 0 : sf_readf_short(l.fichier, dest, static_cast<sf_count_t>(trames));
    if (n <= 0) {
        if (sf_error(l.fichier) != SF_ERR_NO_ERROR) return Echec{endommage_selon_libsndfile(sf_strerror(l.fichier))};
        return std::size_t{0};
    }
    if (l.reste_fichier >= 0) l.reste_fichier -= n;
    l.trames_lues += n;
    return static_cast<std::size_t>(n);
}

Resultat<> positionner(LecteurAudio& l, std::int64_t trame) {
    if (!l.fichier || l.info.frames <= 0 || trame < 0 || trame > l.info.frames ||
        sf_seek(l.fichier, static_cast<sf_count_t>(trame), SEEK_SET) != trame)
        return Echec{std::string(t::erreur_lecture) + sf_strerror(l.fichier)};
    l.trames_lues = trame;
    l.reste_fichier = l.info.frames - trame;
    return plateforme::reussite();
}

Resultat<> verifier_fin(const LecteurAudio& l) {
    if (l.trames_annoncees > 0 && l.trames_lues < l.trames_annoncees) {
        char b[128];
        std::snprintf(b, sizeof b, " (%.3f%s%.3f%s)", double(l.trames_lues) / l.info.samplerate, t::lues_sur,
                      double(l.trames_annoncees) / l.info.samplerate, t::annoncees);
        return Echec{std::string(t::fichier_tronque) + b};
    }
    if (l.ogg_coupe) return Echec{std::string(t::fichier_tronque) + t::ogg_sans_fin};
    if (l.second_fichier >= 0) return Echec{std::string(t::suite_non_lue) + std::to_string(l.second_fichier)};
    return plateforme::reussite();
}

}  // namespace recepteur::inline lecture
