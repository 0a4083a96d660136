#include "signal_normes.h"

#include "alterations.h"
#include "dtmf.h"
#include "modulateur_fsk.h"
#include "tdd.h"
#include "textes_normes.h"

#include "faits/caractere_async.h"
#include "faits/descripteurs.h"
#include "faits/tdd.h"

#include <cmath>
#include <cstdio>

namespace normes {

namespace t = textes;

namespace {

std::string nombre(double v) {
    char texte[32];
    std::snprintf(texte, sizeof texte, "%g", v);
    return texte;
}

std::size_t duree(double ms, int frequence_ech) { return echantillons_ms(ms, frequence_ech); }

}  // namespace

void verifier_plage(double v, double min, double max, const char* option) {
    if (!std::isfinite(v) || v < min || v > max) refuser(option, t::hors_plage + nombre(min) + t::a + nombre(max));
}

std::size_t echantillons_ms(double ms, int frequence_ech) {
    return static_cast<std::size_t>(std::llround(ms * frequence_ech / 1000));
}

void verifier_signal(const ParametresSignal& p) {
    verifier_plage(p.frequence_ech, frequence_min, frequence_max, "--freq");
    verifier_plage(p.niveau_dbfs, -60, 0, "--niveau");
    if (p.bits_prise) verifier_plage(*p.bits_prise, 0, 10000, "--prise");
    if (p.bits_marque) verifier_plage(*p.bits_marque, 0, 10000, "--marque");
    verifier_plage(p.bits_arret, 1, 10, "--bits-arret");
    verifier_plage(p.silence_avant_ms, 0, 60000, "--silence-avant");
    verifier_plage(p.silence_apres_ms, 0, 60000, "--silence-apres");
    verifier_plage(p.nombre, 1, 100, "--nombre");
    verifier_plage(p.intervalle_ms, 0, 60000, "--intervalle");
    verifier_plage(p.duree_tonalite_ms, 10, 1000, "--duree-tonalite");
    verifier_plage(p.duree_pause_ms, 0, 1000, "--duree-pause");
    if (p.rsb_db) verifier_plage(*p.rsb_db, -20, 100, "--bruit");
    verifier_plage(p.ecart_freq_pct, -20, 20, "--ecart-freq");
    verifier_plage(p.ecart_debit_pct, -20, 20, "--ecart-debit");
    verifier_plage(p.continu, -1, 1, "--continu");
    verifier_plage(p.gain_db, -60, 40, "--gain");
}

faits::Preambule preambule_envoye(NormeEmission n, const ParametresSignal& p) {
    const faits::Preambule& defaut = faits::descripteur(n).preambule;
    return {p.bits_prise.value_or(defaut.prise), p.bits_marque.value_or(defaut.marque)};
}

TonsFsk tons_de(NormeEmission n) {
    const faits::Descripteur& d = faits::descripteur(n);
    switch (d.modulation) {
    case faits::Modulation::v23:
    case faits::Modulation::bell202:
        return {static_cast<double>(d.tons->marque), static_cast<double>(d.tons->espace),
                static_cast<double>(d.tons->debit)};
    case faits::Modulation::baudot: return {faits::tdd_f_un, faits::tdd_f_zero, faits::tdd_debits[0]};
    case faits::Modulation::dtmf: break;
    }
    return {0, 0, 0};
}

Contenu construire_contenu(const ChampsMessage& c) {
    Contenu r;
    switch (faits::descripteur(c.norme).modulation) {
    case faits::Modulation::dtmf: r.chiffres = construire_chiffres(c); break;
    case faits::Modulation::v23:
    case faits::Modulation::bell202:
    case faits::Modulation::baudot: r.trame = construire_trame(c); break;
    }
    return r;
}

namespace {

// An FSK character's bits with its stop bits.
std::size_t bits_par_caractere(const ParametresSignal& p) {
    return static_cast<std::size_t>(faits::bits_par_caractere - 1 + p.bits_arret);
}

std::size_t salve_dtmf(const Contenu& contenu, const ParametresSignal& p) {
    return duree((p.duree_tonalite_ms + p.duree_pause_ms) * static_cast<double>(contenu.chiffres.size()),
                 p.frequence_ech);
}

std::size_t salve_fsk(const ChampsMessage& c, const Contenu& contenu, const ParametresSignal& p) {
    const faits::Preambule pr = preambule_envoye(c.norme, p);
    return echantillons_pour(
        {static_cast<double>(p.frequence_ech), 0, 0, tons_de(c.norme).debit * (1 + p.ecart_debit_pct / 100), 1},
        static_cast<std::size_t>(pr.prise + pr.marque) + bits_par_caractere(p) * contenu.trame.size());
}

double ajouter_dtmf(const Contenu& contenu, const ParametresSignal& p, std::vector<float>& s) {
    const double amplitude = std::pow(10.0, p.niveau_dbfs / 20);
    GenerateurDtmf g{static_cast<double>(p.frequence_ech), p.duree_tonalite_ms, p.duree_pause_ms, amplitude,
                     1 + p.ecart_freq_pct / 100};
    for (int i = 0; i < p.nombre; ++i) {
        if (i > 0) s.resize(s.size() + duree(p.intervalle_ms, p.frequence_ech), 0.0f);
        generer_dtmf(g, contenu.chiffres, s);
    }
    return amplitude * amplitude;  // two tones
}

double ajouter_fsk(const ChampsMessage& c, const Contenu& contenu, const ParametresSignal& p, std::vector<float>& s) {
    const double amplitude = std::pow(10.0, p.niveau_dbfs / 20);
    const double facteur_freq = 1 + p.ecart_freq_pct / 100;
    const TonsFsk tons = tons_de(c.norme);
    ModulateurFsk m{static_cast<double>(p.frequence_ech), tons.un * facteur_freq, tons.zero * facteur_freq,
                    tons.debit * (1 + p.ecart_debit_pct / 100), amplitude};
    const faits::Preambule pr = preambule_envoye(c.norme, p);
    std::vector<std::uint8_t> bits;
    bits.reserve(static_cast<std::size_t>(pr.prise + pr.marque) + contenu.trame.size() * bits_par_caractere(p));
    for (int i = 0; i < pr.prise; ++i) bits.push_back(i & 1);
    bits.insert(bits.end(), static_cast<std::size_t>(pr.marque), 1);
    for (auto o : contenu.trame) ajouter_octet(bits, o, p.bits_arret);
    // Messages with no gap are one burst, phase-continuous from one to the next.
    const int nombre = duree(p.intervalle_ms, p.frequence_ech) == 0 ? 1 : p.nombre;
    if (nombre == 1) {
        const std::size_t un = bits.size();
        for (int i = 1; i < p.nombre; ++i) bits.insert(bits.end(), bits.begin(), bits.begin() + static_cast<long>(un));
    }
    for (int i = 0; i < nombre; ++i) {
        if (i > 0) s.resize(s.size() + duree(p.intervalle_ms, p.frequence_ech), 0.0f);
        moduler(m, bits, s);
    }
    return amplitude * amplitude / 2;
}

}  // namespace

std::size_t longueur_messages(const ChampsMessage& c, const ParametresSignal& p) {
    std::size_t salve = 0;
    switch (faits::descripteur(c.norme).modulation) {
    case faits::Modulation::baudot: return longueur_tdd(c, p);
    case faits::Modulation::dtmf: salve = salve_dtmf(construire_contenu(c), p); break;
    case faits::Modulation::v23:
    case faits::Modulation::bell202: salve = salve_fsk(c, construire_contenu(c), p); break;
    }
    const double total = p.nombre * static_cast<double>(salve) +
                         (p.nombre - 1) * static_cast<double>(duree(p.intervalle_ms, p.frequence_ech));
    if (total > duree_max_s * static_cast<double>(p.frequence_ech)) refuser("--nombre", t::signal_trop_long);
    return static_cast<std::size_t>(total);
}

double ajouter_messages(const ChampsMessage& c, const ParametresSignal& p, std::vector<float>& s) {
    switch (faits::descripteur(c.norme).modulation) {
    case faits::Modulation::baudot: return ajouter_tdd(c, p, s);
    case faits::Modulation::dtmf: return ajouter_dtmf(construire_contenu(c), p, s);
    case faits::Modulation::v23:
    case faits::Modulation::bell202: break;
    }
    return ajouter_fsk(c, construire_contenu(c), p, s);
}

std::vector<float> synthetiser(const ChampsMessage& c, const ParametresSignal& p) {
    verifier_signal(p);
    // The whole length, known before anything is made.
    const double total =
        static_cast<double>(duree(p.silence_avant_ms, p.frequence_ech) + duree(p.silence_apres_ms, p.frequence_ech)) +
        static_cast<double>(longueur_messages(c, p));
    if (total > duree_max_s * static_cast<double>(p.frequence_ech)) refuser("--nombre", t::signal_trop_long);

    std::vector<float> s;
    s.reserve(static_cast<std::size_t>(total) + 1);
    s.resize(duree(p.silence_avant_ms, p.frequence_ech), 0.0f);
    const double puissance = ajouter_messages(c, p, s);
    s.resize(s.size() + duree(p.silence_apres_ms, p.frequence_ech), 0.0f);

    Alterations a{p.rsb_db, p.graine, puissance, p.gain_db, p.continu};
    appliquer_alterations(a, s);
    return s;
}

}  // namespace normes
