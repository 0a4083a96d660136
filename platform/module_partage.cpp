#include "module_partage.h"
#include "textes.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <vector>

namespace plateforme {

namespace {

// The folder of the running program, "" when the system does not say.
std::string dossier_programme() {
    char chemin[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n <= 0) return "";
    std::string s(chemin, static_cast<std::size_t>(n));
    const auto barre = s.rfind('/');
    return barre == std::string::npos ? std::string() : s.substr(0, barre);
}

}  // namespace

void* symbole_module(const std::string& fichier, const char* symbole, std::string& raison) {
    const std::string dossier = dossier_programme();
    if (dossier.empty()) {
        raison = std::string(textes::module_introuvable) + fichier;
        return nullptr;
    }
    const std::filesystem::path programmes(dossier);
    const std::vector<std::string> candidats = {
        (programmes / CLIP_MODULES_DEPUIS_PROGRAMMES / fichier).lexically_normal().string(),
        (programmes / fichier).string()};
    for (const auto& chemin : candidats) {
        if (::access(chemin.c_str(), F_OK) != 0) continue;
        void* h = ::dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            const char* e = ::dlerror();
            raison = std::string(textes::module_illisible) + (e != nullptr ? e : chemin.c_str());
            return nullptr;
        }
        void* s = ::dlsym(h, symbole);
        if (s == nullptr) raison = std::string(textes::module_incomplet) + chemin + " : " + symbole;
        return s;
    }
    raison = std::string(textes::module_introuvable) + candidats[0];
    return nullptr;
}

}  // namespace plateforme
