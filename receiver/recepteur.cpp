#include "recepteur.h"

#include "demodulateur_fsk.h"
#include "dtmf.h"
#include "lecteur_audio.h"

#include <algorithm>

namespace recepteur {

namespace {

ResultatRecepteur recevoir(LecteurAudio& l, std::optional<std::string> erreur, const Observateur& obs) {
    ResultatRecepteur r;
    if (erreur) {
        r.erreur = std::move(erreur);
        return r;
    }
    r.freq_ech = l.info.samplerate;
    r.canaux = l.info.channels;
    const std::size_t canaux = static_cast<std::size_t>(r.canaux);
    const std::size_t trames_bloc = std::clamp<std::size_t>(262144 / canaux, 1024, 16384);
    const std::int64_t total = l.trames_annoncees;

    std::vector<DemodulateurFsk> fsk;
    std::vector<DetecteurDtmf> dtmf;
    for (int c = 0; c < r.canaux; ++c) {
        fsk.emplace_back(r.freq_ech, c);
        dtmf.emplace_back(r.freq_ech, c);
    }
    std::vector<float> bloc(trames_bloc * canaux);
    std::vector<float> voie(canaux > 1 ? trames_bloc : 0);
    bool annule = false;

    while (std::size_t n = lire_trames(l, bloc.data(), trames_bloc, r.erreur)) {
        if (obs.bloc && !obs.bloc(bloc.data(), n, r.canaux, l.trames_lues - static_cast<std::int64_t>(n))) {
            annule = true;
            break;
        }
        for (std::size_t c = 0; c < canaux; ++c) {
            const float* x = bloc.data();
            if (canaux > 1) {
                for (std::size_t k = 0; k < n; ++k) voie[k] = bloc[k * canaux + c];
                x = voie.data();
            }
            fsk[c].pousser(x, n, r.salves);
            dtmf[c].pousser(x, n, r.salves);
        }
        if (obs.progression) obs.progression(l.trames_lues, total);
    }
    for (std::size_t c = 0; c < canaux; ++c) {
        fsk[c].terminer(r.salves);
        dtmf[c].terminer(r.salves);
    }
    r.trames = l.trames_lues;
    if (!r.erreur && !annule) r.erreur = verifier_fin(l);
    std::stable_sort(r.salves.begin(), r.salves.end(), [](const Salve& a, const Salve& b) {
        return a.debut_s != b.debut_s ? a.debut_s < b.debut_s : a.canal < b.canal;
    });
    if (obs.salve)
        for (const auto& s : r.salves) obs.salve(s);
    return r;
}

}  // namespace

ResultatRecepteur recevoir_chemin(const std::string& chemin, const SuiviProgression& suivi) {
    LecteurAudio l;
    auto e = ouvrir_chemin(l, chemin);
    return recevoir(l, std::move(e), Observateur{{}, {}, suivi});
}

ResultatRecepteur recevoir_chemin(const std::string& chemin, const Observateur& obs) {
    LecteurAudio l;
    auto e = ouvrir_chemin(l, chemin);
    return recevoir(l, std::move(e), obs);
}

ResultatRecepteur recevoir_memoire(std::span<const std::uint8_t> octets, const SuiviProgression& suivi) {
    LecteurAudio l;
    auto e = ouvrir_memoire(l, octets);
    return recevoir(l, std::move(e), Observateur{{}, {}, suivi});
}

ResultatRecepteur recevoir_tube_simule(std::span<const std::uint8_t> octets, const SuiviProgression& suivi) {
    LecteurAudio l;
    auto e = ouvrir_tube_simule(l, octets);
    return recevoir(l, std::move(e), Observateur{{}, {}, suivi});
}

}  // namespace recepteur
