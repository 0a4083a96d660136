#include "rapport_plan.h"

#include "textes_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace plan {

namespace t = textes;

namespace {

std::string champ_csv(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string r = "\"";
    for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

std::string ligne_csv(const std::vector<std::string>& champs) {
    std::string r;
    for (std::size_t i = 0; i < champs.size(); ++i) {
        if (i) r += ',';
        r += champ_csv(champs[i]);
    }
    return r + "\r\n";
}

std::string html(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c;
        }
    }
    return r;
}

std::string nombre(double x, int decimales = 2) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", decimales, x);
    std::string s = b;
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

const char* texte_resultat(const std::optional<bool>& r) { return !r ? t::non_juge : *r ? t::passe : t::echoue; }

Verdict pire(Verdict a, Verdict b) {
    if (a == Verdict::non_conforme || b == Verdict::non_conforme) return Verdict::non_conforme;
    if (a == Verdict::incomplet || b == Verdict::incomplet) return Verdict::incomplet;
    return Verdict::conforme;
}

const char* classe(Verdict v) {
    switch (v) {
    case Verdict::conforme:
        return "ok";
    case Verdict::non_conforme:
        return "ko";
    case Verdict::incomplet:
        return "nc";
    }
    return "";
}

// The swept parameters: how each is read from a sending.
// A step that must show nothing is swept by its level only: it would lower the rate of a nominal frequency.
struct Balayage {
    const char* nom;
    std::optional<double> (*valeur)(const Envoi&);
    bool avec_rien;  // the steps that must show nothing count too
};
const Balayage balayages[] = {
    {t::b_niveau, [](const Envoi& e) -> std::optional<double> { return e.mesures.niveau_dbm0; }, true},
    {t::b_rsb, [](const Envoi& e) -> std::optional<double> { return e.mesures.rsb_db; }, false},
    {t::b_ecart_freq, [](const Envoi& e) -> std::optional<double> { return e.mesures.ecart_freq_pct; },
     false},
    {t::b_ecart_debit, [](const Envoi& e) -> std::optional<double> { return e.mesures.ecart_debit_pct; }, false},
    {t::b_torsion, [](const Envoi& e) -> std::optional<double> { return e.mesures.torsion_alerte_db; },
     false},
};

std::vector<Courbe> courbes(const std::vector<Envoi>& envois) {
    std::vector<Courbe> r;
    for (const auto& b : balayages) {
        std::map<double, Point> points;
        for (const auto& e : envois) {
            const auto v = b.valeur(e);
            if (!v || !e.reussi || (e.attendu == Attendu::rien && !b.avec_rien)) continue;
            const double cle = std::round(*v * 1000) / 1000;
            auto& p = points[cle];
            p.valeur = cle;
            ++p.essais;
            if (*e.reussi) ++p.reussis;
        }
        if (points.size() < 2) continue;
        Courbe c{b.nom, {}};
        for (const auto& [v, p] : points) c.points.push_back(p);
        r.push_back(std::move(c));
    }
    return r;
}

// One curve as inline SVG: the pass rate (0 to 100 %) against the parameter.
std::string svg_courbe(const Courbe& c) {
    constexpr double l = 520, h = 260, g = 60, d = 20, haut = 20, bas = 50;
    const double xmin = c.points.front().valeur, xmax = c.points.back().valeur;
    auto x = [&](double v) { return g + (v - xmin) / (xmax - xmin) * (l - g - d); };
    auto y = [&](double taux) { return haut + (1 - taux) * (h - haut - bas); };
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + nombre(l) + "\" height=\"" + nombre(h) +
                    "\" viewBox=\"0 0 " + nombre(l) + " " + nombre(h) + "\" role=\"img\">\n";
    s += "<rect x=\"0\" y=\"0\" width=\"" + nombre(l) + "\" height=\"" + nombre(h) + "\" fill=\"#fff\"/>\n";
    for (int k = 0; k <= 4; ++k) {
        const double yy = y(k / 4.0);
        s += "<line x1=\"" + nombre(g) + "\" y1=\"" + nombre(yy) + "\" x2=\"" + nombre(l - d) + "\" y2=\"" +
             nombre(yy) + "\" stroke=\"#ddd\"/>\n";
        s += "<text x=\"" + nombre(g - 6) + "\" y=\"" + nombre(yy + 4) + "\" text-anchor=\"end\" font-size=\"11\">" +
             std::to_string(k * 25) + " %</text>\n";
    }
    s += "<line x1=\"" + nombre(g) + "\" y1=\"" + nombre(y(0)) + "\" x2=\"" + nombre(l - d) + "\" y2=\"" +
         nombre(y(0)) + "\" stroke=\"#000\"/>\n";
    s += "<line x1=\"" + nombre(g) + "\" y1=\"" + nombre(y(0)) + "\" x2=\"" + nombre(g) + "\" y2=\"" +
         nombre(y(1)) + "\" stroke=\"#000\"/>\n";
    std::string trace;
    double derniere_etiquette = -1e9;
    for (const auto& p : c.points) {
        const double taux = static_cast<double>(p.reussis) / p.essais;
        if (!trace.empty()) trace += ' ';
        trace += nombre(x(p.valeur)) + "," + nombre(y(taux));
        s += "<circle cx=\"" + nombre(x(p.valeur)) + "\" cy=\"" + nombre(y(taux)) + "\" r=\"4\" fill=\"" +
             (p.reussis == p.essais ? "#2a7" : "#c33") + "\"><title>" + html(nombre(p.valeur, 3)) + " : " +
             std::to_string(p.reussis) + "/" + std::to_string(p.essais) + "</title></circle>\n";
        // A value's label only where it leaves room beside its neighbours; the last one always.
        const bool derniere = &p == &c.points.back();
        if (!derniere && (x(p.valeur) - derniere_etiquette < 40 || x(xmax) - x(p.valeur) < 40)) continue;
        derniere_etiquette = x(p.valeur);
        s += "<text x=\"" + nombre(x(p.valeur)) + "\" y=\"" + nombre(y(0) + 16) +
             "\" text-anchor=\"middle\" font-size=\"11\">" + html(nombre(p.valeur, 3)) + "</text>\n";
    }
    s += "<polyline points=\"" + trace + "\" fill=\"none\" stroke=\"#36c\" stroke-width=\"2\"/>\n";
    s += "<text x=\"" + nombre((g + l - d) / 2) + "\" y=\"" + nombre(h - 10) +
         "\" text-anchor=\"middle\" font-size=\"12\">" + html(c.parametre) + "</text>\n";
    return s + "</svg>\n";
}

}  // namespace

