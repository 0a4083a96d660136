// Running a plan: each trial of each step made with the option reader's own synthesis, sent on a sound output
// or written as one WAV file, the device's answer read from a command, a serial line or a command's output
// stream, judged, and logged before the next trial, so that a run stopped at any point resumes at the first
// trial not logged. No Qt.
#pragma once

#include "journal_plan.h"
#include "lecture_appareil.h"
#include "plan_essai.h"

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plan {

// Where the device's answers come from.
enum class SourceReponses { aucune, commande, serie, flux };

struct OptionsExecution {
    std::optional<std::string> dossier;  // one WAV file per trial; otherwise the sound output
    std::string sortie_son;              // empty: the default output
    std::string journal;                 // empty: none
    bool reprise = false;                // the log is continued
    SourceReponses source = SourceReponses::aucune;
    std::string reponse;  // the command, or the serial device
    std::string init_modem;  // written to the serial line first ("AT+VCID=1"), each command ended by CR
};

// Lines that a device prints, from a file descriptor read without blocking: a serial line (raw, no echo) or
// the standard output of a command started once.
class LignesEntrantes {
public:
    // Throws ErreurPlan.
    // `init`: commands for a voice modem (blank-separated, each sent with CR), "" for none.
    static std::unique_ptr<LignesEntrantes> serie(const std::string& peripherique, const std::string& init = {});
    static std::unique_ptr<LignesEntrantes> flux(const std::string& commande);
    ~LignesEntrantes();
    LignesEntrantes(const LignesEntrantes&) = delete;
    LignesEntrantes& operator=(const LignesEntrantes&) = delete;

    // Reads what comes during `ms` milliseconds (0: only what is there).
    void lire_pendant(int ms);
    // The whole lines read since the last call.
    std::string prendre();

private:
    LignesEntrantes(int fd, pid_t enfant) : fd_(fd), enfant_(enfant) {}
    int fd_ = -1;
    pid_t enfant_ = -1;
    std::string tampon_;
};

// Runs `commande` with sh -c, the variables added to its environment; its standard output, or nothing when it
// could not be started. It is killed after `delai_s` seconds.
std::optional<std::string> sortie_commande(const std::string& commande,
                                           const std::vector<std::pair<std::string, std::string>>& variables,
                                           double delai_s = 60);

// A trial's signal as a WAV image, in its step's format, as it is played or written.
std::vector<std::uint8_t> image_essai(const normes::CommandeNormes& c);

// The name of a trial's file: NNN-KKKK.wav.
std::string nom_fichier_essai(int etape, int essai);

// Runs the plan. `suivi` sees each trial once logged. Stops between trials once `arret` is true. Returns every
// sending of the log, those of a resumed run first. Throws ErreurPlan.
std::vector<Envoi> executer_plan(const Plan& p, const OptionsExecution& o,
                                 const std::function<void(const Envoi&, int fait, int total)>& suivi = {},
                                 const std::atomic<bool>* arret = nullptr);

}  // namespace plan
