// ostrevy-cli [--json] FICHIER.wav [FICHIER.wav ...]
// Runs the window's Analyse command on each file, as a freshly opened window
// would, and prints its caption and label texts (or the error box's text), or
// one JSON object per file; "-" is standard input; --version prints the
// version. Exit status: 0 all decoded, 1 any error (a failed write to
// standard output included), 2 usage.
#include "analyse.h"
#include "cli_recepteur.h"
#include "textes_ostrevy.h"

#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/version.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace t = ostrevy::textes_cli;

// What a fresh bar (0 to 100 at start) shows: a position above the maximum
// draws as the maximum.
int position_affichee(const ostrevy::Progression& p) { return std::min(p.position, p.maximum); }

template <typename T>
nlohmann::json ou_null(const std::optional<T>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json();
}

void ecrire_json(std::ostream& sortie, const std::string& chemin, const ostrevy::ResultatAnalyse& r,
                 const ostrevy::Progression& p) {
    const auto& l = r.libelles;
    nlohmann::ordered_json o;
    o["fichier"] = chemin;
    o["freqech"] = ou_null(r.freqech);
    o["taille"] = ou_null(r.taille);
    o["message"] = std::vector<std::int32_t>(r.message_clip.begin() + 1, r.message_clip.end());
    o["labels"] = {{"Label3", ou_null(l.Label3)}, {"Label5", ou_null(l.Label5)}, {"Label6", ou_null(l.Label6)},
                   {"Label7", ou_null(l.Label7)}, {"Label8", ou_null(l.Label8)}, {"Label9", ou_null(l.Label9)}};
    o["progression"] = {{"position", position_affichee(p)}, {"maximum", p.maximum}};
    o["erreur"] = r.erreur ? nlohmann::json(plateforme::texte_boite(*r.erreur)) : nlohmann::json();
    // The path is the caller's bytes: one that is no UTF-8 shows U+FFFD
    // where its bad bytes stand rather than ending the program.
    sortie << o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void ecrire_texte(std::ostream& sortie, const std::string& chemin, const ostrevy::ResultatAnalyse& r) {
    const auto& l = r.libelles;
    sortie << ostrevy::legende_analyse(chemin) << '\n';
    for (const auto* t : {&l.Label3, &l.Label5, &l.Label6, &l.Label7, &l.Label8, &l.Label9})
        if (*t) sortie << **t << '\n';
    if (r.erreur) sortie << plateforme::texte_boite(*r.erreur) << '\n';
}

bool publier(const std::string& texte) { return plateforme::publier(texte, t::prefixe); }

}  // namespace

int main(int argc, char** argv) {
    plateforme::garnir_descripteurs_standard();
    // --recepteur before any "--": the receiver's own command line.
    for (int k = 1; k < argc && std::string(argv[k]) != "--"; ++k)
        if (std::string(argv[k]) == "--recepteur") return ostrevy::executer_recepteur(argc, argv);
    bool json = false;
    bool aide = false;
    bool version = false;
    bool options = true;
    std::optional<std::string> inconnue;
    std::vector<std::string> fichiers;
    for (int k = 1; k < argc; ++k) {
        std::string arg = argv[k];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--help") {
            aide = true;
        } else if (options && arg == "--json") {
            json = true;
        } else if (options && arg == "--version") {
            version = true;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            if (!inconnue) inconnue = arg;
        } else {
            fichiers.push_back(arg);
        }
    }
    // --help wins over every other argument.
    if (aide) return publier(std::string(t::usage) + t::aide) ? 0 : 1;
    if (version) return publier(std::string("ostrevy-cli ") + plateforme::version + "\n") ? 0 : 1;
    if (inconnue) {
        std::cerr << t::prefixe << t::option_inconnue << *inconnue << '\n' << t::usage;
        return 2;
    }
    if (fichiers.empty()) {
        std::cerr << t::prefixe << t::aucun_fichier << '\n' << t::usage;
        return 2;
    }

    int statut = 0;
    for (const auto& chemin : fichiers) {
        std::ostringstream sortie;
        ostrevy::Progression barre;
        auto r = chemin == "-" ? ostrevy::analyser_entree_standard(barre) : ostrevy::analyser_fichier(chemin, barre);
        if (r.erreur) statut = 1;
        if (json)
            ecrire_json(sortie, chemin, r, barre);
        else
            ecrire_texte(sortie, chemin, r);
        if (!publier(sortie.str())) return 1;
    }
    return statut;
}
