#include "cli_recepteur.h"

#include "textes_ostrevy.h"

#include "platform/capture.h"
#include "platform/commande_externe.h"
#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/journal.h"
#include "platform/son.h"
#include "platform/textes.h"
#include "platform/version.h"
#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/noyau/equipe.h"
#include "recepteur/textes/textes_recepteur.h"

#include <sndfile.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace ostrevy {

namespace {

namespace t = textes_cli_recepteur;
namespace tr = recepteur::textes;
using recepteur::Forme;

constexpr int fils_max = 256;

struct ErreurUsage {
    std::string texte;
};

struct CommandeRecepteur {
    bool aide = false, version = false, entrees = false, capture = false;
    recepteur::OptionsCommande options;
    std::optional<std::string> encodage;
    std::optional<int> freq, canaux, fils;
    std::string entree_son;  // empty: the default input
    std::optional<std::string> journal;
    std::vector<std::string> crochet;  // argv of the hook
    std::vector<std::string> fichiers;
};

int entier(const std::string& v, int min, int max, const char* erreur) {
    char* fin = nullptr;
    errno = 0;
    const long n = std::strtol(v.c_str(), &fin, 10);
    if (v.empty() || *fin || errno || n < min || n > max) throw ErreurUsage{erreur + v};
    return static_cast<int>(n);
}

std::vector<std::string> mots(const std::string& v) {
    std::vector<std::string> m;
    std::istringstream in(v);
    for (std::string w; in >> w;) m.push_back(w);
    return m;
}

CommandeRecepteur lire_arguments(int argc, char** argv) {
    CommandeRecepteur c;
    bool options = true;
    bool json = false, jsonl = false;
    std::optional<std::string> inconnue;
    for (int k = 1; k < argc; ++k) {
        std::string arg = argv[k];
        if (!options || arg == "-" || arg.empty() || arg[0] != '-') {
            c.fichiers.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        std::optional<std::string> valeur;
        if (auto egal = arg.find('='); egal != std::string::npos && arg.rfind("--", 0) == 0) {
            valeur = arg.substr(egal + 1);
            arg.resize(egal);
        }
        auto prendre = [&]() -> std::string {
            if (valeur) return *valeur;
            if (k + 1 >= argc) throw ErreurUsage{t::valeur_manquante + arg};
            return argv[++k];
        };
        if (arg == "--recepteur") {
        } else if (arg == "--help") {
            c.aide = true;
        } else if (arg == "--version") {
            c.version = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--jsonl") {
            jsonl = true;
        } else if (arg == "--brut") {
            c.encodage = prendre();
        } else if (arg == "--freq") {
            c.freq = entier(prendre(), recepteur::freq_ech_min, recepteur::freq_ech_max, t::frequence_incorrecte);
        } else if (arg == "--canaux") {
            c.canaux = entier(prendre(), 1, recepteur::canaux_max, t::canaux_incorrects);
        } else if (arg == "--capture") {
            c.capture = true;
        } else if (arg == "--entree-son") {
            c.capture = true;
            c.entree_son = prendre();
        } else if (arg == "--entrees") {
            c.entrees = true;
        } else if (arg == "--fils") {
            c.fils = entier(prendre(), 1, fils_max, t::fils_incorrects);
        } else if (arg == "--journal") {
            c.journal = prendre();
        } else if (arg == "--crochet") {
            c.crochet = mots(prendre());
            if (c.crochet.empty()) throw ErreurUsage{t::crochet_vide};
        } else if (!inconnue) {
            inconnue = argv[k];
        }
    }
    if (c.aide || c.version) return c;
    if (inconnue) throw ErreurUsage{t::option_inconnue + *inconnue};
    if (json && jsonl) throw ErreurUsage{t::json_exclusifs};
    c.options.forme = json ? Forme::json : jsonl ? Forme::jsonl : Forme::texte;
    c.options.fils = c.fils.value_or(std::min(recepteur::fils_par_defaut(), fils_max));
    if (c.encodage) {
        auto sous_type = encodage_brut(*c.encodage);
        if (!sous_type) throw ErreurUsage{t::encodage_inconnu + *c.encodage};
        c.options.brut = recepteur::FormatBrut{*sous_type, c.freq.value_or(8000), c.canaux.value_or(1)};
    }
    if (c.entrees) return c;
    if (c.capture && !c.fichiers.empty()) throw ErreurUsage{t::capture_et_fichiers};
    if (!c.capture && c.fichiers.empty()) throw ErreurUsage{t::aucune_entree};
    return c;
}

// ---- signals ---------------------------------------------------------------------------------------------

volatile std::sig_atomic_t signal_arret = 0;
volatile std::sig_atomic_t signal_rouvrir = 0;
int fd_vide = -1;

// Stops the reading at the next block; a read waiting on standard input is given an empty input instead, so
// that it returns and what was decided is still printed.
void arreter(int s) {
    signal_arret = s;
    if (fd_vide >= 0) ::dup2(fd_vide, STDIN_FILENO);
}

void rouvrir(int) { signal_rouvrir = 1; }

void installer_signaux(bool journal) {
    fd_vide = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    struct sigaction a {};
    a.sa_handler = arreter;
    sigemptyset(&a.sa_mask);
    a.sa_flags = 0;  // no SA_RESTART: a waiting read returns
    ::sigaction(SIGINT, &a, nullptr);
    ::sigaction(SIGTERM, &a, nullptr);
    if (journal) {
        a.sa_handler = rouvrir;
        a.sa_flags = SA_RESTART;
        ::sigaction(SIGHUP, &a, nullptr);
    }
}

// ---- each call: the log and the hook ------------------------------------------------------------------------

std::string valeur_texte(const nlohmann::ordered_json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_null()) return "";
    return j.dump();
}

// The fields as environment variables: never as words of a command line.
std::vector<std::pair<std::string, std::string>> environnement_appel(const nlohmann::ordered_json& a) {
    std::vector<std::pair<std::string, std::string>> env = {
        {"OSTREVY_FICHIER", valeur_texte(a["fichier"])},
        {"OSTREVY_HEURE", valeur_texte(a["heure"])},
        {"OSTREVY_DEBUT_S", valeur_texte(a["debut_s"])},
        {"OSTREVY_CANAL", valeur_texte(a["canal"])},
        {"OSTREVY_NORME", valeur_texte(a["norme"])},
        {"OSTREVY_CONTROLE", a["controle_ok"].get<bool>() ? "1" : "0"},
        {"OSTREVY_MESSAGE", valeur_texte(a["libelle_message"])},
    };
    if (a.contains("chiffres")) env.emplace_back("OSTREVY_CHIFFRES", valeur_texte(a["chiffres"]));
    const std::pair<const char*, const char*> noms[] = {{tr::p_numero_appelant, "OSTREVY_NUMERO"},
                                                        {tr::p_nom_appelant, "OSTREVY_NOM"},
                                                        {tr::p_date_heure, "OSTREVY_DATE"},
                                                        {tr::p_numero_appele, "OSTREVY_NUMERO_APPELE"},
                                                        {tr::p_absence_numero, "OSTREVY_ABSENCE_NUMERO"},
                                                        {tr::p_absence_nom, "OSTREVY_ABSENCE_NOM"}};
    for (const auto& c : a["champs"])
        for (const auto& [libelle, variable] : noms)
            if (c["libelle"] == libelle) env.emplace_back(variable, valeur_texte(c["valeur"]));
    return env;
}

struct Appels {
    std::unique_ptr<plateforme::Journal> journal;
    std::vector<std::string> crochet;
    std::vector<pid_t> enfants;
    bool erreur = false;

