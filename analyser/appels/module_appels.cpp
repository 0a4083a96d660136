// The one symbol the module shows (the rest is hidden at its link): the calls' outputs behind their interface.
#include "module_appels.h"
#include "sorties_appels.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) appels::ModuleAppels* ostrevy_ouvrir_appels_1(
    const appels::OptionsAppels& options, appels::ErreurOptions& erreur) {
    try {
        return new appels::SortiesAppels(options);
    } catch (const appels::ErreurOptions& e) {
        erreur = e;
        return nullptr;
    }
}

// The entry point has the type the command line casts it to.
static_assert(std::is_same_v<decltype(&ostrevy_ouvrir_appels_1), appels::OuvrirAppels>);
