#include "execution_plan.h"

#include "textes_plan.h"

#include "generator/options_normes.h"

#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/son.h"
#include "standards/ecriture_formats.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace plan {

namespace t = textes;
using horloge = std::chrono::steady_clock;

constexpr int demarrage_flux_ms = 1500;
constexpr int reponse_modem_ms = 300;

namespace {

// A child running `sh -c commande`, its standard output on the returned descriptor.
pid_t lancer_sh(const std::string& commande, const std::vector<std::pair<std::string, std::string>>& variables,
                int& sortie) {
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(tube[0]);
        ::close(tube[1]);
        return -1;
    }
    if (pid == 0) {
        ::setpgid(0, 0);  // its own group, so that what the shell starts ends with it
        ::dup2(tube[1], STDOUT_FILENO);
        const int nul = ::open("/dev/null", O_RDONLY);
        if (nul >= 0) ::dup2(nul, STDIN_FILENO);
        for (const auto& [nom, valeur] : variables) ::setenv(nom.c_str(), valeur.c_str(), 1);
        ::execl("/bin/sh", "sh", "-c", commande.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    ::close(tube[1]);
    sortie = tube[0];
    return pid;
}

void attendre_enfant(pid_t pid) {
    int statut = 0;
    while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

std::vector<std::uint8_t> image_essai(const normes::CommandeNormes& c) {
    return normes::image_fichier(normes::synthetiser_normes(c), c.signal.frequence_ech, c.format, false);
}

std::unique_ptr<LignesEntrantes> LignesEntrantes::serie(const std::string& peripherique, const std::string& init) {
    const int fd = ::open(peripherique.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ErreurPlan{0, t::serie_impossible + peripherique + " : " + std::strerror(errno)};
    if (::isatty(fd)) {
        termios tio{};
        if (::tcgetattr(fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            tio.c_cflag |= CLOCAL | CREAD;
            ::tcsetattr(fd, TCSANOW, &tio);
        }
    }
    auto r = std::unique_ptr<LignesEntrantes>(new LignesEntrantes(fd, -1));
    // Each command, then what the modem answers to it (OK), which is no caller's line.
    for (const auto& commande : normes::mots_de_ligne(init).value_or(std::vector<std::string>{})) {
        const std::string ligne = commande + "\r";
        if (::write(fd, ligne.data(), ligne.size()) != static_cast<ssize_t>(ligne.size()))
            throw ErreurPlan{0, t::serie_impossible + peripherique + " : " + std::strerror(errno)};
        r->lire_pendant(reponse_modem_ms);
        r->prendre();
    }
    return r;
}

std::unique_ptr<LignesEntrantes> LignesEntrantes::flux(const std::string& commande) {
    int fd = -1;
    const pid_t pid = lancer_sh(commande, {}, fd);
    if (pid < 0) throw ErreurPlan{0, t::commande_impossible + commande + " : " + std::strerror(errno)};
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<LignesEntrantes>(new LignesEntrantes(fd, pid));
}

LignesEntrantes::~LignesEntrantes() {
    if (fd_ >= 0) ::close(fd_);
    if (enfant_ > 0) {
        ::kill(-enfant_, SIGTERM);
        attendre_enfant(enfant_);
    }
}

void LignesEntrantes::lire_pendant(int ms) {
    const auto fin = horloge::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - horloge::now()).count();
        pollfd p{fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(reste, 0)));
        if (n > 0 && (p.revents & POLLIN)) {
            char b[4096];
            const ssize_t lus = ::read(fd_, b, sizeof b);
            if (lus > 0) {
                tampon_.append(b, static_cast<std::size_t>(lus));
                continue;
            }
        }
        if (n > 0 && !(p.revents & POLLIN)) {
            // The other end is gone (a closed pty or an ended command): nothing more will come.
            std::this_thread::sleep_until(fin);
            return;
        }
        if (horloge::now() >= fin) return;
    }
}

std::string LignesEntrantes::prendre() {
    const auto n = tampon_.find_last_of('\n');
    if (n == std::string::npos) return {};
    std::string r = tampon_.substr(0, n + 1);
    tampon_.erase(0, n + 1);
    return r;
}

std::optional<std::string> sortie_commande(const std::string& commande,
                                           const std::vector<std::pair<std::string, std::string>>& variables,
                                           double delai_s) {
    int fd = -1;
    const pid_t pid = lancer_sh(commande, variables, fd);
    if (pid < 0) return std::nullopt;
    std::string r;
    const auto fin = horloge::now() + std::chrono::milliseconds(static_cast<long long>(delai_s * 1000));
    for (;;) {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - horloge::now()).count();
        if (reste <= 0) {
            ::kill(-pid, SIGKILL);
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(reste)) <= 0) continue;
        char b[4096];
        const ssize_t lus = ::read(fd, b, sizeof b);
        if (lus < 0 && errno == EINTR) continue;
        if (lus <= 0) break;
        r.append(b, static_cast<std::size_t>(lus));
    }
    ::close(fd);
    attendre_enfant(pid);
    return r;
}

