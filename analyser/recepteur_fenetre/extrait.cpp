#include "extrait.h"

#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/textes/textes_recepteur.h"

#include <algorithm>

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

}  // namespace fenetre_recepteur
