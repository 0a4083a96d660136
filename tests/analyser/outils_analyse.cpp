#include "outils_analyse.h"

#include "analyser/chargeur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace essais {

FichierGenere fichier_generateur(const tavolin::Selecteurs& valeurs, int generations) {
    auto g = std::make_unique<tavolin::Generateur>();
    for (int k = 1; k < generations; ++k) tavolin::generer(*g, tavolin::valeurs_initiales);
    tavolin::generer(*g, valeurs);
    const auto& image = g->image_wav.octets;
    return {Octets(image.begin(), image.begin() + tavolin::taille_fichier), g->message_cli};
}

Octets entete(std::int32_t freqech) {
    Octets h(58, 0);
    const char* riff = "RIFF\0\0\0\0WAVEfmt \x12\0\0\0\x01\0\x01\0";
    std::copy(riff, riff + 24, h.begin());
    for (int k = 0; k < 4; ++k) h[24 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(freqech) >> (8 * k));
    return h;
}

Octets wav_fsk(const Octets& message, std::int32_t freqech, int paires_preambule, int bits_marque) {
    std::vector<int> bits;
    for (int k = 0; k < paires_preambule; ++k) bits.insert(bits.end(), {0, 1});
    bits.insert(bits.end(), static_cast<std::size_t>(bits_marque), 1);
    for (auto octet : message) {
        bits.push_back(0);
        for (int b = 0; b < 8; ++b) bits.push_back((octet >> b) & 1);
        bits.push_back(1);
    }
    Octets f = entete(freqech);
    double phase = 0;
    for (int bit : bits) {
        const double pas = 2 * M_PI * (bit ? 1300.0 : 2100.0) / 24000.0;
        for (int k = 0; k < 20; ++k) {
            f.push_back(static_cast<std::uint8_t>(std::lround(127 + 127 * std::sin(phase))));
            phase += pas;
        }
    }
    f.insert(f.end(), 20, 0);
    return f;
}

Octets wav_niveaux(std::int32_t freqech, const std::vector<int>& runs, int fin_bas) {
    Octets f = entete(freqech);
    f.insert(f.end(), 101, 40);
    bool haut = true;
    for (int n : runs) {
        f.insert(f.end(), static_cast<std::size_t>(n), haut ? 220 : 40);
        haut = !haut;
    }
    f.insert(f.end(), static_cast<std::size_t>(fin_bas), 40);
    return f;
}

Etat::Etat(const Octets& fichier) { ostrevy::charger_echantillons(a, fichier); }

void ecrire_fichier(const fs::path& chemin, const Octets& octets) {
    std::ofstream f(chemin, std::ios::binary);
    f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
}

Octets lire_fichier(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return Octets(std::istreambuf_iterator<char>(f), {});
}

std::string dans_un_enfant(const std::function<std::string()>& f) {
    int tube[2];
    if (::pipe(tube) != 0) throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tube[0]);
        std::string texte = f();
        ssize_t r = ::write(tube[1], texte.data(), texte.size());
        ::_exit(r == static_cast<ssize_t>(texte.size()) ? 0 : 1);
    }
    ::close(tube[1]);
    std::string texte;
    char tampon[4096];
    for (ssize_t r; (r = ::read(tube[0], tampon, sizeof tampon)) > 0;) texte.append(tampon, static_cast<std::size_t>(r));
    ::close(tube[0]);
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "enfant : " << statut;
    return texte;
}

std::string resume(const ostrevy::ResultatAnalyse& r) {
    std::string t = r.erreur ? "erreur " + *r.erreur : "message";
    if (!r.erreur)
        for (int k = 1; k <= 25; ++k) t.append(" ").append(std::to_string(r.message_clip[static_cast<std::size_t>(k)]));
    return t;
}

}  // namespace essais
