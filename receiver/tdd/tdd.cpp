#include "recepteur/tdd/tdd.h"

#include "recepteur/alerte/alerte.h"

#include "faits/tdd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace recepteur::inline tdd {

namespace {

constexpr double duree_fenetre_s = 0.02;
// The tones over the noise in their two bins: to go on with a burst, and to start one (noise alone seldom gets
// there, so no stray character from the noise before a burst joins it).
constexpr double rapport_bins = 1.5, rapport_bins_debut = 6.0;
constexpr double part_min = 0.3;         // the two tones' share of the window's energy (a half of each at an edge: 0.5)
constexpr double niveau_min_dbfs = -50;  // peak of the tone
constexpr double chute_max = 0.125;      // the tones' power may fall 9 dB below its running level
constexpr double suivi_niveau_s = 0.05;  // time constant of that level
constexpr double silence_fin_s = 0.3;    // a burst ends after this long without carrier
constexpr std::size_t codes_max = 512;   // a longer run is cut: memory stays bounded
constexpr std::int64_t recalcul = 1 << 16;
constexpr double duree_bloc_s = 0.008;
constexpr double marge_porte = 1.4;  // a block this far above the noise floor goes on
constexpr double marge_tons = 4.0;   // or whose tones are this far above their own floor
constexpr double croissance_db_s =
    10.0;  // how fast the floor may rise // the running sums rebuilt from the window this often

}  // namespace

std::string texte_baudot(const std::vector<std::uint8_t>& codes) {
    std::string t;
    bool figures = false;
    for (auto c : codes) {
        if (c == faits::baudot_figures)
            figures = true;
        else if (c == faits::baudot_lettres)
            figures = false;
        else if (c < 32) {
            const char ch = (figures ? faits::baudot_cas_figures : faits::baudot_cas_lettres)[c];
            if (ch) t += ch;
        }
    }
    return t;
}

void CadreurTdd::pousser(double d, double centre, bool porteuse) {
    switch (etat) {
    case Etat::marque:
        marques = porteuse && d > 0 ? marques + 1 : 0;
        if (marques >= bit / 2) etat = Etat::bord;
        break;
    case Etat::bord:
        if (!porteuse) {
            etat = Etat::marque;
            marques = 0;
        } else if (d <= 0 && d_avant > 0) {
            bord = centre - 1 + d_avant / (d_avant - d);
            rang = 0;
            code = 0;
            marge = 1;
            etat = Etat::bits;
        }
        break;
    case Etat::bits:
        if (centre + 0.5 < bord + (rang + 0.5) * bit) break;
        if (!porteuse) {
            // A start bit alone as the carrier stops is no character (spandsp's transmitter ends so).
            if (rang > 1) ++erreurs;
            etat = Etat::marque;
            marques = 0;
            break;
        }
        marge = std::min(marge, std::abs(d));
        if (rang == 0) {
            if (d >= 0) etat = Etat::bord;  // a glitch, no start bit
        } else if (rang <= 5) {
            if (d > 0) code = static_cast<std::uint8_t>(code | (1 << (rang - 1)));
        } else {
            if (d > 0) {
                codes.push_back(code);
                marges += marge;
                etat = Etat::bord;
            } else {
                ++erreurs;
                etat = Etat::marque;
                marques = 0;
            }
        }
        ++rang;
        break;
    }
    d_avant = d;
}

void CadreurTdd::vider() {
    etat = Etat::marque;
    marques = 0;
    codes.clear();
    erreurs = 0;
    marges = 0;
    d_avant = 0;
}

DemodulateurTdd::DemodulateurTdd(double fe, int c) : freq_ech(fe), canal(c) {
    facteur = std::max(1, static_cast<int>(fe / 8000.0));
    fd = fe / facteur;
    fenetre = static_cast<std::size_t>(std::lround(fd * duree_fenetre_s));
    const double f[2] = {faits::tdd_f_un, faits::tdd_f_zero};
    for (int i = 0; i < 2; ++i) {
        pas[i] = std::polar(1.0, -2 * std::numbers::pi * f[i] / fd);
        histo[i].assign(fenetre, 0.0);
        cadreurs[i].bit = fd / faits::tdd_debits[i];
    }
    histo_e.assign(fenetre, 0.0);
    longueur_bloc = static_cast<std::size_t>(facteur) * static_cast<std::size_t>(std::lround(fd * duree_bloc_s));
    bloc.resize(longueur_bloc);
    croissance_plancher = std::pow(10.0, croissance_db_s * (static_cast<double>(longueur_bloc) / fe) / 10.0);
}

