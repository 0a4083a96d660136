#include "recepteur/fsk/demodulateur_fsk.h"

#include "recepteur/fsk/fsk_candidats.h"
#include "recepteur/fsk/fsk_entree.h"
#include "recepteur/fsk/fsk_piste.h"
#include "recepteur/fsk/fsk_porte.h"
#include "recepteur/fsk/fsk_sommes.h"

#include <algorithm>
#include <cmath>

namespace recepteur::inline fsk {

using namespace fsk;

struct EtatFsk {
    int canal = 0;
    bool valide = false;
    double fs = 0;  // working rate
    EntreeFsk entree;
    PorteFsk porte;
    VeilleFsk veille;
    std::vector<float> boites;  // the block's boxcar means, for the watch
    SommesFsk sommes;
    // Replaying: the running sums and the tracks run, from the gate's opening until both tracks rest.
    bool actif = false;
    std::int64_t fin_precedente = 0;  // a replay may not start before the end of the last one that gave a burst
    bool salve_rendue = false;        // this replay has handed on a burst
    bool fin_flux = false;
    Piste pistes[2];
    std::vector<Candidat> candidats;
};

namespace {

double occupee_depuis(const EtatFsk& s) { return std::min(debut_occupe(s.pistes[0]), debut_occupe(s.pistes[1])); }

void remettre(EtatFsk& s, bool tout, std::vector<Salve>& sortie) {
    const std::size_t avant = sortie.size();
    remettre(s.candidats, occupee_depuis(s), tout, s.canal, sortie);
    if (sortie.size() > avant) s.salve_rendue = true;
}

// The gate has opened: the replay starts far enough back for a channel seizure before the mark run.
void activer(EtatFsk& s) {
    s.actif = true;
    s.salve_rendue = false;
    const std::int64_t n = s.entree.n;
    auto histoire = std::min(std::int64_t(s.entree.masque + 1) - std::int64_t(s.entree.bloc) - 16,
                             std::int64_t(420 * s.fs / debit));
    const std::int64_t t0 = std::max<std::int64_t>({0, n - histoire, s.fin_precedente});
    assurer(s.entree, t0, n);
    demarrer_sommes(s.sommes, s.entree.brut, t0, n);
    // The mark run is in the last blocks: the tracks look for it from a little before them.
    const double depuis = double(n - s.sommes.t0) - double(PorteFsk::k_blocs * s.entree.bloc) - 8 * s.fs / debit;
    for (int k = 0; k < 2; ++k) reinitialiser(s.pistes[k], k, depuis, s.sommes);
    integrer(s.sommes, s.entree.brut, n);
}

// Both tracks rest and the gate has been shut for a while: the replay ends where the tracks are. One that gave
// no burst (a gate opened by the seizure's first bits) leaves the next one free to look back over the seizure.
void desactiver(EtatFsk& s, std::vector<Salve>& sortie) {
    s.actif = false;
    remettre(s, true, sortie);
    if (!s.salve_rendue) return;
    const double curseur = std::min(s.pistes[0].curseur, s.pistes[1].curseur);
    s.fin_precedente = std::max<std::int64_t>(s.sommes.t0 + std::int64_t(curseur) - std::int64_t(8 * s.fs / debit), 0);
}

// The watch over the block just filled: whether its gate may be open.
bool veiller_bloc(EtatFsk& s) {
    const auto bloc = std::int64_t(s.entree.bloc);
    boites(s.entree, s.entree.n - bloc, s.entree.bloc, s.boites.data());
    return veiller(s.veille, s.porte, s.boites.data());
}

// One whole block of working-rate samples.
void ajouter_bloc(EtatFsk& s, std::vector<Salve>& sortie) {
    const float* b = fermer_bloc(s.entree);
    const std::int64_t n = s.entree.n;
    const std::int64_t bloc = std::int64_t(s.entree.bloc);
    const float* avant = nullptr;
    if (differe(s.entree)) {
        // Where the watch is shut and no replay runs, the block is neither made nor looked at.
        const bool ouverte = veiller_bloc(s);
        if (!s.actif && !ouverte) {
            passer_bloc(s.porte);
            return;
        }
        const bool refaire = !s.porte.bloc_prec_fait && n >= 2 * bloc;
        assurer(s.entree, refaire ? n - 2 * bloc : n - bloc, n);
        if (refaire) avant = s.entree.brut.data() + (std::size_t(n - 2 * bloc) & s.entree.masque);
    } else if (!s.porte.bloc_prec_fait && n >= 2 * bloc) {
        avant = s.entree.brut.data() + (std::size_t(n - 2 * bloc) & s.entree.masque);  // passed by passer_blocs
    }
    regarder_bloc(s.porte, b, n, avant);
    if (!s.actif && s.porte.dernier_ouvert == n) activer(s);
    if (!s.actif) return;
    integrer(s.sommes, s.entree.brut, n);
    for (auto& p : s.pistes) avancer(p, s.sommes, s.fin_flux, s.candidats);
    remettre(s, false, sortie);
    const bool repos = s.pistes[0].etape == Etape::attente && s.pistes[1].etape == Etape::attente;
    if (repos && n - s.porte.dernier_ouvert > std::int64_t(0.1 * s.fs)) desactiver(s, sortie);
}

// Without a low-pass and while no replay runs, whole blocks of x straight into the ring, those the gate is sure to
// find shut counted at once; returns the samples taken.
std::size_t passer_blocs(EtatFsk& s, const float* x, std::size_t nx) {
    EntreeFsk& e = s.entree;
    if (s.actif || differe(e) || e.nb_tampon > 0 || e.bloc % 8 != 0) return 0;
    const std::size_t debut = std::size_t(e.n) & e.masque;
    const std::size_t nb = std::min(nx, e.masque + 1 - debut) / e.bloc;  // none across the ring's end
    if (nb == 0) return 0;
    const std::size_t k = passer_fermes(s.porte, x, e.brut.data() + debut, nb);
    e.n += std::int64_t(k * e.bloc);
    return k * e.bloc;
}

}  // namespace

DemodulateurFsk::DemodulateurFsk(double freq_ech, int canal) : etat(std::make_unique<EtatFsk>()) {
    EtatFsk& s = *etat;
    s.canal = canal;
    s.valide = std::isfinite(freq_ech) && freq_ech >= 4800 && freq_ech <= 1e6;
    if (!s.valide) return;
    const int decim = facteur_decimation(freq_ech);
    s.fs = freq_ech / decim;
    const long fs_int = std::max(1L, std::lround(s.fs));
    const std::size_t bloc = taille_bloc(s.fs);
    // About 0.45 s of samples at the working rate, a power of two.
    std::size_t taille = 1;
    while (double(taille) < 0.45 * s.fs) taille <<= 1;
    preparer_entree(s.entree, freq_ech, decim, bloc, taille);
    preparer_porte(s.porte, bloc, fs_int);
    if (differe(s.entree)) {
        preparer_veille(s.veille, decim, freq_ech, s.entree.bande_bruit);
        s.boites.resize(bloc);
    }
    preparer_sommes(s.sommes, s.fs, fs_int, taille);
    s.sommes.d_origine = decim == 1;
    s.sommes.bande_bruit = s.entree.bande_bruit;
    s.sommes.bande_fichier = freq_ech / 2;
    for (int k = 0; k < 2; ++k) reinitialiser(s.pistes[k], k, 0, s.sommes);
}

DemodulateurFsk::~DemodulateurFsk() = default;
DemodulateurFsk::DemodulateurFsk(DemodulateurFsk&&) noexcept = default;
DemodulateurFsk& DemodulateurFsk::operator=(DemodulateurFsk&&) noexcept = default;

void DemodulateurFsk::pousser(const float* x, std::size_t n, std::vector<Salve>& sortie) {
    EtatFsk& s = *etat;
    if (!s.valide) return;
    for (std::size_t i = 0; i < n;) {
        i += passer_blocs(s, x + i, n - i);
        if (i == n) break;
        i += remplir(s.entree, x + i, n - i);
        if (bloc_plein(s.entree)) ajouter_bloc(s, sortie);
    }
}

void DemodulateurFsk::terminer(std::vector<Salve>& sortie) {
    EtatFsk& s = *etat;
    if (!s.valide) return;
    // The low-pass's last working samples.
    const std::vector<float> zeros(retard_filtre(s.entree), 0.0f);
    pousser(zeros.data(), zeros.size(), sortie);
    if (s.actif) {
        // Silence after the last sample, so that a character cut by the end of the recording is still read.
        completer_de_silence(s.entree, std::int64_t(24 * s.fs / debit));
        integrer(s.sommes, s.entree.brut, s.entree.n);
        s.fin_flux = true;
        for (auto& p : s.pistes) {
            avancer(p, s.sommes, true, s.candidats);
            if (p.etape == Etape::trame) clore(p, s.sommes, s.candidats);
        }
    }
    remettre(s, true, sortie);
    s.actif = false;
    s.fin_flux = false;
}

}  // namespace recepteur::inline fsk
