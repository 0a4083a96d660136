#include "recepteur/mesures/releveur.h"

#include "recepteur/textes/textes_mesures.h"

#include "faits/tdd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace recepteur::inline mesures {

namespace {

namespace t = textes;
using json = nlohmann::ordered_json;

constexpr double garde_s = 20;                    // seconds kept per channel
constexpr std::size_t garde_max = 16u << 20;      // samples kept over all channels, at most (64 MiB)
constexpr double marge_s = 0.05;                  // needed beside a burst

std::string fixe(double v, int decimales) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimales, v);
    std::string s = b;
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);  // no "-0.0"
    return s;
}

double arrondi(double v, int decimales) { return std::strtod(fixe(v, decimales).c_str(), nullptr); }

json borne(double v) { return std::isfinite(v) ? json(v) : json(); }

const char* appui(faits::Appui a) {
    switch (a) {
    case faits::Appui::norme: return "norme";
    case faits::Appui::tiers: return "tiers";
    case faits::Appui::non_verifie: return "non_verifie";
    }
    return "non_verifie";
}

std::string texte_limite(const Ligne& l) {
    const auto& p = l.limite;
    if (l.raison) return l.raison;
    if (!p.connue()) return p.origine.clause.empty() ? t::sans_texte : std::string(p.origine.clause);
    std::string s = t::limite;
    if (!std::isfinite(p.min))
        s += t::au_plus + fixe(p.max, l.decimales > 0 ? 1 : 0);
    else if (!std::isfinite(p.max))
        s += t::au_moins + fixe(p.min, l.decimales > 0 ? 1 : 0);
    else
        s += fixe(p.min, l.decimales > 0 ? 1 : 0) + t::a + fixe(p.max, l.decimales > 0 ? 1 : 0);
    return s + l.unite;
}

}  // namespace

const char* nom_verdict(Verdict v) {
    switch (v) {
    case Verdict::conforme: return t::conforme;
    case Verdict::hors_limite: return t::hors_limite;
    case Verdict::non_verifie: return t::non_verifie;
    }
    return t::non_verifie;
}

Releveur::Releveur(OptionsMesures options) : options_(std::move(options)) {}

void Releveur::ouverte(int freq_ech, int canaux) {
    freq_ech_ = freq_ech;
    const auto c = static_cast<std::size_t>(std::max(canaux, 1));
    capacite_ = std::min(static_cast<std::size_t>(garde_s * freq_ech), garde_max / c);
    voies_.assign(c, {});
    premiere_ = 0;
    releves_.clear();
}

void Releveur::bloc(const float* x, std::size_t trames, int canaux) {
    const auto c = static_cast<std::size_t>(std::max(canaux, 1));
    if (voies_.size() != c) return;
    for (std::size_t v = 0; v < c; ++v) {
        auto& voie = voies_[v];
        const std::size_t avant = voie.size();
        voie.resize(avant + trames);
        for (std::size_t k = 0; k < trames; ++k) voie[avant + k] = x[k * c + v];
    }
    if (voies_[0].size() > 2 * capacite_) {
        const std::size_t retirer = voies_[0].size() - capacite_;
        for (auto& voie : voies_) voie.erase(voie.begin(), voie.begin() + static_cast<std::ptrdiff_t>(retirer));
        premiere_ += static_cast<std::int64_t>(retirer);
    }
}

MesuresSignal mesurer_signal(const Salve& s, std::span<const float> x, double fe, double debut_x_s,
                             const Alerte* alerte) {
    MesuresSignal m;
    const double fin = s.debut_s + s.duree_s;
    switch (s.norme) {
    case Modulation::v23:
        m.fsk = mesurer_fsk(x, fe, debut_x_s, s.debut_s, fin, {faits::v23.marque, faits::v23.espace, faits::v23.debit});
        break;
    case Modulation::bell202:
        m.fsk = mesurer_fsk(x, fe, debut_x_s, s.debut_s, fin,
                            {faits::bell202.marque, faits::bell202.espace, faits::bell202.debit});
        break;
    case Modulation::tdd:
        m.fsk = mesurer_fsk(x, fe, debut_x_s, s.debut_s, fin,
                            {faits::tdd_f_un, faits::tdd_f_zero, s.debit_bauds > 0 ? s.debit_bauds : faits::tdd_debits[0],
                             false});
        break;
    case Modulation::dtmf: m.touches = mesurer_dtmf(x, fe, debut_x_s, s.debut_s, fin); break;
    }
    // Between the alert and the data, clear of both: one digit, the terminal's acknowledgement.
    if (alerte && m.fsk) {
        const auto k = mesurer_dtmf(x, fe, debut_x_s, alerte->debut_s + alerte->duree_s + 0.003,
                                    m.fsk->debut_s - 0.003, 0);
        if (k.size() == 1) m.acquittement = k[0];
    }
    return m;
}