    void signaler(const std::string& quoi, const std::string& raison) {
        std::cerr << textes_cli::prefixe << quoi << " : " << raison << '\n';
        erreur = true;
    }

    void appel(const nlohmann::ordered_json& a) {
        const std::string ligne = a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (journal) {
            try {
                if (signal_rouvrir) {
                    signal_rouvrir = 0;
                    journal->rouvrir();
                }
                journal->ajouter(ligne);
            } catch (const plateforme::Erreur& e) {
                signaler(t::journal + journal->chemin(), e.texte());
            }
        }
        if (!crochet.empty()) {
            std::string raison;
            const pid_t p = plateforme::lancer_programme(crochet, environnement_appel(a), ligne + '\n', raison);
            if (p < 0)
                signaler(t::crochet + crochet[0], raison);
            else
                enfants.push_back(p);
            plateforme::recolter_programmes(enfants, false);
        }
    }

    void finir() {
        if (plateforme::recolter_programmes(enfants, true) > 0) erreur = true;
    }
};

// ---- live capture -------------------------------------------------------------------------------------------

void attendre_une_seconde() {
    for (int k = 0; k < 20 && !signal_arret; ++k) ::usleep(50000);
}

int capturer(const CommandeRecepteur& c, const recepteur::SortiesCommande& sorties) {
    plateforme::CaptureSon capture;
    const std::string nom = c.entree_son.empty() ? std::string(t::entree_son) : c.entree_son;
    bool annonce = false;
    while (!signal_arret) {
        std::string raison;
        if (!capture.ouvrir(c.entree_son, c.freq.value_or(0), raison)) {
            if (!annonce) std::cerr << textes_cli::prefixe << t::entree_indisponible << raison << '\n';
            annonce = true;
            attendre_une_seconde();
            continue;
        }
        if (annonce) std::cerr << textes_cli::prefixe << t::entree_retrouvee << nom << '\n';
        annonce = false;
        recepteur::SourceDirecte source;
        source.freq_ech = capture.freq_ech();
        source.canaux = capture.canaux();
        source.lire = [&](std::vector<float>& dest) -> std::size_t {
            while (!signal_arret) {
                if (std::size_t n = capture.lire(dest, 100)) return n;
                if (capture.perdue()) return 0;
            }
            return 0;
        };
        recepteur::ResultatRecepteur r;
        if (!recepteur::recevoir_source(nom, source, c.options, sorties, r)) return 1;
        if (!signal_arret) {
            std::cerr << textes_cli::prefixe << t::entree_perdue << '\n';
            capture.fermer();
            annonce = true;
            attendre_une_seconde();
        }
    }
    return 0;
}

int lister_entrees() {
    const auto noms = plateforme::entrees_son();
    if (noms.empty()) std::cerr << textes_cli::prefixe << t::aucune_entree_son << '\n';
    std::string texte;
    for (const auto& n : noms) texte += n + '\n';
    return plateforme::publier(texte, textes_cli::prefixe) ? 0 : 1;
}

}  // namespace

