// The options of tavolin-cli's standards mode (--norme), as one table: each
// option's name, the value it takes, what it sets and its help text. The
// parser, the help and the bash completion are all made from it, and the
// test-bench window builds an argument list and reads it with the same
// parser, so that a window and a command line with the same options make the
// same signal. No Qt, no terminal, no sound here.
#pragma once

#include "standards/alerte.h"
#include "standards/ecriture_formats.h"
#include "standards/message_normes.h"
#include "standards/signal_normes.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace normes {

// What a command line asks for.
struct CommandeNormes {
    ChampsMessage champs;
    ParametresSignal signal;
    ParametresSequence sequence;  // alert, rings, reversal around the data
    Format format = Format::s16;
    std::optional<std::string> sortie;  // "-": bare samples on standard output
    bool jouer = false;
    bool aide = false;
};

// Where an option stands in the help.
enum class Rubrique { norme, champs, sequences, defauts, signal, alterations, sortie };

struct Lecture;

struct OptionNormes {
    std::string_view nom;     // "--nom", "-o"
    std::string_view valeur;  // shown after the name in the help; empty for a flag
    Rubrique rubrique;
    std::string_view aide;  // help text; its lines after the first are indented
    std::string_view mots;  // the words that the value may be, for completion; empty: free
    // Sets the command from the value ("" for a flag); throws ErreurChamp.
    // Empty for a second help entry of the option above it (-o -).
    void (*regler)(Lecture& l, std::string_view option, const std::string& valeur);
};

std::span<const OptionNormes> options_normes();

// The option of that name, or nothing.
const OptionNormes* option_nommee(std::string_view nom);

// The message or signal field that an option sets (faits/descripteurs.h), or nothing for an option that every
// standard takes (--freq, --niveau, the sequence's and the output's).
std::optional<faits::Champ> champ_de_l_option(std::string_view option);

// Whether the standard has the option's field, in that message form where it has two (Telcordia's SDMF has
// no name nor dialled number): what a window shows or enables for it. The option reader refuses some of the
// others ("sans objet avec la norme ntt"); --prise, --marque, --ecart-debit, --debut, --fin, --duree-tonalite
// and --duree-pause it takes and leaves unused.
bool option_de_la_norme(std::string_view option, NormeEmission n, FormeMessage f = FormeMessage::mdmf);

// Whether the arguments (program name first) choose the standards mode:
// --norme before any "--", a file named after -o not counting.
bool mode_normes(int argc, char** argv);

// The command from the arguments after the program's name. Every field and
// range is checked; the first refusal throws ErreurChamp naming its option.
// Whether standard output may take the samples is the caller's business.
CommandeNormes lire_options_normes(std::span<const std::string> arguments);

// The signal that the command asks for: the message burst, within its line
// sequence when it asks for one.
// Its parts in `parties` when given (the data alone without a sequence).
std::vector<float> synthetiser_normes(const CommandeNormes& cmd, std::vector<Partie>* parties = nullptr);

// The usage lines and the help of --help.
std::string aide_normes();

// The parts of the bash completion that come from the table: the words of
// --norme, one case per option that takes given words, the options with a
// free value, and every option's name.
struct CompletionNormes {
    std::string valeurs_norme;
    std::string cas_valeurs;
    std::string valeurs_libres;
    std::string options;
};
CompletionNormes completion_normes();

// The words quoted for a POSIX shell where needed, separated by blanks.
std::string ligne_de_commande(std::span<const std::string> mots);

// The words of a line as a POSIX shell splits them (blanks, '...', "..."
// and backslashes; no expansion); nothing when a quote is left open.
std::optional<std::vector<std::string>> mots_de_ligne(std::string_view ligne);

}  // namespace normes
