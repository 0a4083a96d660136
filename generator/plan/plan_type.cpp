#include "plan_type.h"

#include "limites_plan.h"
#include "textes_plan.h"

#include "generator/options_normes.h"
#include "standards/signal_normes.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace plan {

namespace t = textes;

namespace {

constexpr int fois_fsk = 10, fois_alerte = 100;
constexpr double pause_s = 2;      // at most one attempt every 2 s
constexpr double sous_refus_db = 2;  // the step under the refusal level

std::string nombre(double x) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", x);
    std::string s = b;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The value as the step's label shows it.
double affichee(const LimitePlan& l, double v) { return l.ecriture == Ecriture::entier ? std::round(v) : v; }

std::string valeur_option(const LimitePlan& l, double v) {
    switch (l.ecriture) {
    case Ecriture::tel_quel:
        return nombre(v);
    case Ecriture::entier:
        return nombre(std::round(v));
    case Ecriture::dbm_en_dbfs:
        return nombre(v + normes::dbm0_en_dbfs);
    }
    return nombre(v);
}

// A step's line: the plan's options, then the signal's.
struct Ligne {
    const LimitesNorme& n;
    std::map<std::string, double> valeurs;  // the limits set away from the defaults
    bool alerte = false;

    explicit Ligne(const LimitesNorme& norme, bool avec_alerte) : n(norme), alerte(avec_alerte) {
        for (const auto& l : n.limites)
            if ((!l.alerte || alerte) && l.borne != Borne::rsb && l.nominal != 0) valeurs[l.option] = l.nominal;
    }
    std::string texte(std::string_view groupe, const std::string& limite, bool rien = false) const {
        std::vector<std::string> m = {"--fois", std::to_string(alerte ? fois_alerte : fois_fsk), "--pause",
                                      nombre(pause_s)};
        if (rien) m.insert(m.end(), {"--attendu", "rien"});
        m.insert(m.end(), {"--groupe", std::string(groupe), "--limite", limite, "--norme",
                                     std::string(alerte ? n.norme_sequence : n.norme)});
        const auto champs = normes::mots_de_ligne(n.champs);
        if (champs) m.insert(m.end(), champs->begin(), champs->end());
        if (alerte) m.insert(m.end(), {"--sequence", std::string(n.sequence)});
        for (const auto& l : n.limites) {
            const auto v = valeurs.find(l.option);
            if (v != valeurs.end()) m.insert(m.end(), {std::string(l.option), valeur_option(l, v->second)});
        }
        return normes::ligne_de_commande(m) + "\n";
    }
};

std::string decrire(const LimitePlan& l, double v, std::string_view extreme) {
    return std::string(l.libelle) + " " + nombre(v) + " " + std::string(l.unite) + " (" + std::string(extreme) +
           ") [" + std::string(l.origine) + "]";
}

std::string nominal(const LimitesNorme& n) {
    std::string r = t::titre_nominal + Ligne(n, false).texte(nom_groupe(Groupe::nominal), t::limite_nominale);
    if (!n.sequence.empty()) r += Ligne(n, true).texte(nom_groupe(Groupe::nominal), t::limite_nominale_alerte);
    return r;
}

std::string extremes(const LimitesNorme& n) {
    std::string r = t::titre_extremes;
    for (const auto& l : n.limites) {
        for (const bool haut : {false, true}) {
            if (haut && l.borne != Borne::deux_cotes) continue;
            Ligne ligne(n, l.alerte);
            const double v = haut ? l.max : l.min;
            ligne.valeurs[l.option] = v;
            r += ligne.texte(nom_groupe(Groupe::extremes), decrire(l, v, haut ? t::maximum : t::minimum));
        }
    }
    return r;
}

// Every limit of a kind at 90 % of one side, the SNR at its minimum over 0.9.
std::string combines(const LimitesNorme& n) {
    std::string r = t::titre_combines;
    for (const bool alerte : {false, true}) {
        if (alerte && n.sequence.empty()) continue;
        for (const bool haut : {true, false}) {
            Ligne ligne(n, alerte);
            std::string limite;
            for (const auto& l : n.limites) {
                if (l.alerte != alerte) continue;
                if (l.borne == Borne::minimum) continue;
                const double v = l.borne == Borne::rsb ? l.min / 0.9
                                                       : l.nominal + 0.9 * ((haut ? l.max : l.min) - l.nominal);
                ligne.valeurs[l.option] = v;
                limite += (limite.empty() ? "" : ", ") + std::string(l.libelle) + " " + nombre(affichee(l, v));
            }
            if (limite.empty()) continue;
            r += ligne.texte(nom_groupe(Groupe::combines), std::string(haut ? t::combine_haut : t::combine_bas) + limite);
        }
    }
    return r;
}

std::string sous_minimum(const LimitesNorme& n) {
    if (!n.niveau_refuse_dbm) return t::titre_sans_refus;
    Ligne ligne(n, false);
    const double v = *n.niveau_refuse_dbm - sous_refus_db;
    ligne.valeurs["--niveau-dbm0"] = v;
    return t::titre_sous_minimum +
           ligne.texte(nom_groupe(Groupe::sous_minimum),
                       std::string(t::niveau_sous) + nombre(v) + t::sous_le_refus + nombre(*n.niveau_refuse_dbm) + " dBm [" +
                           std::string(n.origine_refus) + "]",
                       true);
}

}  // namespace

std::string_view nom_groupe(Groupe g) {
    switch (g) {
    case Groupe::nominal:
        return "nominal";
    case Groupe::extremes:
        return "extremes";
    case Groupe::combines:
        return "combines";
    case Groupe::sous_minimum:
        return "sous-minimum";
    }
    return "";
}

std::optional<Groupe> groupe_nomme(std::string_view nom) {
    for (Groupe g : {Groupe::nominal, Groupe::extremes, Groupe::combines, Groupe::sous_minimum})
        if (nom == nom_groupe(g)) return g;
    return std::nullopt;
}

std::vector<std::string> normes_avec_plan() { return normes_plan(); }

std::optional<std::string> plan_type(std::string_view norme, const std::vector<Groupe>& groupes) {
    const auto n = limites_plan(std::string(norme));
    if (!n) return std::nullopt;
    std::string r = std::string(t::entete_plan) + n->norme + t::entete_plan_suite;
    for (const auto& s : n->sans_etape) r += t::sans_etape + s + ".\n";
    auto voulu = [&](Groupe g) {
        if (groupes.empty()) return true;
        for (Groupe x : groupes)
            if (x == g) return true;
        return false;
    };
    if (voulu(Groupe::nominal)) r += nominal(*n);
    if (voulu(Groupe::extremes)) r += extremes(*n);
    if (voulu(Groupe::combines)) r += combines(*n);
    if (voulu(Groupe::sous_minimum)) r += sous_minimum(*n);
    return r;
}

}  // namespace plan
