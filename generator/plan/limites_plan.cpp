#include "limites_plan.h"

#include "textes_plan.h"

#include "standards/signal_normes.h"

#include <cmath>

namespace plan {

namespace t = textes;

namespace {

using faits::Plage;

constexpr double dbv_en_dbm = 2.22;  // 0 dBV on 600 ohms

// The fields every step of a standard's plan sends: a plan's own choice, not a limit.
struct ChampsPlan {
    faits::Norme norme;
    const char* champs;
};
constexpr ChampsPlan champs_plan[] = {
    {faits::Norme::etsi, "--date 01021230 --numero 0123456789 --nom 'DUPONT JEAN'"},
    {faits::Norme::bellcore, "--date 01021230 --numero 5551234567 --nom 'SMITH JOHN'"},
    {faits::Norme::ntt, "--numero 0312345678"},
    {faits::Norme::bt, "--date 01021230 --numero 01632960123 --nom 'BLOGGS JOE'"},
};

// The alert sequence the generator makes for a standard: its --sequence word, the --norme it is sent with,
// and its row.
struct SequencePlan {
    faits::Norme norme;
    const char* sequence;
    const char* norme_sequence;
    faits::Enchainement enchainement;
};
constexpr SequencePlan sequences_plan[] = {
    {faits::Norme::etsi, "type2", "etsi", faits::Enchainement::type2_etsi},
    {faits::Norme::bellcore, "type2", "bellcore", faits::Enchainement::type2_telcordia},
    {faits::Norme::bt, "bt", "etsi", faits::Enchainement::repos_bt},
};

std::string origine(const faits::Origine& o) {
    switch (o.appui) {
    case faits::Appui::norme:
        return std::string(o.clause);
    case faits::Appui::tiers:
        return std::string(o.clause) + t::pas_dans_la_norme;
    case faits::Appui::non_verifie:
        return t::non_verifie;
    }
    return {};
}

double en_dbm(double v, faits::Unite u) {
    switch (u) {
    case faits::Unite::dbm:
        return v;
    case faits::Unite::dbv:
        return v + dbv_en_dbm;
    }
    return v;
}

const char* nom_unite(faits::Unite u) {
    switch (u) {
    case faits::Unite::dbm:
        return "dBm";
    case faits::Unite::dbv:
        return "dBV";
    }
    return "";
}

std::string nombre(double x) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", x);
    std::string s = b;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

// Adds a limit that the descriptor knows; otherwise names it among those without a step.
struct Lecteur {
    LimitesNorme& l;
    void ajouter(const Plage& p, std::string libelle, std::string option, std::string unite, bool alerte,
                 Ecriture e = Ecriture::tel_quel, std::optional<double> nominal = std::nullopt) {
        if (!p.connue()) {
            if (!p.sans_objet()) l.sans_etape.push_back(libelle + " : " + t::non_verifie);
            return;
        }
        LimitePlan x{std::move(libelle), std::move(option), p.min, p.max, 0, Borne::deux_cotes, e, alerte,
                     std::move(unite), origine(p.origine)};
        if (std::isinf(p.max)) {
            x.borne = Borne::minimum;
            x.max = p.min;
        }
        x.nominal = nominal.value_or(std::isinf(p.max) ? p.min : (p.min + p.max) / 2);
        l.limites.push_back(std::move(x));
    }
    // A level in the descriptor's unit, sent in dBm.
    void niveau(const Plage& p, faits::Unite u, std::string libelle, std::string option, bool alerte, Ecriture e) {
        if (!p.connue()) {
            if (!p.sans_objet()) l.sans_etape.push_back(libelle + " : " + t::non_verifie);
            return;
        }
        Plage q = p;
        q.min = en_dbm(p.min, u);
        q.max = en_dbm(p.max, u);
        ajouter(q, libelle + " (" + nombre(p.min) + std::string(t::a) + nombre(p.max) + " " + nom_unite(u) + ")",
                std::move(option), "dBm", alerte, e);
    }
    // A limit the generator cannot set: named when the descriptor knows it.
    void sans_option(const Plage& p, const std::string& libelle, const std::string& pourquoi) {
        if (p.connue()) l.sans_etape.push_back(libelle + " : " + pourquoi);
        else if (!p.sans_objet()) l.sans_etape.push_back(libelle + " : " + t::non_verifie);
    }
};

}  // namespace

std::vector<std::string> normes_plan() {
    std::vector<std::string> r;
    for (const auto& c : champs_plan) r.emplace_back(faits::descripteur(c.norme).cle);
    return r;
}

std::optional<LimitesNorme> limites_plan(const std::string& cle) {
    const auto n = faits::norme_nommee(cle);
    if (!n) return std::nullopt;
    const ChampsPlan* champs = nullptr;
    for (const auto& c : champs_plan)
        if (c.norme == *n) champs = &c;
    if (!champs) return std::nullopt;
    const faits::Descripteur& d = faits::descripteur(*n);
    LimitesNorme l;
    l.norme = std::string(d.cle);
    l.champs = champs->champs;
    Lecteur lire{l};
    lire.ajouter(d.ecart_freq_pct, t::l_ecart_freq, "--ecart-freq", "%", false);
    lire.ajouter(d.ecart_debit_pct, t::l_ecart_debit, "--ecart-debit", "%", false);
    lire.niveau(d.niveau_raccroche, d.unite_niveau, t::l_niveau, "--niveau-dbm0", false, Ecriture::tel_quel);
    if (d.rsb_db.connue()) {
        lire.ajouter(d.rsb_db, t::l_rsb, "--bruit", "dB", false);
        l.limites.back().borne = Borne::rsb;
    } else {
        lire.sans_option(d.rsb_db, t::l_rsb, "");
    }
    lire.ajouter(d.prise_bits, t::l_prise, "--prise", "bits", false, Ecriture::entier, d.preambule.prise);
    lire.ajouter(d.marque_bits, t::l_marque, "--marque", "bits", false, Ecriture::entier, d.preambule.marque);
    lire.sans_option(d.torsion_db, t::l_torsion, t::sans_torsion);
    lire.sans_option(d.arrets, t::l_arrets, t::sans_arrets);
    lire.sans_option(d.marque_finale, t::l_marque_finale, t::sans_option);
    if (d.niveau_refuse.connue() && !std::isinf(d.niveau_refuse.max)) {
        l.niveau_refuse_dbm = en_dbm(d.niveau_refuse.max, d.unite_niveau);
        l.origine_refus = origine(d.niveau_refuse.origine);
    } else {
        l.sans_etape.push_back(std::string(t::l_refus) + " : " + t::non_verifie);
    }

    for (const auto& s : sequences_plan) {
        if (s.norme != *n) continue;
        const auto& e = faits::descripteur(s.enchainement);
        if (!e.alerte) continue;
        const auto& a = faits::descripteur(*e.alerte);
        const std::string nom = std::string(t::de_l_alerte) + (a.alerte == faits::Alerte::cas_telcordia ? "CAS" : "DT-AS") + ")";
        const std::size_t avant = l.limites.size();
        lire.ajouter(a.ecart_pct, std::string(t::l_ecart_alerte) + nom, "--ecart-alerte", "%", true);
        lire.ajouter(a.torsion_db, std::string(t::l_torsion) + nom, "--torsion-alerte", "dB", true);
        lire.niveau(a.niveau, a.unite_niveau, std::string(t::l_niveau_alerte) + nom, "--niveau-alerte", true, Ecriture::dbm_en_dbfs);
        lire.ajouter(a.duree_ms, std::string(t::l_duree_alerte) + nom, "--duree-alerte", "ms", true, Ecriture::tel_quel,
                     e.defauts ? std::optional(e.defauts->alerte) : std::nullopt);
        for (const auto* p : {&e.silence_ms, &e.avant_acquittement_ms, &e.acquittement_ms, &e.avant_donnees_ms,
                              &e.donnees_a_sonnerie_ms})
            if (p->connue()) {
                l.sans_etape.push_back(std::string(t::l_delais) + " : " + t::sans_option);
                break;
            }
        if (l.limites.size() > avant) {
            l.sequence = s.sequence;
            l.norme_sequence = s.norme_sequence;
        }
    }
    return l;
}

}  // namespace plan