Verdict juger_cas(Regle r, int essais, int echecs, int prevus) {
    const int peu = r == Regle::fsk ? 10 : 100;
    const int beaucoup = r == Regle::fsk ? 100 : 1000;
    if ((essais >= peu && echecs == 0) || (essais >= beaucoup && echecs <= 1)) return Verdict::conforme;
    // Whether the trials still to come could meet it.
    const bool possible = (prevus >= peu && echecs == 0) || (prevus >= beaucoup && echecs <= 1);
    return possible && essais < prevus ? Verdict::incomplet : Verdict::non_conforme;
}

Rapport faire_rapport(const Plan& p, std::vector<Envoi> envois) {
    Rapport r;
    std::sort(envois.begin(), envois.end(),
              [](const Envoi& a, const Envoi& b) { return std::pair(a.etape, a.essai) < std::pair(b.etape, b.essai); });
    r.envois = std::move(envois);
    for (std::size_t i = 0; i < p.etapes.size(); ++i) {
        BilanCas c;
        c.etape = static_cast<int>(i) + 1;
        c.definition = &p.etapes[i];
        r.cas.push_back(c);
    }
    for (const auto& e : r.envois) {
        auto& c = r.cas[e.etape - 1];
        if (!e.reussi) {
            ++c.non_lus;
            continue;
        }
        ++c.essais;
        if (!*e.reussi) ++c.echecs;
    }
    r.verdict = Verdict::conforme;
    for (std::size_t i = 0; i < r.cas.size(); ++i) {
        auto& c = r.cas[i];
        const auto& d = *c.definition;
        c.verdict = juger_cas(d.regle, c.essais, c.echecs, d.fois);
        auto g = std::find_if(r.groupes.begin(), r.groupes.end(), [&](const auto& x) { return x.nom == d.groupe; });
        if (g == r.groupes.end()) {
            r.groupes.push_back({d.groupe, {}, Verdict::conforme});
            g = r.groupes.end() - 1;
        }
        g->cas.push_back(static_cast<int>(i));
        g->verdict = pire(g->verdict, c.verdict);
        r.verdict = pire(r.verdict, c.verdict);
    }
    r.courbes = courbes(r.envois);
    return r;
}

const char* texte_verdict(Verdict v) {
    switch (v) {
    case Verdict::conforme:
        return t::conforme;
    case Verdict::non_conforme:
        return t::non_conforme;
    case Verdict::incomplet:
        return t::incomplet;
    }
    return "";
}

const char* texte_regle(Regle r) {
    switch (r) {
    case Regle::fsk:
        return t::regle_fsk;
    case Regle::alerte:
        return t::regle_alerte;
    }
    return "";
}

std::string csv_envois(const Rapport& r) {
    std::string s = ligne_csv({"etape", "essai", "ligne", "groupe", "limite", "parametres", "graine", "octets",
                               "attendu", "champs_attendus", "champs_lus", "vu", "ecarts", "note", "resultat",
                               "heure_envoi", "heure"});
    for (const auto& e : r.envois)
        s += ligne_csv({std::to_string(e.etape), std::to_string(e.essai), std::to_string(e.ligne), e.groupe, e.limite,
                        e.parametres, std::to_string(e.graine), e.octets, texte_attendu(e.attendu),
                        resume(e.champs_attendus), resume(e.lecture.champs), texte_vu(e.lecture.vu), e.lecture.ecarts,
                        e.lecture.note, texte_resultat(e.reussi), e.heure_envoi, e.heure});
    return s;
}