std::string nom_fichier_essai(int etape, int essai) {
    char b[32];
    std::snprintf(b, sizeof b, "%03d-%04d.wav", etape, essai);
    return b;
}

std::vector<Envoi> executer_plan(const Plan& p, const OptionsExecution& o,
                                 const std::function<void(const Envoi&, int, int)>& suivi,
                                 const std::atomic<bool>* arret) {
    std::vector<Envoi> envois;
    std::unique_ptr<Journal> journal;
    if (!o.journal.empty()) {
        if (o.reprise) {
            couper_ligne_entamee(o.journal);
            envois = lire_journal(o.journal, p);
        } else if (std::filesystem::exists(o.journal) && std::filesystem::file_size(o.journal) > 0) {
            throw ErreurPlan{0, t::journal_existe + o.journal};
        }
        journal = std::make_unique<Journal>(o.journal);
    }
    const auto faits = envois_faits(envois);

    std::unique_ptr<LignesEntrantes> lignes;
    if (o.source == SourceReponses::serie) lignes = LignesEntrantes::serie(o.reponse, o.init_modem);
    if (o.source == SourceReponses::flux) {
        lignes = LignesEntrantes::flux(o.reponse);
        // A receiver started here says nothing once its input is open: give it that time.
        lignes->lire_pendant(demarrage_flux_ms);
    }
    std::unique_ptr<plateforme::EmissionSon> son;
    if (!o.dossier) son = std::make_unique<plateforme::EmissionSon>(o.sortie_son);
    if (o.dossier) std::filesystem::create_directories(*o.dossier);

    int total = 0;
    for (const auto& e : p.etapes) total += e.fois;
    int fait = static_cast<int>(faits.size());
    for (std::size_t i = 0; i < p.etapes.size(); ++i) {
        const Etape& e = p.etapes[i];
        const int rang = static_cast<int>(i) + 1;
        for (int essai = 1; essai <= e.fois; ++essai) {
            if (faits.count({rang, essai})) continue;
            if (arret && *arret) return envois;
            Envoi envoi = preparer_envoi(e, rang, essai);
            const auto image = image_essai(commande_essai(e, essai));
            if (lignes) {
                lignes->lire_pendant(0);
                lignes->prendre();  // what came before this trial is not its answer
            }
            marquer_envoi(envoi);
            if (o.dossier) {
                envoi.fichier = (std::filesystem::path(*o.dossier) / nom_fichier_essai(rang, essai)).string();
                try {
                    plateforme::ecrire_fichier_atomique(envoi.fichier, image);
                } catch (const plateforme::Erreur& err) {
                    throw ErreurPlan{0, t::ecriture_impossible + envoi.fichier + " : " + err.texte()};
                }
            } else {
                if (!son->envoyer(image.data(), 0)) throw ErreurPlan{0, t::son_indisponible};
                while (son->en_attente_s() > 0) {
                    if (lignes) lignes->lire_pendant(10);
                    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the device's last buffer
            }
            // The pause after the sending: the device's time to answer.
            const int pause_ms = static_cast<int>(e.pause_s * 1000);
            if (lignes) {
                lignes->lire_pendant(pause_ms);
                ajouter_lignes(envoi.lecture, lignes->prendre());
                juger(envoi.lecture, e);
            } else if (!o.dossier) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
            }
            if (o.source == SourceReponses::commande) {
                const auto sortie = sortie_commande(o.reponse, {{"TAVOLIN_FICHIER", envoi.fichier},
                                                                {"TAVOLIN_ETAPE", std::to_string(rang)},
                                                                {"TAVOLIN_ESSAI", std::to_string(essai)}});
                if (!sortie) throw ErreurPlan{0, t::commande_impossible + o.reponse + " : " + std::strerror(errno)};
                ajouter_lignes(envoi.lecture, *sortie);
                juger(envoi.lecture, e);
            }
            conclure(envoi, e);
            if (journal) journal->ecrire(envoi);
            envois.push_back(envoi);
            ++fait;
            if (suivi) suivi(envoi, fait, total);
        }
    }
    return envois;
}

}  // namespace plan
