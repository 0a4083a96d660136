#include "cli_plan.h"

#include "execution_plan.h"
#include "plan_type.h"
#include "rapport_plan.h"
#include "textes_plan.h"

#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/son.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace plan {

namespace t = textes;

namespace {

std::atomic<bool> arret{false};

extern "C" void sur_interruption(int) { arret = true; }

struct ErreurUsage {
    std::string texte;
};

struct CommandePlan {
    std::map<std::string, std::string> valeurs;  // option → value
    std::vector<std::string> groupes;
    bool jouer = false, aide = false, sorties = false;
};

// The options that take a value.
constexpr std::string_view avec_valeur[] = {"--plan",     "--plan-type",        "--groupe",        "-o",
                                            "--journal",  "--reprendre",        "--sortie-son",    "--rapport",
                                            "--reponse-commande", "--reponse-serie", "--reponse-flux",
                                            "--init-modem"};

CommandePlan lire(int argc, char** argv) {
    CommandePlan c;
    // Wherever it stands, even where a value is awaited ("--plan --help").
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            c.aide = true;
            return c;
        }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--jouer") {
            c.jouer = true;
            continue;
        }
        if (a == "--sorties-son") {
            c.sorties = true;
            continue;
        }
        std::optional<std::string> v;
        if (auto egal = a.find('='); a.rfind("--", 0) == 0 && egal != std::string::npos) {
            v = a.substr(egal + 1);
            a = a.substr(0, egal);
        }
        bool connue = false;
        for (auto o : avec_valeur) connue = connue || a == o;
        if (!connue) throw ErreurUsage{t::option_inconnue + a};
        if (!v) {
            if (i + 1 >= argc) throw ErreurUsage{t::valeur_manquante + a};
            v = argv[++i];
        }
        if (a == "--groupe") {
            c.groupes.push_back(*v);
            continue;
        }
        if (c.valeurs.count(a)) throw ErreurUsage{t::option_double + a};
        c.valeurs[a] = *v;
    }
    return c;
}

int refus(const std::string& texte) {
    std::fprintf(stderr, "%s%s\n%s%s", t::prefixe, texte.c_str(), t::usage, t::voir_aide);
    return 2;
}

int echec(const std::string& texte) {
    std::fprintf(stderr, "%s%s\n", t::prefixe, texte.c_str());
    return 1;
}

int ecrire_plan_type(const CommandePlan& c) {
    std::vector<Groupe> groupes;
    for (const auto& g : c.groupes) {
        const auto x = groupe_nomme(g);
        if (!x) return refus(t::groupe_inconnu + g);
        groupes.push_back(*x);
    }
    const auto norme = c.valeurs.at("--plan-type");
    const auto texte = plan_type(norme, groupes);
    if (!texte) return refus(t::norme_sans_plan + norme);
    const auto sortie = c.valeurs.find("-o");
    if (sortie == c.valeurs.end() || sortie->second == "-") return plateforme::publier(*texte, t::prefixe) ? 0 : 1;
    try {
        plateforme::ecrire_fichier_atomique(sortie->second, std::vector<std::uint8_t>(texte->begin(), texte->end()));
    } catch (const plateforme::Erreur& e) {
        return echec(sortie->second + " : " + e.texte());
    }
    return 0;
}

void ecrire_rapport(const std::string& base, const Rapport& r, const std::string& titre) {
    for (const auto& [suffixe, texte] :
         {std::pair{".csv", csv_envois(r)}, {"-bilan.csv", csv_bilan(r)}, {".html", html_rapport(r, titre)}}) {
        const std::string chemin = base + suffixe;
        try {
            plateforme::ecrire_fichier_atomique(chemin, std::vector<std::uint8_t>(texte.begin(), texte.end()));
        } catch (const plateforme::Erreur& e) {
            throw ErreurPlan{0, t::ecriture_impossible + chemin + " : " + e.texte()};
        }
    }
}

