#include "dtmf.h"

#include "faits/clavier_dtmf.h"
#include "faits/codes_dtmf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace recepteur {

namespace {

constexpr auto& frequences = faits::tons_dtmf;
constexpr auto& touches = faits::touches_dtmf;

constexpr double duree_fenetre_s = 0.0128;
constexpr double marge_porte = 2.0;          // a window goes on when its energy is 3 dB above the floor
constexpr double croissance_db_s = 10.0;     // how fast the floor may rise
constexpr double rapport_groupe = 6.0;       // strongest tone of a group over the next one (power)
constexpr double torsion_max = 6.3;          // row over column or column over row (power), 8 dB
constexpr double part_min = 0.5;             // the two tones' share of the averaged signal's power
constexpr double ton_min = 2e-6;             // mean square of the two tones, about -54 dBFS
constexpr double silence_fin_s = 0.5;        // a burst ends after this long without a digit
constexpr std::size_t symboles_max = 64;     // a longer run of digits is cut into bursts: memory stays bounded

constexpr auto est_debut = faits::debut_dtmf;
constexpr auto est_fin = faits::fin_dtmf;

// Sum of squares with independent accumulators, so that the loop needs no reassociation.
double energie(const float* x, std::size_t n) {
    float a[8] = {};
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8)
        for (int j = 0; j < 8; ++j) a[j] += x[k + j] * x[k + j];
    double e = 0;
    for (float v : a) e += v;
    for (; k < n; ++k) e += double(x[k]) * x[k];
    return e;
}

}  // namespace

DetecteurDtmf::DetecteurDtmf(double fe, int c) : freq_ech(fe), canal(c) {
    facteur = std::max(1, static_cast<int>(fe / 4000.0));
    double fd = fe / facteur;
    n_fenetre = std::max(8, static_cast<int>(std::lround(fd * duree_fenetre_s)));
    longueur = static_cast<std::size_t>(n_fenetre) * static_cast<std::size_t>(facteur);
    for (int k = 0; k < 8; ++k) coef[k] = static_cast<float>(2 * std::cos(2 * std::numbers::pi * frequences[k] / fd));
    croissance_plancher = static_cast<float>(std::pow(10.0, croissance_db_s * (longueur / fe) / 10.0));
    fenetre.resize(longueur);
    moyennes.resize(static_cast<std::size_t>(n_fenetre));
}

void DetecteurDtmf::pousser(const float* x, std::size_t n, std::vector<Salve>& sortie) {
    while (n > 0) {
        if (remplis == 0 && n >= longueur) {  // a whole window in place: no copy
            fin_fenetre(x, sortie);
            x += longueur;
            n -= longueur;
            continue;
        }
        std::size_t k = std::min(n, longueur - remplis);
        std::memcpy(fenetre.data() + remplis, x, k * sizeof(float));
        remplis += k;
        x += k;
        n -= k;
        if (remplis == longueur) {
            fin_fenetre(fenetre.data(), sortie);
            remplis = 0;
        }
    }
}

