#include "recepteur/fsk/fsk_piste.h"

#include "recepteur/fsk/fsk_mesure.h"
#include "recepteur/trame/trame.h"

#include "faits/types_message.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace recepteur::inline fsk {

namespace {

// Mark run: correlation over eight bits, held for two bits.
constexpr double seuil_marque = 0.5;
// First characters looked for first (the message types whose framing is known, NTT's DLE).
constexpr auto& types_connus = faits::types_fsk;
// Longest run of mark bits between two characters.
constexpr int ecart_max_bits = 12;
// A character is carrier when its best sequence explains this share of the window's energy.
constexpr double rho_porteuse = 0.3;
// A slot much weaker than the last character (a level that falls, or the end of the signal) goes on only with a
// character or mark bits that explain this share of its energy.
constexpr double part_chute = 0.3, rho_chute = 0.6;
// A slot's first bit is taken as a mark bit when its mark-tone power is this many times its space-tone power.
constexpr double rapport_depart_marque = 4.0;
// Where marks between characters are likely, a slot's first bit counts as plainly mark at this ratio, in a burst
// whose mark run is at least this clean (SNR in dB).
constexpr double rapport_bit_marque = 2.0, rsb_depart_marque_db = 6.0;
// A burst is reported when its characters explain this share on average.
constexpr double rho_salve = 0.4;
// Largest repair cost (log-likelihood) and least signal-to-noise ratio in 0..4000 Hz for a repair.
constexpr float ecart_reparation = 10.0f;
constexpr double rsb_min_reparation_db = 2.0;
// A burst passes when it is this much likelier (log-likelihood) than any other reading that holds as well (two
// characters whose errors cancel in the one-byte sum); below, it is doubtful even though its check holds.
// Chosen on bench/receiver/faux_passants_fsk (wrong messages that pass, -1 to 6 dB). Only in a burst this noisy
// (SNR in dB): in a clean one the characters' alternatives are scaled by how well the model fits, not by noise,
// and a level that changes within the burst makes them look close.
constexpr double marge_sure = 20.0, rsb_doute_db = 12.0;
// The largest signal-to-noise ratio reported, as the characters' own estimate.
constexpr double rsb_max_db = 40.0;

void actualiser(Piste& p, const SommesFsk& s) { actualiser(p.m, s.fs, s.fs_int); }

// Mark-tone correlation over the eight bits before c, as a share of their energy; their energy.
double part_marque(const Piste& p, const SommesFsk& s, double T, double c, double& e) {
    cplx z = s.correlation(2 * p.m.k, c - 8 * T, c);
    e = s.energie(c - 8 * T, c);
    return e > 1e-14 ? 2 * std::norm(z) / (8 * T * e) : 0;
}

void accepter(Piste& p, double a, const Evaluation& e, const SommesFsk& s) {
    Caractere c;
    c.debut = a;
    c.module = e.module;
    c.energie = e.energie;
    c.n = e.n;
    c.rho = part_expliquee(e);
    c.recu.valeur = e.valeur;
    for (std::size_t q = 1; q < e.nb; ++q)
        c.recu.variantes.push_back({e.meilleurs[q].second, float(e.module - e.meilleurs[q].first)});
    if (!p.cars.empty()) {
        // Timing refined from the characters' spacing.
        double bits = std::round((a - p.cars.back().debut) / p.m.T);
        if (bits >= 10) {
            p.m.T += 0.3 * ((a - p.cars.back().debut) / bits - p.m.T);
            actualiser(p, s);
        }
    }
    p.puissance = e.energie / e.n;
    p.cars.push_back(std::move(c));
    p.prochain = a + 10 * p.m.T;
    p.ecarts_precedents = {p.ecarts_precedents[1], p.ecart};
    p.ecart = 0;
}

void commencer_trame(Piste& p, double a, const Evaluation& e, const SommesFsk& s) {
    p.etape = Etape::trame;
    p.cars.clear();
    p.T_trame = p.m.T;
    accepter(p, a, e, s);
}

// --- waiting for the mark run ---

// The mark run has held for two bits: where it began, and the channel seizure before it (two-bit windows at
// least half as strong as the mark, or as the seizure's level followed back, which a changing gain moves).
void entrer_marque(Piste& p, const SommesFsk& s, double T, double e) {
    p.etape = Etape::marque;
    p.debut_marque = std::max(0.0, p.premier - 0.6 * 8 * T);
    p.puissance = e / (8 * T);
    double b = p.debut_marque, suivi = p.puissance;
    while (s.present(b - 2 * T) && p.debut_marque - b < 400 * T) {
        const double w = s.energie(b - 2 * T, b) / (2 * T);
        if (w < 0.5 * p.puissance && w < 0.5 * suivi) break;
        suivi += 0.25 * (w - suivi);
        b -= 2 * T;
    }
    p.prise = p.debut_marque - b >= 60 * T;
    p.debut_salve = b;
    p.w_freq = p.premier - 4 * T;
    p.a_prec = false;
    p.acc_freq = 0;
    p.perdu = 0;
}

bool chercher_marque(Piste& p, const SommesFsk& s, double T) {
    const double c = p.curseur;
    if (!s.dispo(c)) return false;
    if (s.present(c - 8 * T)) {
        double e = 0;
        if (part_marque(p, s, T, c, e) > seuil_marque) {
            if (p.compte == 0) p.premier = c;
            if (++p.compte >= 4) entrer_marque(p, s, T, e);
        } else {
            p.compte = 0;
        }
    }
    p.curseur = c + T / 2;
    return true;
}

// --- following the mark run ---

// Phase step between successive four-bit mark correlations, up to c.
void suivre_frequence(Piste& p, const SommesFsk& s, double T, double c) {
    while (p.w_freq + 5 * T <= c) {
        cplx z = s.correlation(2 * p.m.k, p.w_freq, p.w_freq + 4 * T);
        if (p.a_prec) p.acc_freq += z * std::conj(p.z_prec);
        p.z_prec = z;
        p.a_prec = true;
        p.w_freq += 4 * T;
    }
}

// Tones from the mark run so far: successive windows, referenced to the signal's phase, turn by four nominal
// mark bits.
void estimer_tons(Piste& p, const SommesFsk& s, double T) {
    if (!(std::abs(p.acc_freq) > 0)) return;
    const double fs = s.fs;
    const Tons& t = tons[p.m.k];
    double d = std::arg(p.acc_freq * std::polar(1.0, -deux_pi * t.marque * 4 * T / fs)) * fs / (deux_pi * 4 * T);
    p.m.f_m = t.marque + d;
    p.m.f_s = t.espace * p.m.f_m / t.marque;
    actualiser(p, s);
}

// The finest timing of a first character near c, among these bytes (all 256 without them).
double caler_premier(const Piste& p, const SommesFsk& s, double T, double c, const std::uint8_t* seuls,
                     std::size_t nb_seuls) {
    double meilleur = -1;
    int im = 4;
    std::array<double, 9> modules{};
    for (int i = 0; i < 9; ++i) {
        double m = evaluer(s, p.m, c - T / 4 + i * T / 8, Hypothese::caractere, seuls, nb_seuls, 1).module;
        modules[std::size_t(i)] = m;
        if (m > meilleur) {
            meilleur = m;
            im = i;
        }
    }
    double a = c - T / 4 + im * T / 8;
    if (im > 0 && im < 8)
        a += sommet(modules[std::size_t(im - 1)], modules[std::size_t(im)], modules[std::size_t(im + 1)]) * T / 8;
    return a;
}

// A start bit near c: the first character timed finely on the known message types, or on every byte when it is
// none of them (a type the framing does not know is still reported, with its own bytes); the frame starts when
// it is carrier and better than mark bits.
void premier_caractere(Piste& p, const SommesFsk& s, double T, double c) {
    estimer_tons(p, s, T);
    double a = caler_premier(p, s, T, c, types_connus, sizeof types_connus);
    Creneau ici = lire_creneau(s, p.m, a);
    Evaluation e = evaluer(ici, Hypothese::caractere);
    if (!type_connu(e.valeur)) {
        a = caler_premier(p, s, T, c, nullptr, 0);
        ici = lire_creneau(s, p.m, a);
        e = evaluer(ici, Hypothese::caractere);
    }
    Evaluation em = evaluer(ici, Hypothese::marques);
    p.curseur = c + T / 2;
    if (e.module > em.module && part_expliquee(e) >= rho_porteuse) {
        std::shared_ptr<const Piste> avant = type_connu(e.valeur) ? nullptr : std::make_shared<const Piste>(p);
        commencer_trame(p, a, e, s);
        p.avant_trame = std::move(avant);
        p.rapport_marque = rapport_marque(s, p.m, p.premier - 8 * T, a - T);
    }
}

// Whether the mark has been missing for three checks in a row (looked at every two bits).
bool marque_perdue(Piste& p, const SommesFsk& s, double T, double c) {
    if (++p.pas_marque < 8) return false;
    p.pas_marque = 0;
    double e = 0;
    if (part_marque(p, s, T, c, e) < 0.15) return ++p.perdu > 2;
    p.perdu = 0;
    return false;
}

bool suivre_marque(Piste& p, const SommesFsk& s, double T) {
    const double c = p.curseur;
    suivre_frequence(p, s, T, c);
    if (!s.dispo(c + 11 * T + T)) return false;
    if (c - p.premier > 600 * T || marque_perdue(p, s, T, c)) {
        reinitialiser(p, p.m.k, c, s);
        return true;
    }
    // A start bit after a mark bit?
    const cplx Wm = p.m.Wm;
    cplx z1 = s.correlation(2 * p.m.k, c - T, c);
    cplx zm2 = s.correlation(2 * p.m.k, c, c + T) * Wm;
    cplx zs2 = s.correlation(2 * p.m.k + 1, c, c + T) * Wm;
    if (std::norm(z1 + zs2) > std::norm(z1 + zm2) && c - p.premier >= 8 * T) {
        premier_caractere(p, s, T, c);
        return true;
    }
    p.curseur = c + T / 4;
    return true;
}

// --- in a frame ---

enum class Avant { attendre, fin, lire, lire_faible };

// Before slot a: whether the sums reach far enough (at the end of the stream, the burst ends there), whether the
// length byte says the message is complete, whether the slot is much weaker than the last character.
Avant avant_emplacement(const Piste& p, const SommesFsk& s, double T, double a, bool fin_flux) {
    const Avant manque = fin_flux ? Avant::fin : Avant::attendre;
    if (!s.dispo(a + 10 * T + T / 8 + (p.m.entier ? 2 : 0))) return manque;
    const std::size_t nb = p.cars.size();
    // The second character may be looked for up to a bit late, with bits up to 10 % long.
    if (nb == 1 && !s.dispo(a + T + 11 * T * 1.1)) return manque;
    std::size_t attendu = 258;
    if (nb >= 2) attendu = longueur_attendue(p.cars[0].recu.valeur, p.cars[1].recu.valeur);
    if (nb >= attendu) return Avant::fin;
    if (s.energie(a, a + 10 * T) / (10 * T) >= part_chute * p.puissance) return Avant::lire;
    // A weak slot is judged with the next one too.
    if (!fin_flux && !s.dispo(a + 21 * T + 2)) return Avant::attendre;
    return Avant::lire_faible;
}

// The second character: the bit may be a few per cent off (some transmitters round it to whole samples, 7 at
// 8000 Hz is 5 % slow); looked for up to a bit away, each place being the bit length that puts it ten bits after
// the first character. Taken when both characters together fit clearly better with that bit length.
bool second_caractere(Piste& p, const SommesFsk& s, double a, double module_a_l_heure) {
    const double T_nominal = p.m.T;
    double meilleur = module_a_l_heure, a_l = 0, T_l = T_nominal;
    for (int i = -8; i <= 8; ++i) {
        if (i >= -1 && i <= 1) continue;
        const double b = a + i * T_nominal / 8;
        p.m.T = (b - p.cars[0].debut) / 10;
        actualiser(p, s);
        Evaluation e = evaluer(s, p.m, b, Hypothese::caractere, nullptr, 0, 1);
        if (e.module > meilleur) {
            meilleur = e.module;
            a_l = b;
            T_l = p.m.T;
        }
    }
    p.m.T = T_l;
    actualiser(p, s);
    const double premier_l = T_l == T_nominal
                                 ? p.cars[0].module
                                 : evaluer(s, p.m, p.cars[0].debut, Hypothese::caractere, nullptr, 0, 1).module;
    if (meilleur + premier_l > 1.02 * (module_a_l_heure + p.cars[0].module)) {
        accepter(p, a_l, evaluer(s, p.m, a_l, Hypothese::caractere), s);
        return true;
    }
    p.m.T = T_nominal;
    actualiser(p, s);
    return false;
}

// After a weak slot: whether the signal goes on at its new level, a clean character or mark bits from b.
bool suite_nette(const Piste& p, const SommesFsk& s, double b) {
    if (!s.dispo(b + p.m.T * 10 + 2)) return false;
    const Creneau la = lire_creneau(s, p.m, b);
    return part_expliquee(evaluer(la, Hypothese::caractere, nullptr, 0, 1)) >= rho_chute ||
           part_expliquee(evaluer(la, Hypothese::marques)) >= rho_chute;
}

// A weak slot goes on when what it holds explains most of its energy, or enough of it and the level has only
// fallen (the next slot is clean), or it completes the message.
bool faible_accepte(const Piste& p, const SommesFsk& s, const Evaluation& e, double suite, bool caractere) {
    const double r = part_expliquee(e);
    if (r >= rho_chute) return true;
    if (r < rho_porteuse) return false;
    if (caractere && p.cars.size() >= 2 &&
        p.cars.size() + 1 >= longueur_attendue(p.cars[0].recu.valeur, p.cars[1].recu.valeur))
        return true;
    return suite_nette(p, s, suite);
}

// Whether the slot's first bit is plainly mark: its mark-tone power this many times its space-tone power.
bool premier_bit_marque(const Piste& p, const SommesFsk& s, double a, double rapport) {
    const double zm = std::norm(s.correlation(2 * p.m.k, a, a + p.m.T));
    const double zs = std::norm(s.correlation(2 * p.m.k + 1, a, a + p.m.T));
    return zm > rapport * zs;
}

// Whether the slot's first bit is plainly mark in an NTT frame: a stop bit beyond the first (some NTT transmitters
// send several), which a character with a wrong start bit would otherwise explain better than mark bits. Taken
// as a mark bit outright only there: elsewhere the test only weighs (lire_emplacement).
bool depart_marque(const Piste& p, const SommesFsk& s, double a) {
    if (p.cars.empty() || p.cars[0].recu.valeur != faits::avec_parite(faits::ntt_dle)) return false;
    return premier_bit_marque(p, s, a, rapport_depart_marque);
}

// A character after mark bits, best early or late: its start may have drifted further from the bit grid over
// the marks (a transmitter's bits on whole samples, the bit length's error); followed up to half a bit, eighth
// by eighth, among the bytes that came best on time, and taken at the top.
double apres_marques(const Piste& p, const SommesFsk& s, double T, double a, const Evaluation* ec, int ib,
                     const std::uint8_t* proches) {
    const double sens = ib == 0 ? -1 : 1;
    double m0 = ec[1].module, m1 = ec[ib].module;
    int i = 1;
    for (; i < 4; ++i) {
        const double m2 = evaluer(s, p.m, a + sens * (i + 1) * T / 8, Hypothese::caractere, proches, ec[1].nb).module;
        if (m2 <= m1) return a + sens * (i + sommet(m0, m1, m2)) * T / 8;
        m0 = m1;
        m1 = m2;
    }
    return a + sens * i * T / 8;
}

// Slot a holds a character, a mark bit, or the burst is over. faible: the slot is much weaker than the last
// character (the level fell, or the signal ended).
void lire_emplacement(Piste& p, const SommesFsk& s, double T, double a, bool faible, std::vector<Candidat>& candidats) {
    // Every byte on time; a little early and late, only the bytes that came best on time.
    Evaluation ec[3];
    const Creneau ici = lire_creneau(s, p.m, a);
    ec[1] = evaluer(ici, Hypothese::caractere);
    std::array<std::uint8_t, nb_variantes + 1> proches;
    for (std::size_t q = 0; q < ec[1].nb; ++q) proches[q] = ec[1].meilleurs[q].second;
    ec[0] = evaluer(s, p.m, a - T / 8, Hypothese::caractere, proches.data(), ec[1].nb);
    ec[2] = evaluer(s, p.m, a + T / 8, Hypothese::caractere, proches.data(), ec[1].nb);
    int ib = 0;
    for (int i = 1; i < 3; ++i)
        if (ec[i].module > ec[ib].module) ib = i;
    Evaluation ee = evaluer(ici, Hypothese::marques);
    const bool marque = depart_marque(p, s, a);
    // A character that explains nearly all the energy needs no rival "mark bit, then a character". Several mark
    // bits first are weighed only where marks are likely (a plain mark bit first, marks just read, characters
    // that came after marks): so many rivals everywhere would cost sensitivity.
    Evaluation eg;
    if (part_expliquee(ec[ib]) < 0.88) {
        const bool plusieurs = p.ecart > 0 || std::max(p.ecarts_precedents[0], p.ecarts_precedents[1]) > 0 ||
                               premier_bit_marque(p, s, a, rapport_depart_marque);
        eg = plusieurs ? marques_puis_caractere(ici) : evaluer(ici, Hypothese::marque_puis_caractere, nullptr, 0, 1);
    }
    // A second character a bit late is stop bits more as well as longer bits: those must beat every reading on
    // time.
    if (!marque && p.cars.size() == 1 && p.ecart == 0 &&
        second_caractere(p, s, a, std::max({ec[ib].module, eg.module, ee.module})))
        return;
    // Characters mostly follow each other without a gap: a mark bit must win clearly. Unless marks are likely:
    // the last two characters came after more mark bits than this one has had so far, or the slot's first bit
    // is plainly mark within marks or in a clean burst (a character whose start bit is that mark bit, its other
    // bits the marks and the real start bit, comes close). Not in a noisy burst: that would cost sensitivity.
    const int attendu = p.cars.size() >= 3 ? std::min(p.ecarts_precedents[0], p.ecarts_precedents[1]) : 0;
    const bool propre = !std::isnan(p.rapport_marque) && rsb_fichier_db(s, p.rapport_marque) >= rsb_depart_marque_db;
    const bool marques_probables =
        p.ecart < attendu || ((p.ecart > 0 || propre) && premier_bit_marque(p, s, a, rapport_bit_marque));
    const double biais = marques_probables ? 1.2 : 0.97;
    if (!marque && ec[ib].module >= biais * eg.module && ec[ib].module >= 0.97 * ee.module) {
        double b = a + (ib - 1) * T / 8;
        if (ib == 1) b += sommet(ec[0].module, ec[1].module, ec[2].module) * T / 8;
        if (ib != 1 && p.ecart > 0) b = apres_marques(p, s, T, a, ec, ib, proches.data());
        if (p.m.entier) b = calage_entier(s, p.m, a, proches.data(), ec[1].nb);
        Evaluation e = b == a ? ec[1] : evaluer(s, p.m, b, Hypothese::caractere);
        const bool garde = faible ? faible_accepte(p, s, e, b + 10 * p.m.T, true) : part_expliquee(e) >= rho_porteuse;
        if (garde)
            accepter(p, b, e, s);
        else
            clore(p, s, candidats);
        return;
    }
    // A mark bit.
    if (++p.ecart > ecart_max_bits || (faible && !faible_accepte(p, s, ee, a + T, false))) {
        clore(p, s, candidats);
        return;
    }
    p.prochain = a + T;
}

bool suivre_trame(Piste& p, const SommesFsk& s, double T, bool fin_flux, std::vector<Candidat>& candidats) {
    const double a = p.prochain;
    const Avant avant = avant_emplacement(p, s, T, a, fin_flux);
    switch (avant) {
    case Avant::attendre: return false;
    case Avant::fin: clore(p, s, candidats); return true;
    case Avant::lire:
    case Avant::lire_faible: break;
    }
    lire_emplacement(p, s, T, a, avant == Avant::lire_faible, candidats);
    return true;
}

// --- end of a burst ---

// Frames the characters and keeps the burst as a candidate when they explain enough of its energy.
MessageCadre proposer(const Piste& p, const SommesFsk& s, std::vector<Candidat>& candidats, bool& garde) {
    garde = false;
    const MesureSalve m = mesurer_salve(p.cars, s.bande_bruit, s.bande_fichier);
    std::vector<CaractereRecu> recus;
    for (const auto& c : p.cars) {
        CaractereRecu r = c.recu;
        for (auto& v : r.variantes) v.ecart = float(v.ecart * m.echelle);
        recus.push_back(std::move(r));
    }
    MessageCadre t = cadrer(recus, m.rsb_4k_db >= rsb_min_reparation_db ? ecart_reparation : 0.0f);
    if (m.rho < rho_salve) return t;
    // A type the framing does not know is reported only as a whole message whose check byte adds up: a false
    // start bit in a mark run reads as such a type.
    if (!type_connu(t.octets[0]) && !cadre_complet(t.octets)) return t;
    Candidat cand;
    Salve& sv = cand.salve;
    sv.norme = tons[p.m.k].norme;
    double fin = p.cars.back().debut + 10 * p.m.T;
    sv.debut_s = (double(s.t0) + p.debut_salve) / s.fs;
    sv.duree_s = (fin - p.debut_salve) / s.fs;
    sv.niveau_dbfs = niveau_dbfs(s, p.debut_marque, fin, m.puissance);
    sv.rsb_db = std::isnan(p.rapport_marque) ? m.rsb_db : std::min(rsb_fichier_db(s, p.rapport_marque), rsb_max_db);
    sv.prise_de_ligne = p.prise;
    sv.octets = t.octets;
    sv.sens_longueur = t.sens;
    sv.controle_juste = t.controle_juste;
    sv.forme_inhabituelle = t.forme_inhabituelle;
    sv.marge = t.rivale;
    sv.pres_decision = t.controle_ok && sv.marge < marge_sure && sv.rsb_db < rsb_doute_db;
    sv.controle_ok = t.controle_ok && !sv.pres_decision && t.forme_inhabituelle.empty();
    sv.bits_corriges = t.bits_corriges;
    cand.qualite = (t.controle_ok ? 10 : 0) + m.rho;
    cand.fin = fin;
    candidats.push_back(std::move(cand));
    garde = true;
    return t;
}

// A check that fails at a low rate: again from the first character with bits on whole samples, which fractional
// boundaries fit up to half a sample off. Whether the track starts that frame again.
bool reprendre_en_entiers(Piste& p, const SommesFsk& s) {
    const double a0 = p.cars[0].debut;
    if (p.m.entier || !s.d_origine || s.fs > 16000 || !s.present(a0 - 2 * p.T_trame)) return false;
    Piste q = p;
    q.m.entier = true;
    q.m.T = q.T_trame;
    actualiser(q, s);
    double a = calage_entier(s, q.m, a0, types_connus, sizeof types_connus);
    Evaluation e = evaluer(s, q.m, a, Hypothese::caractere);
    if (!type_connu(e.valeur)) {
        if (type_connu(p.cars[0].recu.valeur)) return false;
        // A type the framing does not know: timed on every byte.
        a = calage_entier(s, q.m, a0, nullptr, 0);
        e = evaluer(s, q.m, a, Hypothese::caractere);
    }
    commencer_trame(q, a, e, s);
    p = std::move(q);
    return true;
}

}  // namespace

