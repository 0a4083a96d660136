// tavolin-cli: the generator for scripts and test benches. Each MMJJhhmm
// NUMERO pair is one generation in a freshly created generator, in order, as
// if typed into the window and "générer et écouter CLI" clicked; the image as
// the last generation left it is then saved as "enregistrer CLI" would.
// --jouer plays each generation as the window does, before the next one.
// --plan and --plan-type choose the test-plan mode (generator/plan/cli_plan.h).
// "-o -" writes the image to standard output, never to a terminal; "--" ends
// the options; --version prints the version. Exit 0 silently on success, 1
// when the save or a write to standard output fails (the error's text on
// standard error), 2 on a usage error (nothing generated, no file written).
#include "generator/cli_normes.h"
#include "generator/generateur.h"
#include "generator/options_normes.h"
#include "generator/plan/cli_plan.h"
#include "generator/textes_tavolin.h"
#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/son.h"
#include "platform/version.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace t = tavolin::textes_cli;

struct Commande {
    std::optional<std::string> sortie;
    std::vector<tavolin::Selecteurs> generations;
    bool jouer = false;
    bool aide = false;
    bool version = false;
};

struct ErreurUsage {
    std::string texte;
};

// Sets the selectors from premier on, one digit each, within their ranges.
bool lire_chiffres(std::string_view texte, int premier, tavolin::Selecteurs& valeurs) {
    for (std::size_t i = 0; i < texte.size(); ++i) {
        int k = premier + static_cast<int>(i);
        char c = texte[i];
        if (c < '0' || c > '9' || c - '0' > tavolin::valeurs_max[k]) return false;
        valeurs[k] = c - '0';
    }
    return true;
}

Commande lire_arguments(int argc, char** argv) {
    Commande cmd;
    std::vector<std::string_view> paires;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (!options) {
            paires.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "--help") {
            cmd.aide = true;
        } else if (a == "--version") {
            cmd.version = true;
        } else if (a == "--jouer") {
            cmd.jouer = true;
        } else if (a == "-o") {
            if (cmd.sortie) throw ErreurUsage{t::sortie_double};
            if (i + 1 >= argc || *argv[i + 1] == '\0') throw ErreurUsage{t::sortie_sans_nom};
            cmd.sortie = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            throw ErreurUsage{std::string(t::option_inconnue) + std::string(a)};
        } else {
            paires.push_back(a);
        }
    }
    if (cmd.aide || cmd.version) return cmd;

    for (std::size_t p = 0; p < paires.size(); p += 2) {
        tavolin::Selecteurs valeurs{};
        if (paires[p].size() != 8 || !lire_chiffres(paires[p], 0, valeurs))
            throw ErreurUsage{std::string(t::date_incorrecte) + std::string(paires[p])};
        if (p + 1 >= paires.size()) throw ErreurUsage{std::string(t::numero_manquant) + std::string(paires[p])};
        if (paires[p + 1].size() != 10 || !lire_chiffres(paires[p + 1], 8, valeurs))
            throw ErreurUsage{std::string(t::numero_incorrect) + std::string(paires[p + 1])};
        cmd.generations.push_back(valeurs);
    }
    if (cmd.generations.empty()) throw ErreurUsage{t::aucune_paire};
    if (!cmd.sortie && !cmd.jouer) throw ErreurUsage{t::sortie_manquante};
    return cmd;
}

bool publier(std::span<const std::uint8_t> octets) { return plateforme::publier(octets, t::prefixe); }
bool publier(std::string_view texte) { return plateforme::publier(texte, t::prefixe); }

}  // namespace

int main(int argc, char** argv) {
    plateforme::garnir_descripteurs_standard();
    if (plan::mode_plan(argc, argv)) return plan::executer_cli_plan(argc, argv);
    if (normes::mode_normes(argc, argv)) return normes::executer_cli_normes(argc, argv);
    Commande cmd;
    try {
        cmd = lire_arguments(argc, argv);
    } catch (const ErreurUsage& e) {
        std::fprintf(stderr, "%s%s\n%s%s", t::prefixe, e.texte.c_str(), t::usage, t::voir_aide);
        return 2;
    }
    if (cmd.aide) return publier(std::string(t::usage) + t::aide) ? 0 : 1;
    if (cmd.version) return publier(std::string("tavolin-cli ") + plateforme::version + "\n") ? 0 : 1;
    const bool vers_sortie = cmd.sortie == "-";
    if (vers_sortie && ::isatty(1)) {
        std::fprintf(stderr, "%s%s\n", t::prefixe, t::sortie_terminal);
        return 1;
    }

    // Without SDL nothing can be played: said before anything is written.
    if (std::string raison; cmd.jouer && !plateforme::son_disponible(raison)) {
        std::fprintf(stderr, "%s%s\n", t::prefixe, raison.c_str());
        return 1;
    }

    // A file-size limit must fail the write ("Disque plein"), not end the program.
    std::signal(SIGXFSZ, SIG_IGN);

    tavolin::Generateur g;
    for (const auto& valeurs : cmd.generations) {
        tavolin::generer(g, valeurs);
        if (cmd.jouer) plateforme::jouer_wav(g.image_wav.octets.data());
    }
    if (!cmd.sortie) return 0;
    if (vers_sortie) return publier(std::span(g.image_wav.octets.data(), tavolin::taille_fichier)) ? 0 : 1;
    try {
        tavolin::enregistrer(g, *cmd.sortie);
    } catch (const plateforme::Erreur& e) {
        std::fprintf(stderr, "%s\n", e.texte().c_str());
        return 1;
    }
    return 0;
}
