#include "cli_recepteur.h"

#include "textes_ostrevy.h"

#include "appels/module_appels.h"
#include "appels/options_appels.h"
#include "appels/textes_appels.h"

#include "platform/capture.h"
#include "platform/file_programmes.h"
#include "platform/sortie_differee.h"
#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/journal.h"
#include "platform/module_partage.h"
#include "platform/son.h"
#include "platform/textes.h"
#include "platform/version.h"
#include "faits/descripteurs.h"
#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/noyau/equipe.h"
#include "recepteur/sorties/sortie_recepteur.h"
#include "recepteur/textes/textes_recepteur.h"

#include <sndfile.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    appels::OptionsAppels appels;      // --carnet, --pays, --mqtt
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
        } else if (appels::lire_option(arg, prendre, c.appels)) {
        } else if (arg == "--mesures") {
            c.options.mesures_texte = true;
        } else if (arg == "--calibrage") {
            const std::string v = prendre();
            c.options.mesures.calibrage = recepteur::lire_calibrage(v);
            if (!c.options.mesures.calibrage) throw ErreurUsage{t::calibrage_incorrect + v};
        } else if (arg == "--norme-attendue") {
            const std::string v = prendre();
            c.options.mesures.norme_attendue = faits::norme_nommee(v);
            if (!c.options.mesures.norme_attendue) throw ErreurUsage{t::norme_inconnue + v};
        } else if (arg == "--conformite") {
            c.options.conformite = true;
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
    if (c.freq && !c.encodage && !c.capture) throw ErreurUsage{t::freq_sans_brut};
    if (c.canaux && !c.encodage) throw ErreurUsage{t::canaux_sans_brut};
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
// that it returns and what was decided is still printed (a file or FIFO by name: the reader's own stop).
void arreter(int s) {
    signal_arret = s;
    recepteur::demander_arret_lectures();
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

// One whole line on standard error in one write, so that the hooks' thread never cuts into another line.
void dire(const std::string& ligne) {
    const std::string texte = textes_cli::prefixe + ligne + '\n';
    std::size_t fait = 0;
    while (fait < texte.size()) {
        const ssize_t n = ::write(STDERR_FILENO, texte.data() + fait, texte.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        fait += static_cast<std::size_t>(n);
    }
}

// ---- each call: the log and the hook ------------------------------------------------------------------------

std::string valeur_texte(const nlohmann::ordered_json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_null()) return "";
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
    if (a.contains("nom_carnet")) env.emplace_back("OSTREVY_NOM_CARNET", valeur_texte(a["nom_carnet"]));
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

// "salve de 2026-12-20T17:58:03.120+01:00 (entrée standard, 12.5 s)": a call as the hook's messages name it.
std::string etiquette_appel(const nlohmann::ordered_json& a) {
    const std::string fichier = valeur_texte(a["fichier"]);
    return t::salve_de + valeur_texte(a["heure"]) + " (" + recepteur::nom_fichier(fichier) + ", " +
           valeur_texte(a["debut_s"]) + tr::s + ")";
}

std::string texte_echec(const plateforme::EchecProgramme& e) {
    switch (e.cause) {
    case plateforme::CauseEchec::statut: return t::code_de_retour + std::to_string(e.valeur);
    case plateforme::CauseEchec::signal: {
        const char* nom = ::sigabbrev_np(e.valeur);
        return t::arrete_par_signal + std::to_string(e.valeur) + (nom ? std::string(" (SIG") + nom + ")" : "");
    }
    case plateforme::CauseEchec::delai: return t::arrete_au_bout_de + std::to_string(e.valeur) + t::delai_depasse;
    case plateforme::CauseEchec::lancement: return t::lancement_impossible + e.raison;
    case plateforme::CauseEchec::abandon: return t::abandonne_file_pleine + std::to_string(e.valeur);
    }
    return {};
}

struct Appels {
    std::unique_ptr<plateforme::Journal> journal;
    bool ancien_journal = false;  // a reopening failed: the calls still go to the file opened before
    std::unique_ptr<plateforme::FileProgrammes> crochets;
    appels::ModuleAppels* publication = nullptr;
    bool erreur = false;

    void signaler(const std::string& quoi, const std::string& raison) {
        dire(quoi + " : " + raison);
        erreur = true;
    }

    // SIGHUP (or a reopening that failed before): the name again; the old file until the new one opens.
    void rouvrir_journal() {
        if (!signal_rouvrir && !ancien_journal) return;
        const bool demande = signal_rouvrir;
        signal_rouvrir = 0;
        try {
            journal->rouvrir();
            if (ancien_journal) dire(t::journal + journal->chemin() + t::journal_rouvert);
            ancien_journal = false;
        } catch (const plateforme::Erreur& e) {
            // Nothing is lost: said, not counted as an error.
            if (demande || !ancien_journal) dire(t::journal + journal->chemin() + " : " + e.texte() + t::ancien_garde);
            ancien_journal = true;
        }
    }

    void appel(const nlohmann::ordered_json& a) {
        const std::string ligne = a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (journal) {
            rouvrir_journal();
            try {
                journal->ajouter(ligne);
            } catch (const plateforme::Erreur& e) {
                signaler(t::journal + journal->chemin(), e.texte());
            }
        }
        if (crochets) crochets->ajouter(etiquette_appel(a), environnement_appel(a), ligne + '\n');
        if (publication) publication->publier(a);
    }

    // The input ended: each queued hook runs; a stop asked meanwhile ends them at once, saying how many.
    void finir() {
        if (crochets) {
            crochets->vider([] { return signal_arret == 0; });
            const auto r = crochets->arreter();
            if (r.en_attente || r.en_cours)
                dire(t::arret_crochets + std::to_string(r.en_cours) + t::en_cours_arretes +
                     std::to_string(r.en_attente) + t::en_attente_non_lances);
            if (crochets->echecs() > 0) erreur = true;
        }
        if (const auto n = publication ? publication->finir() : 0)
            signaler("MQTT", std::to_string(n) + appels::textes::mqtt_non_publies);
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
        std::int64_t perdues = 0;
        auto dit = std::chrono::steady_clock::now() - std::chrono::seconds(1);
        source.lire = [&](std::vector<float>& dest) -> std::size_t {
            // Samples dropped because the reading fell behind: said at most once a second, with the total.
            if (const std::int64_t p = capture.trames_perdues();
                p > perdues && std::chrono::steady_clock::now() - dit >= std::chrono::seconds(1)) {
                char total[32];
                std::snprintf(total, sizeof total, "%.3f", double(p) / capture.freq_ech());
                dire(t::audio_perdu + std::string(total) + t::audio_perdu_total);
                perdues = p;
                dit = std::chrono::steady_clock::now();
            }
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

namespace {

// Some of libsndfile's readers (MIDI SDS, ALAC) print their debugging with printf while a file is read: for
// that time the C library's `stdout` points at /dev/null, and is given back after. The receiver's output never
// goes through it: publier() writes to descriptor 1 with write(), and standard error is left alone.
class SortieCMuette {
public:
    SortieCMuette() : nulle_(std::fopen("/dev/null", "we")) {
        if (!nulle_) return;
        std::fflush(stdout);
        avant_ = stdout;
        stdout = nulle_;
    }
    ~SortieCMuette() {
        if (!nulle_) return;
        stdout = avant_;
        std::fclose(nulle_);
    }
    SortieCMuette(const SortieCMuette&) = delete;
    SortieCMuette& operator=(const SortieCMuette&) = delete;

private:
    std::FILE* nulle_;
    std::FILE* avant_ = nullptr;
};

}  // namespace

int executer_recepteur(int argc, char** argv) {
    // A file-size limit fails the log's write ("Disque plein") instead of ending the receiver.
    std::signal(SIGXFSZ, SIG_IGN);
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

    std::unique_ptr<appels::ModuleAppels> carnet_mqtt;
    if (c.appels.donnees()) {
        std::string raison;
        const auto ouvrir = reinterpret_cast<appels::OuvrirAppels>(
            plateforme::symbole_module(appels::fichier_module, appels::point_entree, raison));
        if (ouvrir == nullptr) {
            std::cerr << textes_cli::prefixe << t::appels_indisponibles << raison << '\n';
            return 1;
        }
        appels::ErreurOptions e;
        carnet_mqtt.reset(ouvrir(c.appels, e));
        if (!carnet_mqtt) {
            std::cerr << textes_cli::prefixe << e.texte << '\n' << (e.usage ? t::usage : "");
            return e.usage ? 2 : 1;
        }
    }
    if (carnet_mqtt && carnet_mqtt->carnet())
        c.options.nom_carnet = [&](const recepteur::Salve& s) { return carnet_mqtt->nom_carnet(appels::numero_de(s)); };

    Appels appels;
    if (carnet_mqtt && carnet_mqtt->publie()) appels.publication = carnet_mqtt.get();
    if (c.journal) {
        try {
            appels.journal = std::make_unique<plateforme::Journal>(*c.journal);
        } catch (const plateforme::Erreur& e) {
            std::cerr << textes_cli::prefixe << t::journal << *c.journal << " : " << e.texte() << '\n';
            return 1;
        }
    }
    installer_signaux(c.journal.has_value());
    if (!c.crochet.empty()) {
        plateforme::ReglesFile regles;
        regles.prefixe_efface = "OSTREVY_";
        const std::string nom = c.crochet[0];
        appels.crochets = std::make_unique<plateforme::FileProgrammes>(
            c.crochet, regles,
            [nom](const plateforme::EchecProgramme& e) { dire(t::crochet + nom + " : " + e.etiquette + " : " + texte_echec(e)); });
    }

    std::optional<ProgressionTerminal> terminal;
    if (::isatty(STDERR_FILENO)) terminal.emplace(std::cerr);
    recepteur::SortiesCommande sorties;
    // A live input is never held up by its reader: its output waits in a bounded queue of its own.
    std::unique_ptr<plateforme::SortieDifferee> differee;
    if (c.capture) differee = std::make_unique<plateforme::SortieDifferee>(textes_cli::prefixe);
    sorties.ecrire = [&](const std::string& texte) {
        if (terminal) terminal->effacer();
        if (differee) return differee->ecrire(texte);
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
    if (appels.journal || appels.crochets || appels.publication)
        sorties.appel = [&](const nlohmann::ordered_json& a) { appels.appel(a); };
    sorties.continuer = [] { return signal_arret == 0; };

    int statut;
    try {
        if (c.capture) {
            statut = capturer(c, sorties);
        } else {
            const SortieCMuette muette;
            statut = recepteur::commande_recepteur(c.fichiers, c.options, sorties);
        }
    } catch (const std::bad_alloc&) {
        std::cerr << textes_cli::prefixe << plateforme::textes::memoire_insuffisante << '\n';
        statut = 1;
    }
    if (differee) differee->finir(signal_arret ? 500 : 5000);
    appels.finir();
    if (appels.erreur && statut == 0) statut = 1;
    if (signal_arret && !c.capture) statut = 128 + signal_arret;
    return statut;
}

}  // namespace ostrevy