std::string csv_bilan(const Rapport& r) {
    std::string s = ligne_csv({"groupe", "etape", "limite", "regle", "prevus", "essais", "echecs", "non_lus",
                               "verdict"});
    for (const auto& g : r.groupes) {
        for (int i : g.cas) {
            const auto& c = r.cas[i];
            s += ligne_csv({g.nom, std::to_string(c.etape), c.definition->limite, texte_regle(c.definition->regle),
                            std::to_string(c.definition->fois), std::to_string(c.essais), std::to_string(c.echecs),
                            std::to_string(c.non_lus), texte_verdict(c.verdict)});
        }
        s += ligne_csv({g.nom, "", "", "", "", "", "", "", texte_verdict(g.verdict)});
    }
    s += ligne_csv({"", "", "", "", "", "", "", "", texte_verdict(r.verdict)});
    return s;
}

std::string html_rapport(const Rapport& r, const std::string& titre) {
    std::string s =
        "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + html(titre) +
        "</title>\n<style>\n"
        "body{font-family:'Liberation Sans',Arial,sans-serif;margin:24px;color:#222}\n"
        "table{border-collapse:collapse;margin:8px 0 20px}\n"
        "th,td{border:1px solid #bbb;padding:3px 8px;font-size:13px;text-align:left;vertical-align:top}\n"
        "th{background:#eee}\n.ok{color:#186a3b;font-weight:bold}\n.ko{color:#b03a2e;font-weight:bold}\n"
        ".nc{color:#9a7d0a;font-weight:bold}\ntr.echec td{background:#fdecea}\n"
        ".verdict{font-size:20px;margin:8px 0 16px}\nsvg{border:1px solid #ccc;margin:4px 12px 12px 0}\n"
        "code{font-size:12px}\n</style>\n</head>\n<body>\n<h1>" +
        html(titre) + "</h1>\n";
    s += "<p class=\"verdict\">" + html(t::verdict) + "<span class=\"" + classe(r.verdict) + "\">" +
         texte_verdict(r.verdict) + "</span></p>\n";

    s += "<h2>" + html(t::groupes) + "</h2>\n<table>\n" + t::entetes_groupes;
    for (const auto& g : r.groupes)
        s += "<tr><td>" + html(g.nom) + "</td><td>" + std::to_string(g.cas.size()) + "</td><td class=\"" +
             classe(g.verdict) + "\">" + texte_verdict(g.verdict) + "</td></tr>\n";
    s += "</table>\n";

    s += "<h2>" + html(t::cas) +
         "</h2>\n<table>\n" + t::entetes_cas;
    for (const auto& c : r.cas) {
        const auto& d = *c.definition;
        const std::string attendu =
            d.attendu == Attendu::rien ? std::string(t::attendu_rien) : resume(d.champs);
        s += "<tr><td>" + std::to_string(c.etape) + "</td><td>" + std::to_string(d.ligne) + "</td><td>" +
             html(d.groupe) + "</td><td>" + html(d.limite) + "</td><td><code>" +
             html(normes::ligne_de_commande(d.arguments)) + "</code></td><td>" + html(attendu) + "</td><td>" +
             html(texte_regle(d.regle)) + "</td><td>" + std::to_string(d.fois) + "</td><td>" +
             std::to_string(c.essais) + "</td><td>" + std::to_string(c.echecs) + "</td><td>" +
             std::to_string(c.non_lus) + "</td><td class=\"" + classe(c.verdict) + "\">" + texte_verdict(c.verdict) +
             "</td></tr>\n";
    }
    s += "</table>\n";

    for (const auto& c : r.courbes) s += "<h3>" + html(t::taux_selon + c.parametre) + "</h3>\n" + svg_courbe(c);

    s += "<h2>" + html(t::envois) +
         "</h2>\n<table>\n" + t::entetes_envois;
    for (const auto& e : r.envois) {
        const bool echec = e.reussi && !*e.reussi;
        const std::string attendu =
            e.attendu == Attendu::rien ? std::string(t::attendu_rien) : resume(e.champs_attendus);
        s += std::string(echec ? "<tr class=\"echec\">" : "<tr>") + "<td>" + std::to_string(e.etape) + "</td><td>" +
             std::to_string(e.essai) + "</td><td>" + html(e.heure_envoi) + "</td><td><code>" + html(e.octets) +
             "</code></td><td>" + html(attendu) + "</td><td>" + html(resume(e.lecture.champs)) + "</td><td>" +
             html(texte_vu(e.lecture.vu)) + "</td><td>" + html(e.lecture.ecarts) + "</td><td>" +
             html(e.lecture.note) + "</td><td class=\"" +
             (!e.reussi ? "nc" : *e.reussi ? "ok" : "ko") + "\">" + texte_resultat(e.reussi) + "</td></tr>\n";
    }
    return s + "</table>\n</body>\n</html>\n";
}

}  // namespace plan
