#include "plan_essai.h"

#include "textes_plan.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace plan {

namespace t = textes;

namespace {

[[noreturn]] void refuser_ligne(int ligne, const std::string& texte) { throw ErreurPlan{ligne, texte}; }

double reel(const std::string& v, bool& ok) {
    std::string s = v;
    for (auto& c : s)
        if (c == ',') c = '.';
    char* fin = nullptr;
    errno = 0;
    const double x = std::strtod(s.c_str(), &fin);
    ok = !s.empty() && *fin == '\0' && errno != ERANGE && std::isfinite(x);
    return x;
}

// Sets one of the plan's own options; false when the name is not one of them.
bool option_de_plan(Etape& e, const std::string& nom, const std::string& v, int numero) {
    bool ok = false;
    if (nom == "--fois") {
        const double x = reel(v, ok);
        if (!ok || x != std::floor(x) || x < 1 || x > 100000) refuser_ligne(numero, nom + " : " + t::fois_plage + v);
        e.fois = static_cast<int>(x);
    } else if (nom == "--pause") {
        const double x = reel(v, ok);
        if (!ok || x < 0 || x > 3600) refuser_ligne(numero, nom + " : " + t::pause_plage + v);
        e.pause_s = x;
    } else if (nom == "--attendu") {
        if (v == t::attendu_champs) e.attendu = Attendu::champs;
        else if (v == t::attendu_rien) e.attendu = Attendu::rien;
        else refuser_ligne(numero, nom + " : " + t::attendu_inconnu + v);
    } else if (nom == "--groupe") {
        e.groupe = v;
    } else if (nom == "--limite") {
        e.limite = v;
    } else {
        return false;
    }
    return true;
}

bool prend_valeur(const std::string& nom) {
    const auto* o = normes::option_nommee(nom);
    return o && !o->valeur.empty();
}

}  // namespace

std::string texte_erreur(const ErreurPlan& e) {
    return e.ligne > 0 ? t::ligne + std::to_string(e.ligne) + " : " + e.texte : e.texte;
}

std::optional<Etape> lire_etape(std::string_view texte, int numero) {
    const auto premier = texte.find_first_not_of(" \t\r");
    if (premier == std::string_view::npos || texte[premier] == '#') return std::nullopt;
    auto mots = normes::mots_de_ligne(texte);
    if (!mots) refuser_ligne(numero, t::guillemet);
    Etape e;
    e.ligne = numero;
    for (std::size_t i = 0; i < mots->size(); ++i) {
        std::string nom = (*mots)[i];
        std::optional<std::string> valeur;
        if (auto egal = nom.find('='); nom.rfind("--", 0) == 0 && egal != std::string::npos) {
            valeur = nom.substr(egal + 1);
            nom = nom.substr(0, egal);
        }
        if (nom == "-o" || nom == "--jouer" || nom == "--help") refuser_ligne(numero, nom + " : " + t::sans_objet);
        const bool du_plan =
            nom == "--fois" || nom == "--pause" || nom == "--attendu" || nom == "--groupe" || nom == "--limite";
        if (du_plan) {
            if (!valeur) {
                if (i + 1 >= mots->size()) refuser_ligne(numero, nom + " : " + t::valeur_manquante);
                valeur = (*mots)[++i];
            }
            option_de_plan(e, nom, *valeur, numero);
            continue;
        }
        // The signal's option, and its value when given apart: the option reader judges them.
        e.arguments.push_back((*mots)[i]);
        if (!valeur && prend_valeur(nom) && i + 1 < mots->size()) e.arguments.push_back((*mots)[++i]);
    }
    // Where the signal goes is the run's business; first, so that no option takes it as its value.
    std::vector<std::string> lus = {"--jouer"};
    lus.insert(lus.end(), e.arguments.begin(), e.arguments.end());
    try {
        e.commande = normes::lire_options_normes(lus);
    } catch (const normes::ErreurChamp& err) {
        refuser_ligne(numero, normes::texte_refus(err));
    }
    e.commande.jouer = false;
    e.regle = e.commande.sequence.sequence == normes::Sequence::aucune ? Regle::fsk : Regle::alerte;
    e.champs = champs_attendus(e.commande.champs);
    return e;
}

Plan lire_plan(std::string_view texte) {
    Plan p;
    int numero = 0;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        const std::size_t fin = std::min(texte.find('\n', debut), texte.size());
        ++numero;
        if (auto e = lire_etape(texte.substr(debut, fin - debut), numero)) p.etapes.push_back(std::move(*e));
        debut = fin + 1;
    }
    if (p.etapes.empty()) throw ErreurPlan{0, t::plan_vide};
    return p;
}

ChampsAffiches champs_attendus(const normes::ChampsMessage& c) {
    ChampsAffiches a;
    if (c.norme == normes::NormeEmission::tdd || c.attente) return a;
    if (c.date && c.date->size() == 8) {
        a.date = c.date->substr(0, 4);
        a.heure = c.date->substr(4, 4);
    }
    if (c.numero) a.numero = *c.numero;
    else if (c.absence_numero) a.numero = std::string(1, *c.absence_numero);
    if (c.nom) a.nom = *c.nom;
    else if (c.absence_nom) a.nom = std::string(1, *c.absence_nom);
    return a;
}

std::vector<std::string> options_de_plan(const Etape& e) {
    std::vector<std::string> r;
    auto nombre = [](double x) {
        std::string s = std::to_string(x);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    };
    r.insert(r.end(), {"--fois", std::to_string(e.fois), "--pause", nombre(e.pause_s)});
    if (e.attendu == Attendu::rien) r.insert(r.end(), {"--attendu", t::attendu_rien});
    if (!e.groupe.empty()) r.insert(r.end(), {"--groupe", e.groupe});
    if (!e.limite.empty()) r.insert(r.end(), {"--limite", e.limite});
    return r;
}

std::string ligne_de_plan(const Etape& e) {
    std::vector<std::string> mots = options_de_plan(e);
    mots.insert(mots.end(), e.arguments.begin(), e.arguments.end());
    return normes::ligne_de_commande(mots);
}

normes::CommandeNormes commande_essai(const Etape& e, int essai) {
    normes::CommandeNormes c = e.commande;
    c.signal.graine += static_cast<std::uint64_t>(essai - 1);
    return c;
}

const char* texte_attendu(Attendu a) {
    switch (a) {
    case Attendu::champs:
        return t::attendu_champs;
    case Attendu::rien:
        return t::attendu_rien;
    }
    return "";
}

}  // namespace plan
