#include "environnement.h"

#include <cstdlib>
#include <filesystem>

namespace essais {

EnvironnementEssai::EnvironnementEssai() {
    namespace fs = std::filesystem;
    const fs::path& d = maison.chemin;
    for (const char* sous : {"config", "data", "cache", "run"}) {
        fs::create_directory(d / sous);
        fs::permissions(d / sous, fs::perms::owner_all, fs::perm_options::replace);
    }
    ::setenv("HOME", d.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (d / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (d / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (d / "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (d / "run").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
}

}  // namespace essais