void Releveur::salve(const Salve& s, const Alerte* alerte) {
    if (freq_ech_ <= 0 || s.canal < 0 || static_cast<std::size_t>(s.canal) >= voies_.size()) return;
    const double debut_garde = double(premiere_) / freq_ech_;
    if (premiere_ > 0 && s.debut_s - marge_s < debut_garde) return;  // its start is no longer kept
    releves_[{s.canal, s.debut_s}] =
        mesurer_signal(s, voies_[static_cast<std::size_t>(s.canal)], freq_ech_, debut_garde, alerte);
}

std::optional<Mesures> Releveur::mesures(const Salve& s, const Alerte* alerte) const {
    const auto it = releves_.find({s.canal, s.debut_s});
    if (it == releves_.end()) return std::nullopt;
    return juger(s, it->second, alerte, options_);
}

json mesures_en_json(const Mesures& m) {
    json j;
    j["norme"] = std::string(faits::descripteur(m.norme).cle);
    j["mesuree"] = m.signal.fsk || !m.signal.touches.empty();
    if (const auto& f = m.signal.fsk) {
        j["debut_s"] = arrondi(f->debut_s, 6);
        j["duree_ms"] = arrondi((f->fin_s - f->debut_s) * 1000, 3);
        j["freq_marque_hz"] = arrondi(f->freq_marque_hz, 3);
        j["freq_espace_hz"] = arrondi(f->freq_espace_hz, 3);
        j["debit_bit_s"] = arrondi(f->debit_bit_s, 4);
        j["niveau_marque_dbfs"] = arrondi(f->niveau_marque_dbfs, 3);
        j["niveau_espace_dbfs"] = arrondi(f->niveau_espace_dbfs, 3);
        j["torsion_db"] = arrondi(f->niveau_marque_dbfs - f->niveau_espace_dbfs, 3);
        auto compte = [](int v) { return v >= 0 ? json(v) : json(); };
        j["bits_prise"] = compte(f->bits_prise);
        j["bits_marque"] = compte(f->bits_marque);
        j["arrets_min"] = compte(f->arrets_min);
        j["arrets_max"] = compte(f->arrets_max);
        j["marque_finale"] = compte(f->marque_finale);
    }
    if (!m.signal.touches.empty()) {
        auto liste = json::array();
        for (const auto& k : m.signal.touches) {
            json o;
            o["touche"] = std::string(1, k.touche);
            o["debut_s"] = arrondi(k.debut_s, 6);
            o["duree_ms"] = arrondi(k.duree_ms, 3);
            o["pause_ms"] = k.pause_ms >= 0 ? json(arrondi(k.pause_ms, 3)) : json();
            o["freq_basse_hz"] = arrondi(k.freq_basse_hz, 3);
            o["freq_haute_hz"] = arrondi(k.freq_haute_hz, 3);
            o["niveau_bas_dbfs"] = arrondi(k.niveau_bas_dbfs, 3);
            o["niveau_haut_dbfs"] = arrondi(k.niveau_haut_dbfs, 3);
            o["torsion_db"] = arrondi(k.niveau_haut_dbfs - k.niveau_bas_dbfs, 3);
            liste.push_back(std::move(o));
        }
        j["touches"] = std::move(liste);
    }
    if (const auto& k = m.signal.acquittement) {
        json o;
        o["touche"] = std::string(1, k->touche);
        o["debut_s"] = arrondi(k->debut_s, 6);
        o["duree_ms"] = arrondi(k->duree_ms, 3);
        o["freq_basse_hz"] = arrondi(k->freq_basse_hz, 3);
        o["freq_haute_hz"] = arrondi(k->freq_haute_hz, 3);
        o["niveau_bas_dbfs"] = arrondi(k->niveau_bas_dbfs, 3);
        o["niveau_haut_dbfs"] = arrondi(k->niveau_haut_dbfs, 3);
        j["acquittement"] = std::move(o);
    }
    if (m.enchainement) j["enchainement"] = std::string(faits::descripteur(*m.enchainement).nom);
    // The values judged that the burst's own measures do not already hold (offsets, levels on the line).
    for (const auto& l : m.lignes)
        if (!j.contains(l.cle) && std::string(l.cle) != "modulation") j[l.cle] = arrondi(l.valeur, l.decimales);
    auto jugement = json::array();
    for (const auto& l : m.lignes) {
        json o;
        o["mesure"] = l.cle;
        o["valeur"] = arrondi(l.valeur, l.decimales);
        o["verdict"] = nom_verdict(l.verdict);
        if (l.limite.connue() && !l.raison) {
            o["min"] = borne(l.limite.min);
            o["max"] = borne(l.limite.max);
        }
        o["appui"] = l.raison ? "non_verifie" : appui(l.limite.origine.appui);
        o["origine"] = l.raison ? std::string(l.raison) : std::string(l.limite.origine.clause);
        jugement.push_back(std::move(o));
    }
    j["verdict"] = nom_verdict(m.verdict);
    j["jugement"] = std::move(jugement);
    return j;
}