void DemodulateurTdd::pousser(const float* x, std::size_t nx, std::vector<Salve>& sortie) {
    while (nx > 0) {
        if (remplis == 0 && nx >= longueur_bloc) {  // a whole block in place: no copy
            fin_bloc(x, longueur_bloc, sortie);
            x += longueur_bloc;
            nx -= longueur_bloc;
            continue;
        }
        const std::size_t k = std::min(nx, longueur_bloc - remplis);
        std::memcpy(bloc.data() + remplis, x, k * sizeof(float));
        remplis += k;
        x += k;
        nx -= k;
        if (remplis == longueur_bloc) {
            fin_bloc(bloc.data(), longueur_bloc, sortie);
            remplis = 0;
        }
    }
}

// The power of the two tones in a block (a DFT bin at each over the block).
double puissance_tons(const float* x, std::size_t longueur, double fe) {
    double p = 0;
    for (double f : {faits::tdd_f_un, faits::tdd_f_zero}) {
        const std::complex<double> pas = std::polar(1.0, -2 * std::numbers::pi * f / fe);
        std::complex<double> z = 0, w = 1;
        for (std::size_t i = 0; i < longueur; ++i) {
            z += double(x[i]) * w;
            w *= pas;
        }
        p += 2 * std::norm(z) / (double(longueur) * double(longueur));
    }
    return p;
}

void DemodulateurTdd::fin_bloc(const float* x, std::size_t longueur, std::vector<Salve>& sortie) {
    const double e = somme_carres(x, longueur) / static_cast<double>(longueur);
    // A tone well above the noise in its own bins opens the gate too, however weak against the noise of the band.
    const double et = puissance_tons(x, longueur, freq_ech);
    const bool assez = e >= 0.5 * std::pow(10.0, niveau_min_dbfs / 10);
    const bool porte = debut >= 0 || (assez && (e > marge_porte * plancher || et > marge_tons * plancher_tons));
    plancher = std::min(plancher * croissance_plancher, std::max(e, 1e-10));
    plancher_tons = std::min(plancher_tons * croissance_plancher, std::max(et, 1e-12));
    const std::size_t groupes = longueur / static_cast<std::size_t>(facteur);
    if (!porte) {
        ouvert = false;
        n += static_cast<std::int64_t>(groupes);
        return;
    }
    if (!ouvert) {  // the window starts again empty
        for (int i = 0; i < 2; ++i) std::fill(histo[i].begin(), histo[i].end(), 0.0);
        std::fill(histo_e.begin(), histo_e.end(), 0.0);
        somme[0] = somme[1] = 0;
        energie = 0;
        valides = 0;
        ouvert = true;
    }
    for (std::size_t g = 0; g < groupes; ++g) {
        float s = 0;
        for (int i = 0; i < facteur; ++i) s += x[g * static_cast<std::size_t>(facteur) + static_cast<std::size_t>(i)];
        echantillon(s / static_cast<float>(facteur), sortie);
    }
}