std::optional<int> encodage_brut(const std::string& nom) {
    static const std::pair<const char*, int> table[] = {
        {"u8", SF_FORMAT_PCM_U8},  {"s8", SF_FORMAT_PCM_S8}, {"s16", SF_FORMAT_PCM_16}, {"s24", SF_FORMAT_PCM_24},
        {"s32", SF_FORMAT_PCM_32}, {"f32", SF_FORMAT_FLOAT}, {"alaw", SF_FORMAT_ALAW},  {"ulaw", SF_FORMAT_ULAW}};
    for (const auto& [n, sous_type] : table)
        if (nom == n) return sous_type;
    return std::nullopt;
}

void ProgressionTerminal::suivre(const std::string& chemin, std::int64_t lues, std::int64_t total) {
    // A percentage when the length is known, else the frames read, by the million.
    const int cle = total > 0 ? static_cast<int>(lues * 100 / total) : static_cast<int>(lues >> 20);
    if (cle == dernier_) return;
    dernier_ = cle;
    affichee_ = true;
    terminal_ << '\r' << t::progression << (chemin == "-" ? tr::entree_standard : chemin) << "  ";
    if (total > 0)
        terminal_ << cle << " %";
    else
        terminal_ << lues;
    terminal_.flush();
}

void ProgressionTerminal::effacer() {
    if (affichee_) terminal_ << "\r\033[K" << std::flush;
    affichee_ = false;
    dernier_ = -1;
}

int executer_recepteur(int argc, char** argv) {
    CommandeRecepteur c;
    try {
        c = lire_arguments(argc, argv);
    } catch (const ErreurUsage& e) {
        std::cerr << textes_cli::prefixe << e.texte << '\n' << t::usage;
        return 2;
    }
    // --help wins over every other argument.
    if (c.aide) return plateforme::publier(std::string(t::usage) + t::aide, textes_cli::prefixe) ? 0 : 1;
    if (c.version)
        return plateforme::publier(std::string("ostrevy-cli ") + plateforme::version + "\n", textes_cli::prefixe) ? 0
                                                                                                                  : 1;
    // Without SDL there is no sound input to list or to listen to.
    if (std::string raison; (c.entrees || c.capture) && !plateforme::son_disponible(raison)) {
        std::cerr << textes_cli::prefixe << raison << '\n';
        return 1;
    }
    if (c.entrees) return lister_entrees();

    Appels appels;
    appels.crochet = c.crochet;
    if (c.journal) {
        try {
            appels.journal = std::make_unique<plateforme::Journal>(*c.journal);
        } catch (const plateforme::Erreur& e) {
            std::cerr << textes_cli::prefixe << t::journal << *c.journal << " : " << e.texte() << '\n';
            return 1;
        }
    }
    installer_signaux(c.journal.has_value());

    std::optional<ProgressionTerminal> terminal;
    if (::isatty(STDERR_FILENO)) terminal.emplace(std::cerr);
    recepteur::SortiesCommande sorties;
    sorties.ecrire = [&](const std::string& texte) {
        if (terminal) terminal->effacer();
        return plateforme::publier(texte, textes_cli::prefixe);
    };
    sorties.signaler = [&](const std::string& ligne) {
        if (terminal) terminal->effacer();
        std::cerr << ligne << std::flush;
    };
    if (terminal) {
        sorties.progression = [&](const std::string& chemin, std::int64_t lues, std::int64_t total) {
            terminal->suivre(chemin, lues, total);
        };
        sorties.fin_entree = [&] { terminal->effacer(); };
    }
    if (appels.journal || !appels.crochet.empty())
        sorties.appel = [&](const nlohmann::ordered_json& a) { appels.appel(a); };
    sorties.continuer = [] { return signal_arret == 0; };

    int statut;
    try {
        statut = c.capture ? capturer(c, sorties) : recepteur::commande_recepteur(c.fichiers, c.options, sorties);
    } catch (const std::bad_alloc&) {
        std::cerr << textes_cli::prefixe << plateforme::textes::memoire_insuffisante << '\n';
        statut = 1;
    }
    appels.finir();
    if (appels.erreur && statut == 0) statut = 1;
    if (signal_arret && !c.capture) statut = 128 + signal_arret;
    return statut;
}

}  // namespace ostrevy
