// Runs one program for each event through a queue, so that a program that hangs or an event rate above what
// the program keeps up with never piles processes up: at most `simultanes` run at once, each event's program
// is started once and in the order of the events, and one that runs past its time limit is ended (SIGTERM to
// its process group, SIGKILL a second later). A worker thread starts and collects them: the caller never
// waits for a program. The waiting events are bounded too; past the bound the oldest is given up. Each
// program that fails (status, signal, time limit, start, given up) is told to a callback, from the worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace plateforme {

struct ReglesFile {
    std::size_t simultanes = 4;
    std::chrono::milliseconds delai{30000};
    std::size_t attente_max = 1000;
    // Variables of the caller's own environment whose names begin so are not passed on (the events' own are).
    std::string prefixe_efface;
};

enum class CauseEchec { statut, signal, delai, lancement, abandon };

struct EchecProgramme {
    std::string etiquette;  // the event's, as given to ajouter()
    CauseEchec cause = CauseEchec::statut;
    int valeur = 0;      // the exit status, or the signal
    std::string raison;  // lancement: why it could not start
};

class FileProgrammes {
public:
    using Environnement = std::vector<std::pair<std::string, std::string>>;

    // argv[0] is looked up on PATH when it holds no slash.
    FileProgrammes(std::vector<std::string> argv, ReglesFile regles, std::function<void(const EchecProgramme&)> echec);
    // Ends what still runs (as arreter()).
    ~FileProgrammes();
    FileProgrammes(const FileProgrammes&) = delete;
    FileProgrammes& operator=(const FileProgrammes&) = delete;

    // One event: its label for the messages, its variables (added to the caller's environment), the bytes of
    // the program's standard input.
    void ajouter(std::string etiquette, Environnement environnement, std::string entree);
    // Waits until every event's program has ended, or until `continuer` says stop (asked every 20 ms).
    void vider(const std::function<bool()>& continuer);
    // Stops at once: the running programs are sent SIGTERM and not waited for, the waiting ones never start.
    struct Restants {
        std::size_t en_attente = 0, en_cours = 0;
    };
    Restants arreter();
    std::size_t echecs() const;

private:
    struct Evenement {
        std::string etiquette;
        Environnement environnement;
        std::string entree;
    };
    struct EnCours {
        pid_t pid;
        std::string etiquette;
        std::chrono::steady_clock::time_point limite;
        bool termine = false;  // SIGTERM sent at the time limit
    };

    void travailler();
    void demarrer(Evenement e);
    void recolter();
    void echouer(EchecProgramme e);

    std::vector<std::string> argv_;
    ReglesFile regles_;
    std::function<void(const EchecProgramme&)> echec_;
    std::vector<std::string> environnement_;  // the caller's, without the cleared names

    mutable std::mutex verrou_;
    std::condition_variable reveil_, vide_;
    std::deque<Evenement> attente_;
    std::vector<EnCours> en_cours_;
    std::size_t lancements_ = 0;  // taken from the queue, not yet among those running
    std::size_t echecs_ = 0;
    bool fin_ = false;
    std::thread travailleur_;
};

}  // namespace plateforme
