#include "dossier_temporaire.h"

#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace essais {

namespace fs = std::filesystem;

DossierTemporaire::DossierTemporaire() {
    std::string modele = (fs::temp_directory_path() / "clip-essai.XXXXXX").string();
    if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
    chemin = modele;
}

DossierTemporaire::~DossierTemporaire() {
    std::error_code ec;
    fs::permissions(chemin, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(chemin, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(chemin, ec);
}

}  // namespace essais
