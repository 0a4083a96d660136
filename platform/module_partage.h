// A shared module of the programs' own, opened with dlopen the first time a program needs what it holds, so
// that a run which does not need it loads neither the module nor the libraries it links (their loading,
// relocations and static initialisers are paid only then). It is looked for where the package installs it
// (the modules' folder, fixed at build relative to the programs' folder: a tree installed anywhere finds its
// own), then beside the program (the build tree). Never closed: its threads and atexit handlers may outlive
// any caller.
#pragma once

#include <string>

namespace plateforme {

// The address of `symbole` in the module named `fichier` ("libostrevy-appels.so"); nullptr when the module
// cannot be found or loaded or lacks the symbol, with the French reason in `raison`.
void* symbole_module(const std::string& fichier, const char* symbole, std::string& raison);

}  // namespace plateforme
