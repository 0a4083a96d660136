#include "alerte.h"

#include "alterations.h"
#include "dtmf.h"
#include "sonnerie.h"
#include "textes_normes.h"

#include <cmath>
#include <numbers>

namespace normes {

namespace t = textes;

namespace {

void ajouter_silence(double ms, int frequence_ech, std::vector<float>& s) {
    s.resize(s.size() + echantillons_ms(ms, frequence_ech), 0.0f);
}

// The usual cadence: BT's in BT's sequence, else Telcordia's for its own tones, else ETSI countries'.
CadenceSonnerie cadence_usuelle(Sequence s, NormeEmission n) {
    switch (s) {
    case Sequence::bt: return cadence_bt();
    case Sequence::aucune:
    case Sequence::type2: break;
    }
    switch (faits::descripteur(n).modulation) {
    case faits::Modulation::bell202: return cadence_bellcore();
    case faits::Modulation::v23:
    case faits::Modulation::dtmf:
    case faits::Modulation::baudot: break;
    }
    return cadence_etsi();
}

CadenceSonnerie cadence_de(const ParametresSequence& q, NormeEmission n) {
    CadenceSonnerie c = cadence_usuelle(q.sequence, n);
    if (!q.cadence_ms.empty()) c.cadence = q.cadence_ms;
    if (q.freq_sonnerie > 0) c.frequence = q.freq_sonnerie;
    return c;
}

// Stages of the line, in order.
struct Ligne {
    const ChampsMessage& c;
    const ParametresSignal& p;
    const ParametresSequence& q;
    std::optional<faits::Enchainement> enchainement;
    Chronologie chrono;
    CadenceSonnerie cadence;
    std::vector<float> s;
    std::optional<std::size_t> inversion{};
};

void sonneries_avant(Ligne& l) {
    const double amplitude = std::pow(10.0, l.q.niveau_sonnerie_dbfs / 20);
    for (int i = 0; i < l.q.sonneries_avant; ++i) {
        const bool derniere = i + 1 == l.q.sonneries_avant;
        ajouter_sonnerie(l.p.frequence_ech, l.cadence, amplitude, derniere, l.s);
        if (derniere) ajouter_silence(l.q.apres_sonnerie_ms, l.p.frequence_ech, l.s);
    }
}

// `parties`: the alert's samples and those from its end to the data, when given.
void alerte_et_acquittement(Ligne& l, std::vector<Partie>* parties) {
    const faits::DescripteurEnchainement* e = l.enchainement ? &faits::descripteur(*l.enchainement) : nullptr;
    if (l.q.inversion || (e && e->inversion)) l.inversion = l.s.size();
    if (!e || !e->alerte) return;
    const int fe = l.p.frequence_ech;
    ajouter_silence(l.chrono.silence, fe, l.s);
    const double niveau = l.q.niveau_alerte_dbfs.value_or(l.p.niveau_dbfs);
    const std::size_t debut_alerte = l.s.size();
    ajouter_alerte(fe, l.q.duree_alerte_ms.value_or(l.chrono.alerte), std::pow(10.0, niveau / 20),
                   l.q.torsion_alerte_db, 1 + l.q.ecart_alerte_pct / 100, l.s);
    const std::size_t fin_alerte = l.s.size();
    if (e->acquittement && l.q.acquittement) {
        ajouter_silence(l.chrono.avant_acquittement, fe, l.s);
        GenerateurDtmf g{static_cast<double>(fe), l.chrono.acquittement, 0, std::pow(10.0, l.p.niveau_dbfs / 20), 1};
        generer_dtmf(g, std::string(1, *l.q.acquittement), l.s);
    }
    ajouter_silence(l.chrono.avant_donnees, fe, l.s);
    if (parties) {
        parties->push_back({PartieLigne::alerte, debut_alerte, fin_alerte});
        if (l.s.size() > fin_alerte) parties->push_back({PartieLigne::attente_acquittement, fin_alerte, l.s.size()});
    }
}

void sonneries_apres(Ligne& l) {
    if (l.q.sonneries_apres == 0) return;
    ajouter_silence(l.chrono.apres_donnees, l.p.frequence_ech, l.s);
    const double amplitude = std::pow(10.0, l.q.niveau_sonnerie_dbfs / 20);
    for (int i = 0; i < l.q.sonneries_apres; ++i)
        ajouter_sonnerie(l.p.frequence_ech, l.cadence, amplitude, i + 1 == l.q.sonneries_apres, l.s);
}

}  // namespace

std::optional<faits::Enchainement> enchainement_de(Sequence s, NormeEmission n) {
    using faits::Enchainement;
    switch (s) {
    case Sequence::aucune: return std::nullopt;
    case Sequence::bt:
        switch (n) {
        case NormeEmission::etsi: return Enchainement::repos_bt;
        case NormeEmission::bellcore:
        case NormeEmission::dtmf:
        case NormeEmission::tdd:
        case NormeEmission::ntt:
        case NormeEmission::bt:
        case NormeEmission::aclip: return std::nullopt;
        }
        return std::nullopt;
    case Sequence::type2:
        switch (n) {
        case NormeEmission::etsi: return Enchainement::type2_etsi;
        case NormeEmission::bellcore: return Enchainement::type2_telcordia;
        case NormeEmission::dtmf:
        case NormeEmission::tdd:
        case NormeEmission::ntt:
        case NormeEmission::bt:
        case NormeEmission::aclip: return std::nullopt;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool avec_acquittement(Sequence s) {
    switch (s) {
    case Sequence::aucune: return false;
    case Sequence::type2: return faits::descripteur(faits::Enchainement::type2_etsi).acquittement;
    case Sequence::bt: return faits::descripteur(faits::Enchainement::repos_bt).acquittement;
    }
    return false;
}

Chronologie chronologie(Sequence s, NormeEmission n) {
    const auto e = enchainement_de(s, n).value_or(faits::Enchainement::type2_etsi);
    return *faits::descripteur(e).defauts;
}

faits::Preambule preambule_defaut(Sequence s, NormeEmission n) {
    if (const auto e = enchainement_de(s, n)) {
        const auto& ch = *faits::descripteur(*e).defauts;
        return {ch.bits_prise, ch.bits_marque};
    }
    return faits::descripteur(n).preambule;
}

bool sequence_demandee(const ParametresSequence& q) {
    return q.sequence != Sequence::aucune || q.inversion || q.sonneries_avant > 0 || q.sonneries_apres > 0;
}

void verifier_sequence(const ParametresSequence& q, NormeEmission n) {
    if (!enchainement_de(q.sequence, n)) {
        switch (q.sequence) {
        case Sequence::aucune: break;
        case Sequence::bt: refuser("--sequence", t::sequence_bt_etsi);
        case Sequence::type2: refuser("--sequence", t::sequence_type2_fsk);
        }
    }
    if (q.duree_alerte_ms) verifier_plage(*q.duree_alerte_ms, 1, 1000, "--duree-alerte");
    if (q.niveau_alerte_dbfs) verifier_plage(*q.niveau_alerte_dbfs, -60, 0, "--niveau-alerte");
    verifier_plage(q.torsion_alerte_db, -20, 20, "--torsion-alerte");
    verifier_plage(q.ecart_alerte_pct, -20, 20, "--ecart-alerte");
    verifier_plage(q.sonneries_avant, 0, 20, "--sonneries-avant");
    verifier_plage(q.sonneries_apres, 0, 20, "--sonneries-apres");
    if (q.cadence_ms.size() > 16) refuser("--cadence", t::cadence_incorrecte);
    for (double ms : q.cadence_ms) verifier_plage(ms, 10, 10000, "--cadence");
    if (q.freq_sonnerie != 0) verifier_plage(q.freq_sonnerie, 10, 100, "--freq-sonnerie");
    verifier_plage(q.niveau_sonnerie_dbfs, -60, 0, "--niveau-sonnerie");
    verifier_plage(q.apres_sonnerie_ms, 0, 10000, "--apres-sonnerie");
    if (q.acquittement && *q.acquittement != 'D' && *q.acquittement != 'A')
        refuser("--acquittement", t::acquittement_inconnu);
}

void ajouter_alerte(double freq_ech, double duree_ms, double amplitude, double torsion_db, double facteur_freq,
                    std::vector<float>& sortie) {
    const std::size_t n = static_cast<std::size_t>(std::llround(duree_ms * freq_ech / 1000));
    const double a_haut = amplitude * std::pow(10.0, torsion_db / 20);
    constexpr double tour = 2 * std::numbers::pi;
    const double wb = tour * faits_alerte.f_bas * facteur_freq / freq_ech;
    const double wh = tour * faits_alerte.f_haut * facteur_freq / freq_ech;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(k);
        sortie.push_back(static_cast<float>(amplitude * std::sin(wb * x) + a_haut * std::sin(wh * x)));
    }
}

std::vector<float> synthetiser_ligne(const ChampsMessage& c, const ParametresSignal& p, const ParametresSequence& q,
                                     std::vector<Partie>* parties) {
    verifier_signal(p);
    verifier_sequence(q, c.norme);
    // The data start with the sequence's preamble unless one is given.
    ParametresSignal donnees = p;
    const faits::Preambule pr = preambule_defaut(q.sequence, c.norme);
    if (!donnees.bits_prise) donnees.bits_prise = pr.prise;
    if (!donnees.bits_marque) donnees.bits_marque = pr.marque;
    Ligne l{
        c, donnees, q, enchainement_de(q.sequence, c.norme), chronologie(q.sequence, c.norme), cadence_de(q, c.norme),
        {}};
    // Bounded before anything is made: the rings, the sequence and the messages each below ten minutes.
    double cycle = 0;
    for (double ms : l.cadence.cadence) cycle += ms;
    const double anneaux_ms = (q.sonneries_avant + q.sonneries_apres) * cycle + q.apres_sonnerie_ms;
    const double fixe_ms = p.silence_avant_ms + p.silence_apres_ms + anneaux_ms + 2000 + q.duree_alerte_ms.value_or(0);
    const double total = static_cast<double>(longueur_messages(c, donnees)) + fixe_ms * p.frequence_ech / 1000;
    if (total > duree_max_s * p.frequence_ech) refuser("--sonneries-avant", t::signal_trop_long);
    l.s.reserve(static_cast<std::size_t>(total));

    // Each stage's samples, as they are appended.
    auto partie = [&](PartieLigne quoi, auto&& etape) {
        const std::size_t debut = l.s.size();
        etape();
        if (parties && l.s.size() > debut) parties->push_back({quoi, debut, l.s.size()});
    };
    ajouter_silence(p.silence_avant_ms, p.frequence_ech, l.s);
    partie(PartieLigne::sonneries, [&] { sonneries_avant(l); });
    alerte_et_acquittement(l, parties);
    double puissance = 0;
    partie(PartieLigne::donnees, [&] { puissance = ajouter_messages(c, donnees, l.s); });
    partie(PartieLigne::sonneries, [&] { sonneries_apres(l); });
    ajouter_silence(p.silence_apres_ms, p.frequence_ech, l.s);
    if (l.inversion) ajouter_inversion(p.frequence_ech, 0.5, std::span(l.s).subspan(*l.inversion));

    Alterations a{p.rsb_db, p.graine, puissance, p.gain_db, p.continu};
    appliquer_alterations(a, l.s);
    return std::move(l.s);
}

}  // namespace normes
