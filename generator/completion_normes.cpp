// Writes tavolin-cli's bash completion from its template, the marks replaced
// by what the table of --norme options says (run at build time).
//   completion_normes MODELE SORTIE
#include "options_normes.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

void remplacer(std::string& texte, const std::string& marque, const std::string& par) {
    for (auto i = texte.find(marque); i != std::string::npos; i = texte.find(marque, i + par.size()))
        texte.replace(i, marque.size(), par);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage : completion_normes MODELE SORTIE\n");
        return 2;
    }
    std::ifstream modele(argv[1]);
    std::string texte((std::istreambuf_iterator<char>(modele)), std::istreambuf_iterator<char>());
    if (!modele && !modele.eof()) return 1;
    const auto c = normes::completion_normes();
    remplacer(texte, "@VALEURS_NORME@", c.valeurs_norme);
    remplacer(texte, "@CAS_VALEURS@", c.cas_valeurs);
    remplacer(texte, "@VALEURS_LIBRES@", c.valeurs_libres);
    remplacer(texte, "@OPTIONS_NORMES@", c.options);
    std::ofstream sortie(argv[2], std::ios::binary);
    sortie << texte;
    return sortie.good() ? 0 : 1;
}
