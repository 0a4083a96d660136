#include "recepteur/mesures/jugement.h"

#include "recepteur/textes/textes_mesures.h"

#include "faits/clavier_dtmf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace recepteur::inline mesures {

namespace {

namespace t = textes;
using faits::Plage;

// 0 dBm is 0.7746 V on 600 Ω: dBV = dBm + 20·log10(0.7746).
constexpr double dbv_moins_dbm = -2.2185;

const char* unite_niveau(faits::Unite u) {
    switch (u) {
    case faits::Unite::dbm: return " dBm";
    case faits::Unite::dbv: return " dBV";
    }
    return " dBm";
}

const char* cle_niveau(faits::Unite u, bool marque) {
    switch (u) {
    case faits::Unite::dbm: return marque ? "niveau_marque_dbm" : "niveau_espace_dbm";
    case faits::Unite::dbv: return marque ? "niveau_marque_dbv" : "niveau_espace_dbv";
    }
    return "";
}

struct Juge {
    std::vector<Ligne>& lignes;
    const OptionsMesures& options;

    void ajouter(const char* cle, const char* libelle, const char* unite, double valeur, int decimales,
                 const Plage& limite, const char* raison = nullptr) {
        if (limite.sans_objet()) return;
        Verdict v = !limite.connue() || raison ? Verdict::non_verifie
                    : limite.contient(valeur)  ? Verdict::conforme
                                               : Verdict::hors_limite;
        lignes.push_back({cle, libelle, unite, valeur, decimales, limite, v, raison});
    }

