#include "cli_normes.h"

#include "options_normes.h"
#include "textes_tavolin.h"

#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/son.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace normes {

namespace t = tavolin::textes_normes;

namespace {

int refus(const ErreurChamp& e) {
    const std::string texte = texte_refus(e);
    std::fprintf(stderr, "%s%s\n%s%s", t::prefixe, texte.c_str(), t::usage, t::voir_aide);
    return 2;
}

int echec(const std::string& texte) {
    std::fprintf(stderr, "%s%s\n", t::prefixe, texte.c_str());
    return 1;
}

// The signal written where the command says, then played.
int produire(const CommandeNormes& cmd) {
    const int fe = cmd.signal.frequence_ech;
    std::vector<std::uint8_t> image;
    try {
        const std::vector<float> signal = synthetiser_normes(cmd);
        if (cmd.sortie) image = image_fichier(signal, fe, cmd.format, *cmd.sortie == "-");
        if (cmd.sortie && *cmd.sortie == "-") {
            if (!plateforme::publier(image, t::prefixe)) return 1;
        } else if (cmd.sortie) {
            try {
                plateforme::ecrire_fichier_atomique(*cmd.sortie, image);
            } catch (const plateforme::Erreur& e) {
                return echec(*cmd.sortie + " : " + e.texte());
            }
        }
        if (cmd.jouer) {
            // SDL's WAV loader takes all six encodings (24-bit as 32-bit samples); a file's image is already
            // that one, a raw output's is not.
            if (!cmd.sortie || *cmd.sortie == "-") image = image_fichier(signal, fe, cmd.format, false);
            plateforme::jouer_wav(image.data());
        }
    } catch (const std::bad_alloc&) {
        return echec(t::memoire_insuffisante);
    } catch (const plateforme::Erreur& e) {
        return echec(e.texte());
    } catch (const ErreurChamp& e) {
        return refus(e);
    }
    return 0;
}

}  // namespace

int executer_cli_normes(int argc, char** argv) {
    CommandeNormes cmd;
    try {
        cmd = lire_options_normes(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ErreurChamp& e) {
        return refus(e);
    }
    // As in the default mode: a failed write of the help is an error.
    if (cmd.aide) return plateforme::publier(aide_normes(), t::prefixe) ? 0 : 1;
    // As in the default mode: never samples to a terminal, exit 1.
    if (cmd.sortie && *cmd.sortie == "-" && ::isatty(STDOUT_FILENO)) return echec(t::sortie_terminal);
    // Without SDL nothing can be played: said before anything is written.
    if (std::string raison; cmd.jouer && !plateforme::son_disponible(raison)) return echec(raison);
    // A file-size limit must fail the write, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return produire(cmd);
}

}  // namespace normes
