// A fresh folder under the system's temporary folder for one test, removed
// with all it holds, also what the test made read-only.
#pragma once

#include <filesystem>

namespace essais {

struct DossierTemporaire {
    std::filesystem::path chemin;
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
};

}  // namespace essais
