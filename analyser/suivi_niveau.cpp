#include "suivi_niveau.h"

namespace ostrevy {

void preparer_suivi(EtatAnalyse& a) {
    a.nbech_1 = a.freqech / 2600 - 1;
    a.nbech_0 = a.freqech / 4200 + 4;
    a.nbech_bit = a.freqech / 1200;
    a.etat = 0;
    a.nombre_niveau = 0;
    a.nb_eta_m_ni = 0;
}

void compter_niveau(EtatAnalyse& a) {
    if (a.sans_pas()) return;
    do {
        a.pas();
    } while (a.ch == a.etat && !a.fin_donnees());
    if (a.ch != a.etat) a.etat ^= 255;
}

void chercher_marque(EtatAnalyse& a) {
    // The runs of compter_niveau, one step per turn and without a branch on
    // the level, so that noise costs no mispredicted jumps. Between runs etat
    // always equals the last level read, so "etat ^= 255 on a change" is
    // "etat = ch".
    Progression& barre = *a.progression;
    const std::uint8_t* niveaux = a.bufferout_trans.get();
    const std::int32_t fin = a.taille - 3;
    const std::int32_t seuil = a.nbech_1;
    std::int32_t i = a.i;
    std::int32_t etat = a.etat;
    std::int32_t nombre = a.nombre_niveau;
    std::int32_t longues = a.nb_eta_m_ni;
    std::uint8_t ch = a.ch;

    if (i >= a.taille - 1) {
        // The first run takes no step: the data end.
        longues = nombre > seuil ? longues + 1 : 0;
        nombre = 0;
    } else {
        for (;;) {
            barre.fixer_position(i);
            ++i;
            ch = niveaux[i];
            ++nombre;
            const bool fin_run = (ch != etat) | (i > fin);
            const std::int32_t apres = nombre > seuil ? longues + 1 : 0;
            longues = fin_run ? apres : longues;
            nombre = fin_run ? 0 : nombre;
            etat = ch;
            if (longues > 10 || i > fin) break;
        }
    }

    a.i = i;
    a.etat = etat;
    a.nombre_niveau = nombre;
    a.nb_eta_m_ni = longues;
    a.ch = ch;
}

void chercher_depart(EtatAnalyse& a) {
    do {
        a.nombre_niveau = 0;
        compter_niveau(a);
    } while (!(a.nombre_niveau < a.nbech_0));
    a.i -= a.nombre_niveau;
}

void chercher_depart_suivant(EtatAnalyse& a) {
    do {
        compter_niveau(a);
    } while (!(a.nombre_niveau > a.nbech_1) && !a.fin_donnees());
    do {
        a.nombre_niveau = 0;
        compter_niveau(a);
    } while (!(a.nombre_niveau < a.nbech_0));
}

}  // namespace ostrevy