void DemodulateurTdd::echantillon(double y, std::vector<Salve>& sortie) {
    // The window slides by one sample.
    for (int i = 0; i < 2; ++i) {
        const std::complex<double> z = y * phaseur[i];
        somme[i] += z - histo[i][position];
        histo[i][position] = z;
        phaseur[i] *= pas[i];
    }
    energie += y * y - histo_e[position];
    histo_e[position] = y * y;
    position = (position + 1) % fenetre;
    ++n;
    ++valides;
    if (n % recalcul == 0) {
        somme[0] = somme[1] = 0;
        energie = 0;
        for (std::size_t j = 0; j < fenetre; ++j) {
            somme[0] += histo[0][j];
            somme[1] += histo[1][j];
            energie += histo_e[j];
        }
        for (auto& p : phaseur) p /= std::abs(p);
    }
    if (valides < static_cast<std::int64_t>(fenetre)) return;

    const double l = static_cast<double>(fenetre);
    const double p_un = 2 * std::norm(somme[0]) / (l * l), p_zero = 2 * std::norm(somme[1]) / (l * l);
    const double moyen = std::max(energie, 0.0) / l;
    const double tons = p_un + p_zero;
    // A window that holds only the last few samples of a tone is no carrier: it must keep most of the level.
    // The tones hold a good share of the window, or stand well above the noise beside them in their own bins
    // (a window's bin holds 2 / l of white noise's power).
    const double reste = std::max(moyen - tons, 0.0);
    const double rapport = debut < 0 ? rapport_bins_debut : rapport_bins;
    const bool nets = tons >= part_min * moyen || tons * l >= rapport * 4 * reste;
    const bool porteuse = nets && tons >= 0.5 * std::pow(10.0, niveau_min_dbfs / 10) &&
                          tons >= chute_max * niveau_porteuse;
    if (porteuse) niveau_porteuse += (tons - niveau_porteuse) / (suivi_niveau_s * fd);
    const double d = porteuse ? (p_un - p_zero) / tons : 0;
    const double centre = static_cast<double>(n - 1) - (l - 1) / 2;
    for (auto& c : cadreurs) c.pousser(d, centre, porteuse);

    if (porteuse) {
        if (debut < 0) debut = n - 1;
        dernier = n - 1;
        if (std::abs(d) >= 0.9) {  // one tone alone in the window: its level and the noise beside it
            somme_tons += tons;
            somme_reste += std::max(moyen - tons, 0.0);
            ++n_porteuse;
        }
    }
    if (debut >= 0 && ((!porteuse && double(n - 1 - dernier) > silence_fin_s * fd) ||
                       cadreurs[0].codes.size() >= codes_max || cadreurs[1].codes.size() >= codes_max))
        clore(sortie);
}

void DemodulateurTdd::clore(std::vector<Salve>& sortie) {
    // A character cut after some of its data bits (the recording stops in it) is a framing error.
    for (auto& k : cadreurs)
        if (k.etat == CadreurTdd::Etat::bits && k.rang > 1) ++k.erreurs;
    // The framer with fewer errors, then the clearer decisions.
    auto moyenne = [](const CadreurTdd& c) { return c.codes.empty() ? 0.0 : c.marges / double(c.codes.size()); };
    int meilleur = 0;
    const auto& a = cadreurs[0];
    const auto& b = cadreurs[1];
    if (b.erreurs < a.erreurs || (b.erreurs == a.erreurs && moyenne(b) > moyenne(a))) meilleur = 1;
    const auto& c = cadreurs[meilleur];
    // One character alone (no shift before it) is a burst when it was framed cleanly and is text.
    const bool seul_net = c.codes.size() == 1 && c.erreurs == 0 && !texte_baudot(c.codes).empty();
    if (c.codes.size() >= 2 || seul_net) {
        Salve s;
        s.norme = Modulation::tdd;
        s.canal = canal;
        const double l = static_cast<double>(fenetre);
        s.debut_s = std::max(0.0, (static_cast<double>(debut) - l / 2 + 0.5) * facteur / freq_ech);
        s.duree_s = static_cast<double>(dernier - debut) * facteur / freq_ech;
        const double tons = somme_tons / static_cast<double>(std::max<std::int64_t>(n_porteuse, 1));
        const double reste = somme_reste / static_cast<double>(std::max<std::int64_t>(n_porteuse, 1));
        s.niveau_dbfs = 10 * std::log10(std::max(2 * tons, 1e-12));
        s.rsb_db =
            std::clamp(10 * std::log10(std::max(tons, 1e-12) / std::max(reste, tons * 1e-10 + 1e-30)), -20.0, 99.0);
        s.octets = c.codes;
        s.texte = texte_baudot(c.codes);
        s.debit_bauds = faits::tdd_debits[meilleur];
        s.erreurs_cadrage = c.erreurs;
        s.controle_ok = c.erreurs == 0 && !s.texte.empty();
        s.confiance = moyenne(c);
        sortie.push_back(std::move(s));
    }
    for (auto& k : cadreurs) k.vider();
    debut = dernier = -1;
    niveau_porteuse = 0;
    somme_tons = somme_reste = 0;
    n_porteuse = 0;
}

void DemodulateurTdd::terminer(std::vector<Salve>& sortie) {
    if (remplis >= static_cast<std::size_t>(facteur)) fin_bloc(bloc.data(), remplis, sortie);
    remplis = 0;
    if (debut >= 0) clore(sortie);
}

}  // namespace recepteur::inline tdd
