#include "file_programmes.h"

#include "commande_externe.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <sys/wait.h>

extern char** environ;

namespace plateforme {

namespace {

constexpr auto pas = std::chrono::milliseconds(20);
constexpr auto grace = std::chrono::seconds(1);  // from SIGTERM to SIGKILL at the time limit

std::vector<std::string> environnement_propre(const std::string& prefixe) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (prefixe.empty() || std::strncmp(*e, prefixe.c_str(), prefixe.size()) != 0) env.emplace_back(*e);
    return env;
}

// The caller's variables, those of the event replacing any of the same name.
std::vector<std::string> avec(const std::vector<std::string>& base, const FileProgrammes::Environnement& ajouts) {
    std::vector<std::string> env;
    env.reserve(base.size() + ajouts.size());
    for (const auto& v : base) {
        bool remplace = false;
        for (const auto& [nom, valeur] : ajouts)
            if (v.size() > nom.size() && v.compare(0, nom.size(), nom) == 0 && v[nom.size()] == '=') remplace = true;
        if (!remplace) env.push_back(v);
    }
    for (const auto& [nom, valeur] : ajouts) env.push_back(nom + "=" + valeur);
    return env;
}

}  // namespace

FileProgrammes::FileProgrammes(std::vector<std::string> argv, ReglesFile regles,
                               std::function<void(const EchecProgramme&)> echec)
    : argv_(std::move(argv)), regles_(std::move(regles)), echec_(std::move(echec)),
      environnement_(environnement_propre(regles_.prefixe_efface)) {
    if (regles_.simultanes == 0) regles_.simultanes = 1;
    // The worker takes no signal: they all go to the caller's threads (and a broken pipe to a program that
    // did not read its input stays an error of the write).
    sigset_t tous, ancien;
    sigfillset(&tous);
    ::pthread_sigmask(SIG_SETMASK, &tous, &ancien);
    travailleur_ = std::thread([this] { travailler(); });
    ::pthread_sigmask(SIG_SETMASK, &ancien, nullptr);
}

FileProgrammes::~FileProgrammes() { arreter(); }

void FileProgrammes::ajouter(std::string etiquette, Environnement environnement, std::string entree) {
    std::optional<Evenement> abandonne;
    {
        std::lock_guard<std::mutex> l(verrou_);
        if (fin_) return;
        if (attente_.size() >= regles_.attente_max && !attente_.empty()) {
            abandonne = std::move(attente_.front());
            attente_.pop_front();
        }
        attente_.push_back({std::move(etiquette), std::move(environnement), std::move(entree)});
    }
    reveil_.notify_all();
    if (abandonne) echouer({abandonne->etiquette, CauseEchec::abandon, static_cast<int>(regles_.attente_max), ""});
}

void FileProgrammes::echouer(EchecProgramme e) {
    {
        std::lock_guard<std::mutex> l(verrou_);
        ++echecs_;
    }
    if (echec_) echec_(e);
}

std::size_t FileProgrammes::echecs() const {
    std::lock_guard<std::mutex> l(verrou_);
    return echecs_;
}

void FileProgrammes::demarrer(Evenement e) {
    std::string raison;
    const pid_t pid = lancer_programme(argv_, avec(environnement_, e.environnement), e.entree, raison);
    if (pid < 0) {
        echouer({e.etiquette, CauseEchec::lancement, 0, raison});
        return;
    }
    std::lock_guard<std::mutex> l(verrou_);
    en_cours_.push_back({pid, std::move(e.etiquette), std::chrono::steady_clock::now() + regles_.delai});
}

// The programs that ended, and those past their time limit.
void FileProgrammes::recolter() {
    std::vector<EchecProgramme> echoues;
    {
        std::lock_guard<std::mutex> l(verrou_);
        const auto maintenant = std::chrono::steady_clock::now();
        for (auto it = en_cours_.begin(); it != en_cours_.end();) {
            int statut = 0;
            const pid_t r = ::waitpid(it->pid, &statut, WNOHANG);
            if (r == 0) {
                if (!it->termine && maintenant >= it->limite) {
                    ::kill(-it->pid, SIGTERM);
                    it->termine = true;
                    it->limite = maintenant + grace;
                } else if (it->termine && maintenant >= it->limite) {
                    ::kill(-it->pid, SIGKILL);
                }
                ++it;
                continue;
            }
            if (r < 0 && errno == EINTR) {
                ++it;
                continue;
            }
            if (it->termine)
                echoues.push_back({it->etiquette, CauseEchec::delai,
                                   static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(regles_.delai).count()),
                                   ""});
            else if (r > 0 && WIFSIGNALED(statut))
                echoues.push_back({it->etiquette, CauseEchec::signal, WTERMSIG(statut), ""});
            else if (r > 0 && WIFEXITED(statut) && WEXITSTATUS(statut) != 0)
                echoues.push_back({it->etiquette, CauseEchec::statut, WEXITSTATUS(statut), ""});
            it = en_cours_.erase(it);
        }
    }
    for (auto& e : echoues) echouer(std::move(e));
}

void FileProgrammes::travailler() {
    std::unique_lock<std::mutex> l(verrou_);
    while (!fin_) {
        while (!fin_ && en_cours_.size() < regles_.simultanes && !attente_.empty()) {
            Evenement e = std::move(attente_.front());
            attente_.pop_front();
            ++lancements_;
            l.unlock();
            demarrer(std::move(e));
            l.lock();
            --lancements_;
        }
        if (fin_) break;
        if (en_cours_.empty()) {
            if (attente_.empty()) vide_.notify_all();
            reveil_.wait(l, [&] { return fin_ || !attente_.empty(); });
            continue;
        }
        reveil_.wait_for(l, pas);
        l.unlock();
        recolter();
        l.lock();
    }
}

void FileProgrammes::vider(const std::function<bool()>& continuer) {
    std::unique_lock<std::mutex> l(verrou_);
    while (!fin_ && (!attente_.empty() || lancements_ > 0 || !en_cours_.empty())) {
        if (continuer && !continuer()) return;
        vide_.wait_for(l, pas);
    }
}

FileProgrammes::Restants FileProgrammes::arreter() {
    Restants r;
    {
        std::lock_guard<std::mutex> l(verrou_);
        if (fin_ && !travailleur_.joinable()) return r;
        fin_ = true;
    }
    reveil_.notify_all();
    if (travailleur_.joinable()) travailleur_.join();
    std::lock_guard<std::mutex> l(verrou_);
    r.en_attente = attente_.size();
    r.en_cours = en_cours_.size();
    for (const auto& p : en_cours_) {
        ::kill(-p.pid, SIGTERM);
        int statut;
        ::waitpid(p.pid, &statut, WNOHANG);
    }
    attente_.clear();
    en_cours_.clear();
    return r;
}

}  // namespace plateforme