std::vector<std::pair<std::string, Verdict>> lignes_mesures(const Mesures& m) {
    std::vector<std::pair<std::string, Verdict>> l;
    auto ajouter = [&](const std::ostringstream& o, Verdict v) { l.emplace_back(o.str(), v); };
    {
        std::ostringstream o;
        o << "  " << t::mesures << " (" << faits::descripteur(m.norme).cle << ") : " << nom_verdict(m.verdict);
        ajouter(o, m.verdict);
    }
    if (!m.signal.fsk && m.signal.touches.empty()) {
        std::ostringstream o;
        o << "    " << t::non_mesuree;
        ajouter(o, Verdict::non_verifie);
    }
    if (const auto& f = m.signal.fsk) {
        std::ostringstream o, p;
        o << "    " << t::m_freq_marque << " " << fixe(f->freq_marque_hz, 2) << " Hz, " << t::m_freq_espace << " "
          << fixe(f->freq_espace_hz, 2) << " Hz, " << t::m_debit << " " << fixe(f->debit_bit_s, 2) << " bit/s";
        ajouter(o, Verdict::non_verifie);
        p << "    " << t::m_niveau_marque << " " << fixe(f->niveau_marque_dbfs, 2) << " dBFS, " << t::m_niveau_espace
          << " " << fixe(f->niveau_espace_dbfs, 2) << " dBFS, " << t::m_duree << " "
          << fixe((f->fin_s - f->debut_s) * 1000, 2) << t::ms_unite;
        ajouter(p, Verdict::non_verifie);
    }
    for (const auto& k : m.signal.touches) {
        std::ostringstream o;
        o << "    " << t::touche << k.touche << " : " << fixe(k.freq_basse_hz, 2) << " Hz " << fixe(k.niveau_bas_dbfs, 2)
          << " dBFS, " << fixe(k.freq_haute_hz, 2) << " Hz " << fixe(k.niveau_haut_dbfs, 2) << " dBFS, "
          << fixe(k.duree_ms, 2) << t::ms_unite;
        if (k.pause_ms >= 0) o << ", " << t::pause << fixe(k.pause_ms, 2) << t::ms_unite;
        ajouter(o, Verdict::non_verifie);
    }
    if (const auto& k = m.signal.acquittement) {
        std::ostringstream o;
        o << "    " << t::acquittement << k->touche << " : " << fixe(k->freq_basse_hz, 2) << " Hz "
          << fixe(k->niveau_bas_dbfs, 2) << " dBFS, " << fixe(k->freq_haute_hz, 2) << " Hz "
          << fixe(k->niveau_haut_dbfs, 2) << " dBFS, " << fixe(k->duree_ms, 2) << t::ms_unite;
        ajouter(o, Verdict::non_verifie);
    }
    for (const auto& x : m.lignes) {
        std::ostringstream o;
        o << "    " << x.libelle;
        if (std::string(x.cle) != "modulation") o << " " << fixe(x.valeur, x.decimales) << x.unite;
        o << " : " << nom_verdict(x.verdict) << " (" << texte_limite(x) << ")";
        ajouter(o, x.verdict);
    }
    return l;
}

std::string texte_mesures(const Mesures& m) {
    std::string s;
    for (const auto& [ligne, verdict] : lignes_mesures(m)) s += ligne + '\n';
    return s;
}

namespace {

// The columns: the JSON key each reads, its heading.
struct Colonne {
    const char* cle;
    const char* entete;
};
constexpr Colonne colonnes[] = {
    {"verdict", t::c_verdict},
    {"freq_marque_hz", t::c_freq_marque},
    {"freq_espace_hz", t::c_freq_espace},
    {"debit_bit_s", t::c_debit},
    {"niveau_marque_dbfs", t::c_niveau_marque},
    {"niveau_espace_dbfs", t::c_niveau_espace},
    {"torsion_db", t::c_torsion},
    {"bits_prise", t::c_prise},
    {"bits_marque", t::c_marque},
    {"arrets_min", t::c_arrets_min},
    {"arrets_max", t::c_arrets_max},
    {"marque_finale", t::c_marque_finale},
    {"duree_ms", t::c_duree},
    {"alerte_a_donnees_ms", t::c_alerte_donnees},
    {"duree_tonalite_min_ms", t::c_tonalite_min},
    {"duree_pause_min_ms", t::c_pause_min},
};

}  // namespace

std::vector<std::string> entetes_colonnes_mesures() {
    std::vector<std::string> e;
    for (const auto& c : colonnes) e.emplace_back(c.entete);
    return e;
}

std::vector<std::string> cellules_mesures(const std::optional<Mesures>& m) {
    std::vector<std::string> cellules(std::size(colonnes));
    if (!m) return cellules;
    const auto j = mesures_en_json(*m);
    for (std::size_t k = 0; k < std::size(colonnes); ++k) {
        const auto v = j.find(colonnes[k].cle);
        if (v == j.end() || v->is_null()) continue;
        cellules[k] = v->is_string() ? v->get<std::string>() : v->dump();
    }
    return cellules;
}

std::string texte_sans_mesures() { return std::string("  ") + t::mesures_absentes + '\n'; }

}  // namespace recepteur::inline mesures
