#include "recepteur/noyau/recepteur.h"

#include "recepteur/alerte/alerte.h"
#include "recepteur/frontal/voie_frontale.h"
#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/noyau/chaine.h"
#include "recepteur/noyau/equipe.h"

#include <algorithm>
#include <memory>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recepteur::inline noyau {

struct EtatFlux {
    std::size_t canaux = 1;
    std::vector<VoieFrontale> voies;
    std::vector<float*> destinations;  // each channel's samples, taken apart by the threads
    std::unique_ptr<Equipe> equipe;
    std::vector<Salve> nouvelles;  // decided during the current block
    std::vector<Alerte> nouvelles_alertes;
    std::function<void(const Salve&)> salve;
    std::function<void(const Alerte&)> rappel_alerte;
    std::int64_t trames = 0;

    // Alerts first: one decided in the same block as the burst it announces is still told before it. The
    // channels' results in channel order, as if they had run one after the other.
    void annoncer() {
        for (auto& v : voies) {
            nouvelles.insert(nouvelles.end(), v.salves.begin(), v.salves.end());
            nouvelles_alertes.insert(nouvelles_alertes.end(), v.alertes.begin(), v.alertes.end());
            v.salves.clear();
            v.alertes.clear();
        }
        for (const auto& a : nouvelles_alertes)
            if (rappel_alerte) rappel_alerte(a);
        nouvelles_alertes.clear();
        for (const auto& s : nouvelles)
            if (salve) salve(s);
        nouvelles.clear();
    }
};

FluxRecepteur::FluxRecepteur(int freq_ech, int canaux, std::function<void(const Salve&)> salve,
                             std::function<void(const Alerte&)> alerte, int fils)
    : etat_(std::make_unique<EtatFlux>()) {
    auto& e = *etat_;
    e.canaux = static_cast<std::size_t>(std::max(canaux, 1));
    e.salve = std::move(salve);
    e.rappel_alerte = std::move(alerte);
    e.voies.reserve(e.canaux);
    for (std::size_t c = 0; c < e.canaux; ++c) e.voies.emplace_back(freq_ech, static_cast<int>(c));
    e.equipe = std::make_unique<Equipe>(std::min<int>(std::max(fils, 1), static_cast<int>(e.canaux)));
}

FluxRecepteur::~FluxRecepteur() = default;

void FluxRecepteur::pousser(const float* echantillons, std::size_t trames) {
    auto& e = *etat_;
    e.trames += static_cast<std::int64_t>(trames);
    if (e.equipe->fils() == 1) {
        for (auto& v : e.voies) v.pousser(echantillons, trames, e.canaux);
        e.annoncer();
        return;
    }
    // The channels taken apart first, each thread over a span of frames (a channel alone would read every
    // line of the block), then decoded side by side.
    e.destinations.resize(e.canaux);
    for (std::size_t c = 0; c < e.canaux; ++c) {
        auto& v = e.voies[c].voie;
        if (v.size() < trames) v.resize(trames);
        e.destinations[c] = v.data();
    }
    const std::size_t parts = static_cast<std::size_t>(e.equipe->fils());
    e.equipe->lancer(parts, [&e, echantillons, trames, parts](std::size_t p) {
        const std::size_t debut = trames * p / parts, fin = trames * (p + 1) / parts;
        float* const* d = e.destinations.data();
        separer_voies(
            echantillons + debut * e.canaux, fin - debut, e.canaux, [d, debut](std::size_t c) { return d[c] + debut; },
            1.0f);
    });
    e.equipe->attendre();
    e.equipe->lancer(e.canaux, [&e, trames](std::size_t c) { e.voies[c].pousser(e.voies[c].voie.data(), trames); });
    e.equipe->attendre();
    e.annoncer();
}

void FluxRecepteur::terminer() {
    auto& e = *etat_;
    for (auto& v : e.voies) v.terminer();
    e.annoncer();
}

std::int64_t FluxRecepteur::trames() const { return etat_->trames; }