    // A level in dBFS judged in the standard's unit, given the calibration.
    void niveau(const char* cle_dbfs, const char* cle_ligne, const char* libelle, double dbfs, faits::Unite u,
                const Plage& limite) {
        if (limite.sans_objet()) return;
        if (!options.calibrage) {
            ajouter(cle_dbfs, libelle, " dBFS", dbfs, 2, limite, t::sans_calibrage);
            return;
        }
        double v = dbfs + options.calibrage->valeur;
        if (options.calibrage->unite != u) v += u == faits::Unite::dbv ? dbv_moins_dbm : -dbv_moins_dbm;
        ajouter(cle_ligne, libelle, unite_niveau(u), v, 2, limite);
    }
};

double ecart_pct(double mesure, double nominal) { return (mesure / nominal - 1) * 100; }

std::optional<faits::Enchainement> enchainement_de(faits::Norme n, const Alerte* a, const MesuresSignal& m) {
    if (!a) return std::nullopt;
    // Off-hook data come without a seizure; an alert before seized data is none of these sequences but BT's.
    const bool prise = m.fsk && m.fsk->bits_prise > 0;
    switch (n) {
    case faits::Norme::etsi: return prise ? std::nullopt : std::optional(faits::Enchainement::type2_etsi);
    case faits::Norme::bellcore: return prise ? std::nullopt : std::optional(faits::Enchainement::type2_telcordia);
    case faits::Norme::bt: return prise ? faits::Enchainement::repos_bt : faits::Enchainement::ligne_bt;
    case faits::Norme::dtmf:
    case faits::Norme::tdd:
    case faits::Norme::ntt:
    case faits::Norme::aclip: return std::nullopt;
    }
    return std::nullopt;
}

bool meme_modulation(faits::Modulation m, Modulation recue) {
    switch (m) {
    case faits::Modulation::v23: return recue == Modulation::v23;
    case faits::Modulation::bell202: return recue == Modulation::bell202;
    case faits::Modulation::dtmf: return recue == Modulation::dtmf;
    case faits::Modulation::baudot: return recue == Modulation::tdd;
    }
    return false;
}

void juger_fsk(Juge& j, const faits::Descripteur& d, const MesuresFsk& f, const Salve& s, bool decroche) {
    if (d.tons) {
        j.ajouter("ecart_marque_pct", t::m_ecart_marque, " %", ecart_pct(f.freq_marque_hz, d.tons->marque), 3,
                  d.ecart_freq_pct);
        j.ajouter("ecart_espace_pct", t::m_ecart_espace, " %", ecart_pct(f.freq_espace_hz, d.tons->espace), 3,
                  d.ecart_freq_pct);
        j.ajouter("ecart_debit_pct", t::m_ecart_debit, " %", ecart_pct(f.debit_bit_s, d.tons->debit), 3,
                  d.ecart_debit_pct);
    }
    const Plage& niveau = decroche ? d.niveau_decroche : d.niveau_raccroche;
    j.niveau("niveau_marque_dbfs", cle_niveau(d.unite_niveau, true), t::m_niveau_marque, f.niveau_marque_dbfs,
             d.unite_niveau, niveau);
    j.niveau("niveau_espace_dbfs", cle_niveau(d.unite_niveau, false), t::m_niveau_espace, f.niveau_espace_dbfs,
             d.unite_niveau, niveau);
    j.ajouter("torsion_db", t::m_torsion, " dB", f.niveau_marque_dbfs - f.niveau_espace_dbfs, 2, d.torsion_db);
    j.ajouter("rsb_db", t::m_rsb, " dB", s.rsb_db, 1, d.rsb_db);
    if (f.bits_prise >= 0) j.ajouter("bits_prise", t::m_prise, "", f.bits_prise, 0, d.prise_bits);
    if (f.bits_marque >= 0) j.ajouter("bits_marque", t::m_marque, "", f.bits_marque, 0, d.marque_bits);
    if (f.arrets_min >= 0) j.ajouter("arrets_min", t::m_arrets_min, "", f.arrets_min, 0, d.arrets);
    if (f.arrets_max >= 0) j.ajouter("arrets_max", t::m_arrets_max, "", f.arrets_max, 0, d.arrets);
    if (f.marque_finale >= 0) j.ajouter("marque_finale", t::m_marque_finale, "", f.marque_finale, 0, d.marque_finale);
}

void juger_sequence(Juge& j, const faits::DescripteurEnchainement& e, const MesuresSignal& m, const Alerte& a) {
    if (m.fsk) {
        const double bit_ms = 1000 / m.fsk->debit_bit_s;
        const double fin_alerte = a.debut_s + a.duree_s;
        if (const auto& k = m.acquittement) {
            const double fin_chiffre = k->debut_s + k->duree_ms / 1000;
            j.ajouter("alerte_a_acquittement_ms", t::m_alerte_acquittement, t::ms_unite, (k->debut_s - fin_alerte) * 1000,
                      2, e.avant_acquittement_ms);
            j.ajouter("acquittement_ms", t::m_acquittement, t::ms_unite, k->duree_ms, 2, e.acquittement_ms);
            j.ajouter("acquittement_chiffre_attendu", t::m_acquittement_chiffre, "", k->touche == e.chiffre ? 1 : 0, 0,
                      e.acquittement ? faits::plage(1, 1, e.acquittement_ms.origine) : faits::Plage{});
            j.ajouter("acquittement_a_donnees_ms", t::m_acquittement_donnees, t::ms_unite,
                      (m.fsk->debut_s - fin_chiffre) * 1000, 2, e.avant_donnees_ms);
        } else {
            // With an acknowledgement digit, the time to the data counts from the digit.
            j.ajouter("alerte_a_donnees_ms", t::m_alerte_donnees, t::ms_unite, (m.fsk->debut_s - fin_alerte) * 1000, 2,
                      e.avant_donnees_ms, e.acquittement ? t::sans_acquittement : nullptr);
        }
        if (m.fsk->bits_prise >= 0)
            j.ajouter("prise_ms", t::m_prise_ms, t::ms_unite, m.fsk->bits_prise * bit_ms, 2, e.prise_ms);
        if (m.fsk->bits_marque >= 0)
            j.ajouter("marque_ms", t::m_marque_ms, t::ms_unite, m.fsk->bits_marque * bit_ms, 2, e.marque_ms);
    }
    if (!e.alerte) return;
    const auto& da = faits::descripteur(*e.alerte);
    j.ajouter("alerte_duree_ms", t::m_alerte_duree, t::ms_unite, a.duree_s * 1000, 2, da.duree_ms);
    j.ajouter("alerte_ecart_bas_pct", t::m_alerte_ecart_bas, " %", ecart_pct(a.freq_bas, da.f_bas), 3, da.ecart_pct);
    j.ajouter("alerte_ecart_haut_pct", t::m_alerte_ecart_haut, " %", ecart_pct(a.freq_haut, da.f_haut), 3,
              da.ecart_pct);
    j.niveau("alerte_niveau_bas_dbfs", da.unite_niveau == faits::Unite::dbv ? "alerte_niveau_bas_dbv" : "alerte_niveau_bas_dbm",
             t::m_alerte_niveau_bas, a.niveau_bas_dbfs, da.unite_niveau, da.niveau);
    j.niveau("alerte_niveau_haut_dbfs",
             da.unite_niveau == faits::Unite::dbv ? "alerte_niveau_haut_dbv" : "alerte_niveau_haut_dbm",
             t::m_alerte_niveau_haut, a.niveau_haut_dbfs, da.unite_niveau, da.niveau);
    j.ajouter("alerte_torsion_db", t::m_alerte_torsion, " dB", a.niveau_haut_dbfs - a.niveau_bas_dbfs, 2,
              da.torsion_db);
}

void juger_dtmf(Juge& j, const faits::Descripteur& d, const std::vector<TouchesDtmf>& touches) {
    if (touches.empty()) return;
    double duree = 1e300, pause = 1e300, ecart = 0, torsion = 0, bas = 1e300, haut = -1e300;
    bool pauses = false;
    for (const auto& k : touches) {
        duree = std::min(duree, k.duree_ms);
        if (k.pause_ms >= 0) pause = std::min(pause, k.pause_ms), pauses = true;
        const auto p = faits::touches_dtmf.find(k.touche);
        if (p != std::string_view::npos) {
            const double eb = ecart_pct(k.freq_basse_hz, faits::tons_dtmf[p / 4]);
            const double eh = ecart_pct(k.freq_haute_hz, faits::tons_dtmf[4 + p % 4]);
            for (double e : {eb, eh})
                if (std::abs(e) > std::abs(ecart)) ecart = e;
        }
        const double tw = k.niveau_haut_dbfs - k.niveau_bas_dbfs;
        if (std::abs(tw) > std::abs(torsion)) torsion = tw;
        bas = std::min({bas, k.niveau_bas_dbfs, k.niveau_haut_dbfs});
        haut = std::max({haut, k.niveau_bas_dbfs, k.niveau_haut_dbfs});
    }
    j.ajouter("duree_tonalite_min_ms", t::m_touche_duree_min, t::ms_unite, duree, 2, d.duree_tonalite_ms);
    if (pauses) j.ajouter("duree_pause_min_ms", t::m_touche_pause_min, t::ms_unite, pause, 2, d.duree_pause_ms);
    j.ajouter("ecart_max_pct", t::m_touche_ecart_max, " %", ecart, 3, d.ecart_dtmf_pct);
    j.ajouter("torsion_max_db", t::m_touche_torsion_max, " dB", torsion, 2, d.torsion_dtmf_db);
    j.niveau("niveau_min_dbfs", d.unite_niveau == faits::Unite::dbv ? "niveau_min_dbv" : "niveau_min_dbm",
             t::m_touche_niveau_min, bas, d.unite_niveau, d.niveau_raccroche);
    j.niveau("niveau_max_dbfs", d.unite_niveau == faits::Unite::dbv ? "niveau_max_dbv" : "niveau_max_dbm",
             t::m_touche_niveau_max, haut, d.unite_niveau, d.niveau_raccroche);
}

}  // namespace