void reinitialiser(Piste& p, int k, double depuis, const SommesFsk& s) {
    p = Piste{};
    p.m = modele_nominal(k, s.fs, s.fs_int);
    p.curseur = std::max(depuis, 8 * p.m.T + 2);
}

void avancer(Piste& p, const SommesFsk& s, bool fin_flux, std::vector<Candidat>& candidats) {
    // The steps of one call go by the bit length the call found, whatever the characters taken make of it.
    double T = p.m.T;
    for (;;) {
        // A track taken back to its mark run goes by its own bit length again.
        if (p.reprise) {
            p.reprise = false;
            T = p.m.T;
        }
        bool suite = false;
        switch (p.etape) {
        case Etape::attente: suite = chercher_marque(p, s, T); break;
        case Etape::marque: suite = suivre_marque(p, s, T); break;
        case Etape::trame: suite = suivre_trame(p, s, T, fin_flux, candidats); break;
        }
        if (!suite) return;
    }
}

void clore(Piste& p, const SommesFsk& s, std::vector<Candidat>& candidats) {
    bool garde = false;
    if (p.cars.size() >= 2) {
        const MessageCadre t = proposer(p, s, candidats, garde);
        if (!t.controle_ok && !(p.avant_trame && !garde) && reprendre_en_entiers(p, s)) return;
    }
    if (p.avant_trame && !garde) {
        // Back to the mark run, half a bit after the start bit taken.
        const Piste avant = *p.avant_trame;
        p = avant;
        p.reprise = true;
        return;
    }
    double reprise = p.etape == Etape::trame ? p.prochain : p.curseur;
    reinitialiser(p, p.m.k, reprise, s);
}

double debut_occupe(const Piste& p) {
    if (p.etape == Etape::attente) return std::numeric_limits<double>::infinity();
    return p.etape == Etape::trame ? p.debut_salve : p.debut_marque;
}

}  // namespace recepteur::inline fsk
