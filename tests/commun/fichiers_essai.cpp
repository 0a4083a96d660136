#include "fichiers_essai.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace essais {

std::optional<Octets> lire_fichier(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return std::nullopt;
    return Octets(std::istreambuf_iterator<char>(f), {});
}

void ecrire_fichier(const fs::path& chemin, const Octets& octets) {
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
    if (!f.flush()) throw std::runtime_error("écriture de " + chemin.string());
}

std::vector<std::string> noms_dans(const fs::path& dossier) {
    std::vector<std::string> noms;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dossier, ec)) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
}

}  // namespace essais
