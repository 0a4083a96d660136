// A test plan: a small text file, one step a line. Each step gives the options of one signal exactly as
// tavolin-cli --norme takes them (read by the same parser, refused with the same French texts), how many times
// it is sent, the pause after each sending, what the device under test should do (show the fields, or show
// nothing), and the group and the limit the step belongs to. Blank lines and lines starting with # are
// skipped; a refused line throws ErreurPlan with its number.
#pragma once

#include "generator/options_normes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plan {

// What a caller-ID display shows, as a voice modem prints it: DATE (MMJJ), TIME (hhmm), NMBR, NAME (an absent
// number or name as its reason letter, O or P).
struct ChampsAffiches {
    std::optional<std::string> date, heure, numero, nom;
    bool operator==(const ChampsAffiches&) const = default;
    bool vide() const { return !date && !heure && !numero && !nom; }
};

enum class Attendu { champs, rien };

// The rule a case is judged by: an FSK case, or an alert-signal case.
enum class Regle { fsk, alerte };

struct Etape {
    int ligne = 0;                       // in the plan file, from 1
    std::vector<std::string> arguments;  // the signal's --norme options, as written
    normes::CommandeNormes commande;     // as the option reader made it
    int fois = 1;
    double pause_s = 2;
    Attendu attendu = Attendu::champs;
    std::string groupe;
    std::string limite;  // which limit the step tests
    Regle regle = Regle::fsk;
    ChampsAffiches champs;  // what the display should show (when attendu is champs)
};

struct Plan {
    std::vector<Etape> etapes;
};

struct ErreurPlan {
    int ligne = 0;  // 0: the whole plan
    std::string texte;
};
// "ligne N : texte".
std::string texte_erreur(const ErreurPlan& e);

// One line's step; nothing for a blank or comment line. Throws ErreurPlan.
std::optional<Etape> lire_etape(std::string_view ligne, int numero);
// The whole plan; throws ErreurPlan (an empty plan too).
Plan lire_plan(std::string_view texte);

// The fields that the message of this command shows on a display.
ChampsAffiches champs_attendus(const normes::ChampsMessage& c);

// The plan's own options of one step, as a line of the plan writes them (before the signal's options).
std::vector<std::string> options_de_plan(const Etape& e);
// The step as one line of a plan file.
std::string ligne_de_plan(const Etape& e);

// The command of one sending: the step's, with the noise seed moved on by the trial (from 1), so that
// repeated sendings of a noisy step do not hear the same noise.
normes::CommandeNormes commande_essai(const Etape& e, int essai);

const char* texte_attendu(Attendu a);

}  // namespace plan