std::optional<Calibrage> lire_calibrage(const std::string& texte) {
    const char* debut = texte.c_str();
    char* fin = nullptr;
    const double v = std::strtod(debut, &fin);
    if (fin == debut || !std::isfinite(v) || std::abs(v) > 200) return std::nullopt;
    std::string reste(fin);
    std::erase(reste, ' ');
    for (auto& c : reste) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (reste == "dbm") return Calibrage{v, faits::Unite::dbm};
    if (reste == "dbv") return Calibrage{v, faits::Unite::dbv};
    return std::nullopt;
}

faits::Norme norme_detectee(const Salve& s) {
    switch (s.norme) {
    case Modulation::v23: return s.sens_longueur == SensLongueur::ntt ? faits::Norme::ntt : faits::Norme::etsi;
    case Modulation::bell202: return faits::Norme::bellcore;
    case Modulation::dtmf: return faits::Norme::dtmf;
    case Modulation::tdd: return faits::Norme::tdd;
    }
    return faits::Norme::etsi;
}

Mesures juger(const Salve& s, const MesuresSignal& signal, const Alerte* alerte, const OptionsMesures& options) {
    Mesures m;
    m.norme = options.norme_attendue.value_or(norme_detectee(s));
    m.signal = signal;
    if (alerte) m.alerte = *alerte;
    const auto& d = faits::descripteur(m.norme);
    Juge j{m.lignes, options};
    if (!meme_modulation(d.modulation, s.norme)) {
        m.lignes.push_back({"modulation", t::m_modulation, "", 0, 0, {}, Verdict::hors_limite, t::autre_modulation});
    } else if (signal.fsk) {
        m.enchainement = enchainement_de(m.norme, alerte, signal);
        const bool decroche = alerte && signal.fsk->bits_prise == 0;
        juger_fsk(j, d, *signal.fsk, s, decroche);
        if (m.enchainement) juger_sequence(j, faits::descripteur(*m.enchainement), signal, *alerte);
    } else {
        juger_dtmf(j, d, signal.touches);
    }
    bool juge = false, hors = false;
    for (const auto& l : m.lignes) {
        juge = juge || l.verdict == Verdict::conforme;
        hors = hors || l.verdict == Verdict::hors_limite;
    }
    m.verdict = hors ? Verdict::hors_limite : juge ? Verdict::conforme : Verdict::non_verifie;
    return m;
}

}  // namespace recepteur::inline mesures
