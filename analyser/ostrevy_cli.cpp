// ostrevy-cli [--json] FICHIER.wav [FICHIER.wav ...]
// Runs the window's Analyse command on each file, as a freshly opened window
// would, and prints its caption and label texts (or the error box's text), or
// one JSON object per file. Exit status: 0 all decoded, 1 any error, 2 usage.
#include "analyse.h"

#include "platform/erreur.h"
#include "platform/textes.h"
#include "receiver/sortie_recepteur.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace t = plateforme::textes::ostrevy_cli;

// What a fresh bar (0 to 100 at start) shows: a position above the maximum
// draws as the maximum.
int position_affichee(const ostrevy::Progression& p) { return std::min(p.position, p.maximum); }

template <typename T>
nlohmann::json ou_null(const std::optional<T>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json();
}

void ecrire_json(const std::string& chemin, const ostrevy::ResultatAnalyse& r, const ostrevy::Progression& p) {
    const auto& l = r.libelles;
    nlohmann::ordered_json o;
    o["fichier"] = chemin;
    o["freqech"] = ou_null(r.freqech);
    o["taille"] = ou_null(r.taille);
    o["message"] = std::vector<std::int32_t>(r.message_clip.begin() + 1, r.message_clip.end());
    o["labels"] = {{"Label3", ou_null(l.Label3)}, {"Label5", ou_null(l.Label5)},
                   {"Label6", ou_null(l.Label6)}, {"Label7", ou_null(l.Label7)},
                   {"Label8", ou_null(l.Label8)}, {"Label9", ou_null(l.Label9)}};
    o["progression"] = {{"position", position_affichee(p)}, {"maximum", p.maximum}};
    o["erreur"] = r.erreur ? nlohmann::json(plateforme::texte_boite(*r.erreur)) : nlohmann::json();
    // The path is the caller's bytes: one that is no UTF-8 shows U+FFFD
    // where its bad bytes stand rather than ending the program.
    std::cout << o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void ecrire_texte(const std::string& chemin, const ostrevy::ResultatAnalyse& r) {
    const auto& l = r.libelles;
    std::cout << ostrevy::legende_analyse(chemin) << '\n';
    for (const auto* t : {&l.Label3, &l.Label5, &l.Label6, &l.Label7, &l.Label8, &l.Label9})
        if (*t) std::cout << **t << '\n';
    if (r.erreur) std::cout << plateforme::texte_boite(*r.erreur) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    bool mode_recepteur = false;  // --recepteur: every burst of any recording
    bool options = true;
    std::vector<std::string> fichiers;
    for (int k = 1; k < argc; ++k) {
        std::string arg = argv[k];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--json") {
            json = true;
        } else if (options && arg == "--recepteur") {
            mode_recepteur = true;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            std::cerr << t::prefixe << t::option_inconnue << arg << '\n' << t::usage;
            return 2;
        } else {
            fichiers.push_back(arg);
        }
    }
    if (fichiers.empty()) {
        std::cerr << t::prefixe << t::aucun_fichier << '\n' << t::usage;
        return 2;
    }
    if (mode_recepteur) return recepteur::commande_recepteur(fichiers, json);

    int statut = 0;
    for (const auto& chemin : fichiers) {
        ostrevy::Progression barre;
        auto r = ostrevy::analyser_fichier(chemin, barre);
        if (r.erreur) statut = 1;
        if (json)
            ecrire_json(chemin, r, barre);
        else
            ecrire_texte(chemin, r);
    }
    return statut;
}
