#include "enregistrements.h"

#include "outils_recepteur.h"

#include "standards/signal_normes.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace essais {

namespace {

// espeak-ng's speech for `texte`, at the recording's rate (sox converts it).
std::vector<float> parole(const std::string& texte, int freq_ech) {
    DossierTemporaire d;
    const auto brut = d.chemin / "parole.wav", conv = d.chemin / "parole_conv.wav";
    const std::string ligne = "espeak-ng -v fr -w '" + brut.string() + "' '" + texte + "' && sox '" + brut.string() +
                              "' -r " + std::to_string(freq_ech) + " -c 1 -b 16 '" + conv.string() + "'";
    if (commande(ligne) != 0) throw std::runtime_error("espeak-ng ou sox a échoué");
    int fe = 0;
    auto x = lire_audio(conv, fe);
    if (x.empty()) throw std::runtime_error("parole illisible");
    return x;
}

}  // namespace

void ecrire_enregistrement(const std::filesystem::path& chemin, const Enregistrement& e, int format) {
    const auto trames = static_cast<std::size_t>(e.duree_s * e.freq_ech);
    std::vector<Echantillons> voies;
    for (int c = 0; c < e.canaux; ++c)
        voies.push_back(e.bruit_rms > 0 ? bruit(e.duree_s, e.bruit_rms, 7u + static_cast<unsigned>(c), e.freq_ech)
                                        : silence(e.duree_s, e.freq_ech));
    for (auto& v : voies) v.resize(trames);
    auto poser = [&](int canal, double debut_s, const std::vector<float>& x) {
        auto& v = voies.at(static_cast<std::size_t>(canal));
        const auto a = static_cast<std::size_t>(debut_s * e.freq_ech);
        for (std::size_t k = 0; k < x.size() && a + k < v.size(); ++k) v[a + k] += x[k];
    };
    for (const auto& p : e.salves) {
        normes::ParametresSignal s;
        s.frequence_ech = e.freq_ech;
        poser(p.canal, p.debut_s,
              normes::sequence_demandee(p.sequence) ? normes::synthetiser_ligne(p.champs, s, p.sequence)
                                                    : normes::synthetiser(p.champs, s));
    }
    if (!e.parole.empty()) {
        auto x = parole(e.parole, e.freq_ech);
        for (auto& v : x) v *= 0.5f;
        poser(e.canal_parole, e.debut_parole_s, x);
    }
    ecrire_audio(chemin, entrelacer(voies), e.freq_ech, e.canaux, format);
}

Enregistrement trois_salves() {
    Enregistrement e;
    normes::ChampsMessage a;
    a.norme = normes::NormeEmission::etsi;
    a.date = "12251830";
    a.numero = "0123456789";
    a.nom = "DUPONT";
    normes::ChampsMessage b;
    b.norme = normes::NormeEmission::bellcore;
    b.date = "01021545";
    b.numero = "5551234567";
    b.nom = "SMITH";
    normes::ChampsMessage d;
    d.norme = normes::NormeEmission::dtmf;
    d.numero = "0612345678";
    e.salves = {{0, 0.5, a}, {1, 2.0, b}, {1, 4.5, d}};
    return e;
}

Enregistrement quatre_salves_parole() {
    Enregistrement e = trois_salves();
    e.freq_ech = 48000;
    e.duree_s = 10;
    e.bruit_rms = 0.003;
    normes::ChampsMessage m = e.salves[0].champs;
    m.date = "03141530";
    m.numero = "0298765432";
    m.nom = "MARTIN";
    e.salves = {{0, 1.0, e.salves[0].champs}, {1, 2.5, e.salves[1].champs}, {0, 7.0, e.salves[2].champs}, {1, 8.0, m}};
    e.parole = "Allô, bonjour. Votre ligne grésille depuis ce matin.";
    e.canal_parole = 0;
    e.debut_parole_s = 3.0;
    return e;
}

}  // namespace essais
