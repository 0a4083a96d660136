#include "outils_recepteur.h"

#include <sndfile.h>
#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace essais {

Echantillons salve_spandsp(int norme, std::uint8_t type_message, const std::vector<ChampAdsi>& champs,
                           std::vector<std::uint8_t>* octets, int bits_arret) {
    adsi_tx_state_t* tx = adsi_tx_init(nullptr, norme);
    if (bits_arret > 0) adsi_tx_set_preamble(tx, -1, -1, -1, bits_arret);
    std::uint8_t message[512];
    int n = adsi_add_field(tx, message, -1, type_message, nullptr, 0);
    for (const auto& [type, corps] : champs)
        n = adsi_add_field(tx, message, n, type, reinterpret_cast<const std::uint8_t*>(corps.data()),
                           static_cast<int>(corps.size()));
    if (n <= 0 || adsi_tx_put_message(tx, message, n) <= 0) throw std::runtime_error("adsi_tx_put_message");
    if (octets) {
        octets->assign(message, message + n);
        if (norme != ADSI_STANDARD_CLIP_DTMF) (*octets)[1] = std::uint8_t(n - 2);  // set by adsi_tx_put_message
    }
    Echantillons x;
    std::int16_t tampon[160];
    for (int k; (k = adsi_tx(tx, tampon, 160)) > 0;)
        for (int j = 0; j < k; ++j) x.push_back(tampon[j] / 32768.0f);
    adsi_tx_free(tx);
    return x;
}

namespace {

void chiffres_recus(void* u, const char* chiffres, int n) {
    static_cast<std::string*>(u)->append(chiffres, std::size_t(n));
}

}  // namespace

std::string dtmf_spandsp(const Echantillons& x) {
    std::string lu;
    dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, chiffres_recus, &lu);
    std::vector<std::int16_t> e(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
        e[k] = static_cast<std::int16_t>(std::round(std::clamp(x[k], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    dtmf_rx(rx, e.data(), static_cast<int>(e.size()));
    dtmf_rx_free(rx);
    return lu;
}

Echantillons silence(double secondes, int freq_ech) {
    return Echantillons(static_cast<std::size_t>(secondes * freq_ech), 0.0f);
}

Echantillons bruit(double secondes, double rms, unsigned graine, int freq_ech) {
    std::mt19937 gen(graine);
    std::normal_distribution<float> loi(0.0f, static_cast<float>(rms));
    Echantillons x(static_cast<std::size_t>(secondes * freq_ech));
    for (auto& v : x) v = loi(gen);
    return x;
}

Echantillons suite(std::vector<Echantillons> morceaux) {
    Echantillons x;
    for (auto& m : morceaux) x.insert(x.end(), m.begin(), m.end());
    return x;
}

Echantillons entrelacer(const std::vector<Echantillons>& voies) {
    std::size_t n = 0;
    for (const auto& v : voies) n = std::max(n, v.size());
    Echantillons x(n * voies.size(), 0.0f);
    for (std::size_t c = 0; c < voies.size(); ++c)
        for (std::size_t k = 0; k < voies[c].size(); ++k) x[k * voies.size() + c] = voies[c][k];
    return x;
}

void ecrire_audio(const fs::path& chemin, const Echantillons& x, int freq_ech, int canaux, int format) {
    SF_INFO info{};
    info.samplerate = freq_ech;
    info.channels = canaux;
    info.format = format;
    SNDFILE* f = sf_open(chemin.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error(std::string("sf_open: ") + sf_strerror(nullptr));
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size() / static_cast<std::size_t>(canaux)));
    sf_close(f);
}

// Appended, not prepended: GCC 12's Release build sees a false overlap in "'" + string.
std::string q(const fs::path& p) {
    std::string s = "'";
    s += p.string();
    s += '\'';
    return s;
}

Echantillons lire_audio(const fs::path& chemin, int& freq_ech, int canal) {
    SF_INFO info{};
    SNDFILE* f = sf_open(chemin.c_str(), SFM_READ, &info);
    if (!f) return {};
    Echantillons x(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    Echantillons voie;
    for (auto k = static_cast<std::size_t>(canal); k < x.size(); k += static_cast<std::size_t>(info.channels))
        voie.push_back(x[k]);
    freq_ech = info.samplerate;
    return voie;
}

int commande(const std::string& ligne) { return lancer({"/bin/sh", "-c", ligne}).statut; }

Sortie lancer_cli(const std::string& arguments, const std::string& entree) {
    std::string ligne = std::string(CHEMIN_OSTREVY_CLI) + " " + arguments;
    if (!entree.empty())
        ligne = entree + " | " + ligne;
    else if (arguments.find('<') == std::string::npos)
        ligne += " </dev/null";
    return lancer({"/bin/sh", "-c", ligne});
}

std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> l;
    std::istringstream in(texte);
    for (std::string ligne; std::getline(in, ligne);) l.push_back(ligne);
    return l;
}

}  // namespace essais
