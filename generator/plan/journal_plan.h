// The log of a run: one JSON object a line for each sending (time, step, trial, parameters, the message bytes,
// what was expected and what the device showed), written to the disk before the next sending, so that a run
// stopped by Ctrl-C or a crash resumes at the first sending not logged, and the report is made from it.
#pragma once

#include "lecture_appareil.h"
#include "plan_essai.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plan {

// The swept values of a sending, for the report's curves.
struct Mesures {
    double niveau_dbm0 = 0;
    std::optional<double> rsb_db;
    double ecart_freq_pct = 0;
    double ecart_debit_pct = 0;
    double torsion_alerte_db = 0;
};

struct Envoi {
    std::string heure_envoi;  // when the signal began to be sent (ISO 8601, local time with its offset)
    std::string heure;        // when the sending was concluded, its answer read
    int etape = 0;      // the step's rank in the plan, from 1
    int essai = 0;      // from 1
    int ligne = 0;
    std::string groupe, limite;
    std::string parametres;  // the signal's options, as one command line
    std::uint64_t graine = 0;
    std::string octets;  // the message bytes in hex (FSK), or the digits (DTMF)
    Attendu attendu = Attendu::champs;
    ChampsAffiches champs_attendus;
    Regle regle = Regle::fsk;
    Mesures mesures;
    Lecture lecture;
    std::optional<bool> reussi;
    std::string fichier;  // the file written, with -o DIR
};

// The sending of a step's trial, its reading not yet filled.
Envoi preparer_envoi(const Etape& e, int rang, int essai);
// The time the signal starts to go out.
void marquer_envoi(Envoi& envoi);
// The sending's outcome from its reading.
void conclure(Envoi& envoi, const Etape& e);

std::string en_json(const Envoi& e);
// Nothing when the line is no sending of a log.
std::optional<Envoi> depuis_json(const std::string& ligne);

// Appends lines to a log, each on the disk before the call returns.
class Journal {
public:
    // Throws ErreurPlan when the file cannot be opened.
    explicit Journal(const std::string& chemin);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    // Throws ErreurPlan when the write fails.
    void ecrire(const Envoi& e);

private:
    int fd_ = -1;
    std::string chemin_;
};

// The sendings of a log, checked against the plan (same step, same parameters). A last line cut short by a
// crash is left out. Throws ErreurPlan.
std::vector<Envoi> lire_journal(const std::string& chemin, const Plan& p);

// Cuts a last line left without its newline by a crash, so that the next line starts on its own.
void couper_ligne_entamee(const std::string& chemin);

// The (step, trial) pairs already sent.
std::set<std::pair<int, int>> envois_faits(const std::vector<Envoi>& envois);

}  // namespace plan
