#include "extrait.h"

#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/textes/textes_recepteur.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace fenetre_recepteur {

std::vector<float> Extrait::voie(int canal) const {
    std::vector<float> v;
    if (canal < 0 || canal >= canaux) return v;
    const std::size_t c = static_cast<std::size_t>(canaux);
    v.reserve(echantillons.size() / c);
    for (std::size_t k = static_cast<std::size_t>(canal); k < echantillons.size(); k += c) v.push_back(echantillons[k]);
    return v;
}

plateforme::Resultat<> lire_extrait(const std::string& chemin, std::int64_t premiere, std::int64_t trames,
                                    Extrait& sortie) {
    sortie = Extrait{};
    recepteur::LecteurAudio l;
    if (auto ouvert = recepteur::ouvrir_chemin(l, chemin); !ouvert) return ouvert;
    sortie.freq_ech = l.info.samplerate;
    sortie.canaux = l.info.channels;
    premiere = std::max<std::int64_t>(premiere, 0);
    sortie.premiere = premiere;
    if (premiere > 0 && sf_seek(l.fichier, premiere, SEEK_SET) < 0)
        return plateforme::Echec{std::string(recepteur::textes::erreur_lecture) + sf_strerror(l.fichier)};
    const std::size_t c = static_cast<std::size_t>(sortie.canaux);
    std::int64_t reste = std::max<std::int64_t>(trames, 0);
    while (reste > 0) {
        const std::size_t bloc = static_cast<std::size_t>(std::min<std::int64_t>(reste, 65536));
        const std::size_t deja = sortie.echantillons.size();
        sortie.echantillons.resize(deja + bloc * c);
        const auto lues = recepteur::lire_trames(l, sortie.echantillons.data() + deja, bloc);
        const std::size_t n = lues ? *lues : 0;
        sortie.echantillons.resize(deja + n * c);
        if (!lues) return lues.echec();
        if (n == 0) break;
        reste -= static_cast<std::int64_t>(n);
    }
    return plateforme::reussite();
}

plateforme::Resultat<> lire_fenetres(const std::string& chemin, const std::vector<std::int64_t>& premieres,
                                     std::int64_t trames, int canal, std::vector<float>& sortie) {
    sortie.assign(premieres.size() * static_cast<std::size_t>(std::max<std::int64_t>(trames, 0)), 0.0f);
    recepteur::LecteurAudio l;
    if (auto ouvert = recepteur::ouvrir_chemin(l, chemin); !ouvert) return ouvert;
    const int canaux = std::max(l.info.channels, 1);
    canal = std::clamp(canal, 0, canaux - 1);
    std::vector<float> bloc(static_cast<std::size_t>(trames) * static_cast<std::size_t>(canaux));
    for (std::size_t k = 0; k < premieres.size(); ++k) {
        if (sf_seek(l.fichier, std::max<std::int64_t>(premieres[k], 0), SEEK_SET) < 0) continue;  // past the end
        const auto lues = recepteur::lire_trames(l, bloc.data(), static_cast<std::size_t>(trames));
        if (!lues) return lues.echec();
        const std::size_t n = *lues;
        for (std::size_t t = 0; t < n; ++t)
            sortie[k * static_cast<std::size_t>(trames) + t] =
                bloc[t * static_cast<std::size_t>(canaux) + static_cast<std::size_t>(canal)];
    }
    return plateforme::reussite();
}

plateforme::Resultat<> lire_extrait_brut(const std::string& chemin, int freq_ech, int canaux, std::int64_t premiere,
                                         std::int64_t trames, Extrait& sortie) {
    sortie = Extrait{};
    sortie.freq_ech = freq_ech;
    sortie.canaux = canaux;
    premiere = std::max<std::int64_t>(premiere, 0);
    sortie.premiere = premiere;
    if (canaux <= 0 || trames <= 0) return plateforme::reussite();
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return plateforme::Echec{std::string(recepteur::textes::erreur_lecture) + std::strerror(errno)};
    const auto octets_trame = static_cast<std::streamoff>(sizeof(float)) * canaux;
    f.seekg(premiere * octets_trame);
    sortie.echantillons.resize(static_cast<std::size_t>(trames) * static_cast<std::size_t>(canaux));
    f.read(reinterpret_cast<char*>(sortie.echantillons.data()),
           static_cast<std::streamsize>(sortie.echantillons.size() * sizeof(float)));
    // What there is: a whole number of frames.
    const auto lues = std::max<std::streamsize>(f.gcount(), 0) / octets_trame;
    sortie.echantillons.resize(static_cast<std::size_t>(lues) * static_cast<std::size_t>(canaux));
    return plateforme::reussite();
}

plateforme::Resultat<> ecrire_wav_du_brut(const std::string& brut, int freq_ech, int canaux, const std::string& wav) {
    std::ifstream f(brut, std::ios::binary);
    if (!f) return plateforme::Echec{std::string(recepteur::textes::erreur_lecture) + std::strerror(errno)};
    SF_INFO info{};
    info.samplerate = freq_ech;
    info.channels = canaux;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* s = sf_open(wav.c_str(), SFM_WRITE, &info);
    if (!s) return plateforme::Echec{sf_strerror(nullptr)};
    std::vector<float> bloc(65536 * static_cast<std::size_t>(canaux));
    std::optional<std::string> erreur;
    while (f) {
        f.read(reinterpret_cast<char*>(bloc.data()), static_cast<std::streamsize>(bloc.size() * sizeof(float)));
        const auto trames = static_cast<sf_count_t>(f.gcount() / static_cast<std::streamsize>(sizeof(float) * canaux));
        if (trames > 0 && sf_writef_float(s, bloc.data(), trames) != trames) {
            erreur = sf_strerror(s);
            break;
        }
    }
    if (sf_close(s) != 0 && !erreur) erreur = std::string(sf_strerror(nullptr));
    if (erreur) return plateforme::Echec{*erreur};
    return plateforme::reussite();
}

}  // namespace fenetre_recepteur