int derouler(const CommandePlan& c) {
    auto valeur = [&](const char* o) -> std::optional<std::string> {
        const auto v = c.valeurs.find(o);
        return v == c.valeurs.end() ? std::nullopt : std::optional(v->second);
    };
    if (!c.groupes.empty()) return refus(t::option_inconnue + std::string("--groupe"));
    const auto dossier = valeur("-o");
    if (c.jouer && dossier) return refus(t::jouer_et_dossier);
    if (valeur("--journal") && valeur("--reprendre")) return refus(t::journal_et_reprise);
    OptionsExecution o;
    o.dossier = dossier;
    o.sortie_son = valeur("--sortie-son").value_or("");
    o.journal = valeur("--reprendre").value_or(valeur("--journal").value_or(""));
    o.reprise = valeur("--reprendre").has_value();
    o.init_modem = valeur("--init-modem").value_or("");
    if (!o.init_modem.empty() && !valeur("--reponse-serie")) return refus(t::init_sans_serie);
    int sources = 0;
    for (const auto& [option, source] : {std::pair{"--reponse-commande", SourceReponses::commande},
                                         {"--reponse-serie", SourceReponses::serie},
                                         {"--reponse-flux", SourceReponses::flux}})
        if (auto v = valeur(option)) {
            ++sources;
            o.source = source;
            o.reponse = *v;
        }
    if (sources > 1) return refus(t::reponses_exclusives);
    const auto rapport = valeur("--rapport");
    // A resumed log that is already complete still gives its report.
    if (!c.jouer && !dossier && !(o.reprise && rapport)) return refus(t::sortie_manquante);

    const std::string chemin = *valeur("--plan");
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return refus(t::plan_illisible + chemin);
    std::stringstream texte;
    texte << f.rdbuf();
    Plan p;
    try {
        p = lire_plan(texte.str());
    } catch (const ErreurPlan& e) {
        return refus(chemin + " : " + texte_erreur(e));
    }

    struct sigaction sa{};
    sa.sa_handler = sur_interruption;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);

    try {
        std::vector<Envoi> envois;
        if (c.jouer || dossier) {
            envois = executer_plan(
                p, o,
                [](const Envoi& e, int fait, int total) {
                    std::printf("%s%d (%s%d), %s %d : %s%s%s  [%d/%d]\n", t::progression, e.etape, t::ligne,
                                e.ligne, "essai", e.essai, texte_vu(e.lecture.vu),
                                e.lecture.ecarts.empty() ? "" : " — ", e.lecture.ecarts.c_str(), fait, total);
                    std::fflush(stdout);
                },
                &arret);
        } else {
            envois = lire_journal(o.journal, p);
        }
        const Rapport r = faire_rapport(p, envois);
        if (rapport) ecrire_rapport(*rapport, r, std::string(t::titre_rapport) + " — " + chemin);
        std::printf("%s%s\n", t::verdict, texte_verdict(r.verdict));
        if (arret) return 1;
        return r.verdict == Verdict::conforme ? 0 : 1;
    } catch (const ErreurPlan& e) {
        return echec(texte_erreur(e));
    } catch (const normes::ErreurChamp& e) {
        return echec(normes::texte_refus(e));
    }
}

}  // namespace

bool mode_plan(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--") return false;
        if (a == "-o") ++i;
        if (a == "--plan" || a == "--plan-type" || a == "--sorties-son" || a.rfind("--plan=", 0) == 0 ||
            a.rfind("--plan-type=", 0) == 0)
            return true;
    }
    return false;
}

int executer_cli_plan(int argc, char** argv) {
    CommandePlan c;
    try {
        c = lire(argc, argv);
    } catch (const ErreurUsage& e) {
        return refus(e.texte);
    }
    if (c.aide) return plateforme::publier(std::string(t::usage) + t::aide, t::prefixe) ? 0 : 1;
    if (c.sorties) {
        std::string r;
        for (const auto& nom : plateforme::sorties_son()) r += nom + "\n";
        return plateforme::publier(r, t::prefixe) ? 0 : 1;
    }
    const bool type = c.valeurs.count("--plan-type") > 0;
    if (type && c.valeurs.count("--plan")) return refus(t::option_double + std::string("--plan"));
    if (type) return ecrire_plan_type(c);
    return derouler(c);
}

}  // namespace plan