bool entree_en_flux(const std::string& chemin) {
    struct stat st {};
    const int r = chemin == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(chemin.c_str(), &st);
    return r == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

namespace {

// A compressed coding counts as 16-bit.
int octets_par_trame(const SF_INFO& info) {
    const int o = octets_par_echantillon(info.format);
    return (o > 0 ? o : 2) * info.channels;
}

// Frames of the next block: large from a file; from a stream what has arrived, at least 10 ms of it.
std::size_t trames_suivantes(const LecteurAudio& l, bool flux, std::size_t maximum) {
    if (!flux || l.tube.fd < 0) return maximum;
    const std::size_t minimum =
        std::min(maximum, std::max<std::size_t>(1, static_cast<std::size_t>(l.info.samplerate) / 100));
    int disponibles = 0;
    if (::ioctl(l.tube.fd, FIONREAD, &disponibles) != 0) disponibles = 0;
    const auto gardes = static_cast<std::size_t>(std::max<sf_count_t>(0, l.tube.lus - l.tube.position));
    const std::size_t n = (static_cast<std::size_t>(std::max(disponibles, 0)) + gardes) /
                          static_cast<std::size_t>(octets_par_trame(l.info));
    return std::clamp(n, minimum, maximum);
}

ResultatRecepteur recevoir(LecteurAudio& l, const plateforme::Resultat<>& ouverture, const Observateur& o,
                           const OptionsReception& options, bool flux) {
    ResultatRecepteur r;
    if (!ouverture) {
        r.erreur = ouverture.raison();
        return r;
    }
    r.freq_ech = l.info.samplerate;
    r.canaux = l.info.channels;
    if (options.ouverte) options.ouverte(r.freq_ech, r.canaux, flux);
    const std::size_t canaux = static_cast<std::size_t>(r.canaux);
    // The same blocks side by side or not: what a block decides is told together, in channel order, so that
    // their bounds are part of the output's order. A stream keeps its blocks of what has come, in step.
    const bool cote_a_cote = options.fils > 1 && canaux > 1 && !flux;
    const std::size_t trames_bloc = std::clamp<std::size_t>(262144 / canaux, 1024, 16384);
    const std::int64_t total = l.trames_annoncees;

    auto salve = [&](const Salve& s) {
        if (o.salve) o.salve(s);
        if (options.garder_salves) r.salves.push_back(s);
    };
    auto alerte = [&](const Alerte& a) {
        if (o.alerte) o.alerte(a);
        if (options.garder_salves) r.alertes.push_back(a);
    };
    if (!cote_a_cote || !recevoir_en_chaine(l, options.fils, trames_bloc, o, {salve, alerte}, r.erreur)) {
        FluxRecepteur detecteurs(r.freq_ech, r.canaux, salve, alerte, flux ? options.fils : 1);
        // Not zeroed: only the frames read are looked at, and a short file touches no more of it than it fills.
        const auto tampon = std::make_unique_for_overwrite<float[]>(trames_bloc * canaux);
        float* const bloc = tampon.get();
        while (true) {
            const auto lues = lire_trames(l, bloc, trames_suivantes(l, flux, trames_bloc));
            if (!lues) r.erreur = lues.raison();
            const std::size_t n = lues ? *lues : 0;
            if (n == 0) break;
            if (o.bloc && !o.bloc(bloc, n, r.canaux, l.trames_lues - static_cast<std::int64_t>(n))) break;
            detecteurs.pousser(bloc, n);
            if (o.progression) o.progression(l.trames_lues, total);
        }
        detecteurs.terminer();
    }
    r.trames = l.trames_lues;
    if (!r.erreur)
        if (const auto fin = verifier_fin(l); !fin) r.erreur = fin.raison();
    std::stable_sort(r.salves.begin(), r.salves.end(), [](const Salve& a, const Salve& b) {
        return a.debut_s != b.debut_s ? a.debut_s < b.debut_s : a.canal < b.canal;
    });
    std::stable_sort(r.alertes.begin(), r.alertes.end(), [](const Alerte& a, const Alerte& b) {
        return a.debut_s != b.debut_s ? a.debut_s < b.debut_s : a.canal < b.canal;
    });
    lier_alertes(r.alertes, r.salves);
    return r;
}

Observateur suivi_seul(const SuiviProgression& suivi) {
    Observateur o;
    o.progression = suivi;
    return o;
}

}  // namespace

ResultatRecepteur recevoir_chemin(const std::string& chemin, const Observateur& o, const OptionsReception& options) {
    LecteurAudio l;
    const bool flux = entree_en_flux(chemin);
    const auto ouverture =
        options.brut ? ouvrir_brut(l, chemin, options.brut->sous_type, options.brut->freq_ech, options.brut->canaux)
                     : ouvrir_chemin(l, chemin);
    return recevoir(l, ouverture, o, options, flux);
}

ResultatRecepteur recevoir_memoire(std::span<const std::uint8_t> octets, const Observateur& o) {
    LecteurAudio l;
    return recevoir(l, ouvrir_memoire(l, octets), o, {}, false);
}

ResultatRecepteur recevoir_tube_simule(std::span<const std::uint8_t> octets, const Observateur& o) {
    LecteurAudio l;
    return recevoir(l, ouvrir_tube_simule(l, octets), o, {}, false);
}

ResultatRecepteur recevoir_chemin(const std::string& chemin, const SuiviProgression& suivi) {
    return recevoir_chemin(chemin, suivi_seul(suivi));
}

ResultatRecepteur recevoir_memoire(std::span<const std::uint8_t> octets, const SuiviProgression& suivi) {
    return recevoir_memoire(octets, suivi_seul(suivi));
}

ResultatRecepteur recevoir_tube_simule(std::span<const std::uint8_t> octets, const SuiviProgression& suivi) {
    return recevoir_tube_simule(octets, suivi_seul(suivi));
}

}  // namespace recepteur::inline noyau
