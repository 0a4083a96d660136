// tavolin-cli's standards mode, chosen by --norme: reads the options with the
// table of options_normes.h, builds the signal, writes it (WAV file saved
// atomically, or bare samples on standard output) and plays it on request.
// Exit 0 on success, 1 when writing fails (standard output a terminal, no
// memory for the signal, a failed save or write), 2 for a refused option or
// field (nothing is written then).
#pragma once

namespace normes {

int executer_cli_normes(int argc, char** argv);

}  // namespace normes
