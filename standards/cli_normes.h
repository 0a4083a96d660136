// tavolin-cli's standards mode, chosen by --norme: reads the options, builds
// the signal, writes it (WAV file saved atomically, or bare samples on
// standard output) and plays it on request. Exit 0 on success, 1 when writing
// fails, 2 for a refused option or field (nothing is written then).
#pragma once

namespace normes {

// Whether the arguments choose the standards mode (--norme before any "--").
bool mode_normes(int argc, char** argv);

int executer_cli_normes(int argc, char** argv);

}  // namespace normes