void DetecteurDtmf::fin_fenetre(const float* x, std::vector<Salve>& sortie) {
    const std::int64_t w = fenetres++;
    const double e = energie(x, longueur) / static_cast<double>(longueur);

    char chiffre = 0;
    if (e > marge_porte * plancher && e > 0.5 * ton_min) {
        // Average `facteur` samples into one, then the eight Goertzel filters side by side.
        for (int j = 0; j < n_fenetre; ++j) {
            float s = 0;
            for (int i = 0; i < facteur; ++i) s += x[j * facteur + i];
            moyennes[static_cast<std::size_t>(j)] = s / static_cast<float>(facteur);
        }
        // Four filters to a vector (GCC and Clang vector extensions), so that the states stay in registers.
        using V4 = float __attribute__((vector_size(16)));
        const V4 c_bas = {coef[0], coef[1], coef[2], coef[3]}, c_haut = {coef[4], coef[5], coef[6], coef[7]};
        V4 a1 = {}, a2 = {}, b1 = {}, b2 = {};
        for (float y : moyennes) {
            const V4 a0 = y + c_bas * a1 - a2, b0 = y + c_haut * b1 - b2;
            a2 = a1;
            a1 = a0;
            b2 = b1;
            b1 = b0;
        }
        const float s1[8] = {a1[0], a1[1], a1[2], a1[3], b1[0], b1[1], b1[2], b1[3]};
        const float s2[8] = {a2[0], a2[1], a2[2], a2[3], b2[0], b2[1], b2[2], b2[3]};
        double p[8];
        for (int k = 0; k < 8; ++k) p[k] = double(s1[k]) * s1[k] + double(s2[k]) * s2[k] - double(coef[k]) * s1[k] * s2[k];
        int ligne = static_cast<int>(std::max_element(p, p + 4) - p);
        int colonne = static_cast<int>(std::max_element(p + 4, p + 8) - p);
        bool net = true;
        for (int k = 0; k < 4; ++k)
            if (k != ligne && p[ligne] < rapport_groupe * p[k]) net = false;
        for (int k = 4; k < 8; ++k)
            if (k != colonne && p[colonne] < rapport_groupe * p[k]) net = false;
        // A tone of amplitude a gives p = (a n / 2)^2, a mean square of a^2 / 2 = 2 p / n^2.
        const double n2 = double(n_fenetre) * n_fenetre;
        const double ton = 2 * (p[ligne] + p[colonne]) / n2;
        const double moyen = energie(moyennes.data(), moyennes.size()) / n_fenetre;
        if (net && p[ligne] < torsion_max * p[colonne] && p[colonne] < torsion_max * p[ligne] &&
            ton >= part_min * moyen && ton >= ton_min)
            chiffre = touches[ligne][colonne - 4];
    }
    plancher = std::min(plancher * croissance_plancher, std::max(e, 1e-10));

    suite = chiffre == precedent ? suite + 1 : 1;
    precedent = chiffre;

    if (en_cours) {
        if (chiffre == en_cours) {
            absences = 0;
            somme_ton += e;
            ++n_ton;
            fenetre_dernier = w;
        } else if (++absences >= 2) {
            en_cours = 0;
            if (est_fin(symboles.back())) clore(sortie);
        }
    } else if (chiffre && suite == 2) {
        en_cours = chiffre;
        absences = 0;
        if (fenetre_debut < 0) fenetre_debut = w - 1;
        symboles += chiffre;
        somme_ton += e;
        ++n_ton;
        fenetre_dernier = w;
    } else if (!chiffre && suite >= 2 && fenetre_debut >= 0) {
        if (bruits.size() < 512) bruits.push_back(static_cast<float>(e));  // a quiet window between digits
    }
    if (!en_cours && fenetre_debut >= 0 &&
        (double(w - fenetre_dernier) * double(longueur) / freq_ech > silence_fin_s || symboles.size() >= symboles_max))
        clore(sortie);
}

void DetecteurDtmf::clore(std::vector<Salve>& sortie) {
    // The start digit is the first A, B or D; the end digit the first C or # after it.
    std::size_t d = 0;
    while (d < symboles.size() && !est_debut(symboles[d])) ++d;
    Salve s;
    s.norme = Modulation::dtmf;
    s.canal = canal;
    std::string reste = d < symboles.size() ? symboles.substr(d + 1) : symboles;
    s.chiffre_debut = d < symboles.size() ? symboles[d] : 0;
    auto f = std::find_if(reste.begin(), reste.end(), est_fin);
    if (f != reste.end()) s.chiffre_fin = *f;
    s.chiffres.assign(reste.begin(), f);
    s.controle_ok = s.chiffre_debut && s.chiffre_fin;
    const double duree_fenetre = double(longueur) / freq_ech;
    s.debut_s = double(fenetre_debut) * duree_fenetre;
    s.duree_s = double(fenetre_dernier + 1 - fenetre_debut) * duree_fenetre;
    const double ton = n_ton ? somme_ton / n_ton : 0;
    // The median of the quiet windows: some of them hold the edge of a tone.
    double bruit = 0;
    if (!bruits.empty()) {
        std::nth_element(bruits.begin(), bruits.begin() + static_cast<std::ptrdiff_t>(bruits.size() / 2), bruits.end());
        bruit = bruits[bruits.size() / 2];
    }
    s.niveau_dbfs = 10 * std::log10(std::max(2 * ton, 1e-12));
    const double rapport = std::max(ton - bruit, 1e-12) / std::max(bruit, ton * 1e-10 + 1e-30);
    s.rsb_db = std::clamp(10 * std::log10(rapport), -20.0, 99.0);
    // A lone stray digit says nothing: keep bursts with a start digit and something after it, or digits ended
    // by an end digit.
    bool garder = (s.chiffre_debut && symboles.size() >= d + 2) || (s.chiffre_fin && !s.chiffres.empty());
    if (garder) sortie.push_back(std::move(s));

    symboles.clear();
    fenetre_debut = fenetre_fin = fenetre_dernier = -1;
    somme_ton = 0;
    n_ton = 0;
    bruits.clear();
}

void DetecteurDtmf::terminer(std::vector<Salve>& sortie) {
    if (fenetre_debut >= 0) clore(sortie);
    en_cours = 0;
    precedent = 0;
    suite = 0;
}

}  // namespace recepteur
