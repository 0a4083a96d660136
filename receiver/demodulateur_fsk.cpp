#include "demodulateur_fsk.h"

#include "trame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace recepteur {

namespace {

using cplx = std::complex<double>;
constexpr double deux_pi = 6.283185307179586476925286766559;
constexpr double debit = 1200.0;

struct Tons {
    Norme norme;
    double marque, espace;
};
constexpr Tons tons[2] = {{Norme::v23, 1300, 2100}, {Norme::bell202, 1200, 2200}};

// Gate: share of the energy that either mark tone holds over two blocks of about four bits.
constexpr double seuil_porte = 0.45;
// Mark run: correlation over eight bits, held for two bits.
constexpr double seuil_marque = 0.5;
// Bits decided before a character that serve as its phase reference. None: independent transmitters do not
// keep the phase from one character to the next (spandsp's Bell 202 loses bits with ten), and a whole
// character alone decodes as well on a phase-continuous signal.
constexpr int contexte = 0;
// First characters looked for (the message types whose framing is known).
constexpr std::uint8_t types_connus[] = {0x04, 0x06, 0x80, 0x81, 0x82, 0x86, 0x89};
// Alternatives kept for each character.
constexpr std::size_t nb_variantes = 8;
// Longest run of mark bits between two characters.
constexpr int ecart_max_bits = 12;
// A character is carrier when its best sequence explains this share of the window's energy.
constexpr double rho_porteuse = 0.3;
// A burst is reported when its characters explain this share on average.
constexpr double rho_salve = 0.4;
// Largest repair cost (log-likelihood) and least signal-to-noise ratio in 0..4000 Hz for a repair.
constexpr float ecart_reparation = 10.0f;
constexpr double rsb_min_reparation_db = 2.0;

// e^{-j 2π f i / fs} over one period, extended so that a block of `marge` samples never wraps.
struct Table {
    std::vector<float> c, s;
    std::size_t periode = 1;
};

Table faire_table(double f, long fs, std::size_t marge) {
    Table t;
    long g = std::gcd(long(std::lround(f)), fs);
    t.periode = std::size_t(fs / (g > 0 ? g : 1));
    t.c.resize(t.periode + marge);
    t.s.resize(t.periode + marge);
    for (std::size_t i = 0; i < t.c.size(); ++i) {
        // Exact phase reduction in integers: f i mod fs.
        long long num = (std::llround(f) * (long long)(i % t.periode)) % fs;
        double ph = deux_pi * double(num) / double(fs);
        t.c[i] = float(std::cos(ph));
        t.s[i] = float(-std::sin(ph));
    }
    return t;
}

// Running sums of the DC-free signal mixed with each of the four tones, its square and itself.
struct Cumul {
    double v[10];
};

struct Caractere {
    CaractereRecu recu;
    double debut = 0;      // local position of the start bit
    double module = 0;     // |correlation| of the best sequence
    double energie = 0;    // DC-free energy of the window
    double n = 0;          // window length in samples
    double rho = 0;
};

// Offset of a parabola's top from the middle of three equally spaced values, in steps (within half a step).
double sommet(double m0, double m1, double m2) {
    double den = m0 - 2 * m1 + m2;
    return den < 0 ? std::clamp(0.5 * (m0 - m2) / den, -0.5, 0.5) : 0.0;
}

enum class Etape { attente, marque, trame };
enum class Hypothese { caractere, marque_puis_caractere, marques };

struct Evaluation {
    double module = 0;
    std::uint8_t valeur = 0;
    std::array<std::pair<double, std::uint8_t>, nb_variantes + 1> meilleurs{};
    std::size_t nb = 0;
    std::size_t voulus = nb_variantes + 1;  // how many of the best are wanted: 1 when only the best matters
    double energie = 0;
    double n = 0;
};

struct Piste {
    int k = 0;  // index in tons
    Etape etape = Etape::attente;
    double curseur = 0;
    int compte = 0;
    double premier = 0;        // first mark-run position where the correlation held
    double debut_marque = 0, debut_salve = 0;
    bool prise = false;
    double puissance_marque = 0;
    // Mark frequency: next four-bit window, the last window's correlation, the sum of successive products.
    double w_freq = 0;
    cplx z_prec{0, 0}, acc_freq{0, 0};
    bool a_prec = false;
    int perdu = 0;             // checks in a row without the mark
    double f_m = 0, f_s = 0;   // tones as measured
    double T = 0;              // samples per bit
    // For T and the tones as they stand: one bit's phase turn of each tone (taken out), the phase of an offset
    // tone's correlation over one bit (taken out), one bit's step of each table tone's phasor.
    cplx Wm, Ws, cm, cs, pas_m, pas_s;
    // Bits on whole samples (a transmitter that switches tone only at a sample, as DDS ones do): each bit lasts
    // a whole number of samples around T, its boundary rounded. The same turns for bits of n0 .. n0 + 3 samples.
    bool entier = false;
    int n0 = 0;
    std::array<cplx, 4> Wm_n, Ws_n, cm_n, cs_n;
    int pas_marque = 0;        // steps since the last check of the mark
    std::vector<Caractere> cars;
    double T_trame = 0;        // T at the first character
    std::vector<int> ctx;      // decided bits before the next slot, oldest first
    double prochain = 0;       // next slot
    int ecart = 0;             // mark bits since the last character
};

struct Candidat {
    Salve salve;
    double qualite = 0;
    double fin = 0;  // local end
};

// |z| without hypot's care for overflow.
inline double module(cplx z) { return std::sqrt(std::norm(z)); }

// Bits on whole samples: the same search as for fractional bits, with each bit's own turn. acc and E: the
// correlation and phase after the start bit; z*, w*: the eight data bits and the stop bit.
Evaluation choisir(cplx acc, cplx E, const cplx* zm, const cplx* zs, const cplx* wm, const cplx* ws, bool stop,
                   const std::uint8_t* seuls, std::size_t nb_seuls, Evaluation ev) {
    auto fin = [&](cplx z, cplx e) { return stop ? z + zm[8] * e : z; };
    if (seuls) {
        ev.nb = 0;
        for (std::size_t q = 0; q < nb_seuls; ++q) {
            const std::uint8_t v = seuls[q];
            cplx z = acc, e = E;
            for (int d = 0; d < 8; ++d) {
                const bool un = (v >> d) & 1u;
                z += (un ? zm : zs)[d] * e;
                e *= (un ? wm : ws)[d];
            }
            const double md = std::abs(fin(z, e));
            if (md > ev.module) {
                ev.module = md;
                ev.valeur = v;
            }
        }
        ev.meilleurs[0] = {ev.module, ev.valeur};
        ev.nb = 1;
        return ev;
    }
    // Depth first with a bound: a branch whose partial sum plus the largest of the remaining terms cannot reach
    // the last of the best few is left; the more likely bit first. The result is the same as over all 256.
    std::array<double, 10> reste{};  // bound on the modulus the bits from d on can add
    reste[9] = 0;
    reste[8] = stop ? module(zm[8]) : 0;
    for (int d = 7; d >= 0; --d) reste[std::size_t(d)] = reste[std::size_t(d + 1)] + std::max(module(zm[d]), module(zs[d]));
    ev.nb = 0;
    auto garder = [&](double sc, std::uint8_t v) {
        auto& l = ev.meilleurs;
        const std::size_t taille = ev.voulus;
        if (ev.nb == taille && sc <= l[ev.nb - 1].first) return;
        std::size_t pos = std::min(ev.nb, taille - 1);
        while (pos > 0 && l[pos - 1].first < sc) {
            if (pos < taille) l[pos] = l[pos - 1];
            --pos;
        }
        l[pos] = {sc, v};
        ev.nb = std::min(ev.nb + 1, taille);
    };
    auto seuil = [&] { return ev.nb == ev.voulus ? ev.meilleurs[ev.nb - 1].first : -1.0; };
    auto descendre = [&](auto&& self, int d, cplx z, cplx e, unsigned v) -> void {
        if (d == 8) {
            garder(std::norm(fin(z, e)), std::uint8_t(v));
            return;
        }
        const cplx z1 = z + zm[d] * e, z0 = z + zs[d] * e;
        const double r = reste[std::size_t(d + 1)];
        const double b1 = module(z1) + r, b0 = module(z0) + r;
        const bool un_d_abord = b1 >= b0;
        for (int q = 0; q < 2; ++q) {
            const bool un = un_d_abord == (q == 0);
            const double bo = un ? b1 : b0;
            if (bo * bo <= seuil()) continue;
            self(self, d + 1, un ? z1 : z0, e * (un ? wm : ws)[d], v | (unsigned(un) << d));
        }
    };
    descendre(descendre, 0, acc, E, 0);
    for (std::size_t q = 0; q < ev.nb; ++q) ev.meilleurs[q].first = std::sqrt(ev.meilleurs[q].first);
    ev.module = ev.meilleurs[0].first;
    ev.valeur = ev.meilleurs[0].second;
    return ev;
}

}  // namespace

struct EtatFsk {
    double fs_entree = 0;
    int canal = 0;
    bool valide = false;
    int decim = 1;
    double fs = 0;     // working rate
    long fs_int = 0;
    float acc_dec = 0;
    int n_dec = 0;

    // Raw ring and absolute count at the working rate.
    std::vector<float> brut;
    std::size_t masque = 0;
    std::int64_t n = 0;

    // Gate.
    std::size_t bloc = 8;
    static constexpr int k_blocs = 2;
    Table porte[2];
    std::size_t ph_porte[2] = {0, 0};
    std::size_t nb_tampon = 0;  // samples of the block being filled, in the raw ring
    std::array<double, 6> bloc_prec{};  // last block: re/im of both marks, sum x², sum x
    std::int64_t nb_blocs = 0;
    std::int64_t dernier_ouvert = -1;  // absolute sample of the last open gate

    // Active replay.
    bool actif = false;
    std::int64_t t0 = 0;        // absolute index of local 0
    std::int64_t nb_cumul = 0;  // local entries: cumul[j] sums samples t0 .. t0+j-1
    std::int64_t fin_precedente = 0;
    std::vector<Cumul> cumul;
    Table actives[4];
    std::array<std::array<cplx, 65>, 4> fractions;
    std::size_t ph[4] = {0, 0, 0, 0};
    // The four tables interleaved over their common period (eight values a sample), when it is short.
    std::vector<float> entrelacee;
    std::size_t periode_commune = 0, ph_commune = 0;
    double dc = 0, alpha_dc = 0;
    bool fin_flux = false;

    Piste pistes[2];
    std::vector<Candidat> candidats;

    // --- accessors over the running sums (local positions) ---
    bool dispo(double fin) const { return fin + 2 <= double(nb_cumul); }
    bool present(double debut) const { return debut >= double(nb_cumul) - double(masque) + 2 && debut >= 0; }

    double composante(int c, double a) const {
        auto i = std::int64_t(std::floor(a));
        double f = a - double(i);
        const Cumul& e0 = cumul[std::size_t(i) & masque];
        const Cumul& e1 = cumul[std::size_t(i + 1) & masque];
        return e0.v[c] + f * (e1.v[c] - e0.v[c]);
    }
    // Correlation with tone t over [a, b), referenced to the tone's phase at a.
    cplx correlation(int t, double a, double b) const {
        cplx za(composante(2 * t, a), composante(2 * t + 1, a));
        cplx zb(composante(2 * t, b), composante(2 * t + 1, b));
        return (zb - za) * phaseur(t, a);
    }
    // e^{j 2π f_t a / fs}: the whole samples from the tone's table, the fraction from a table in 64ths.
    cplx phaseur(int t, double a) const {
        auto i = std::int64_t(std::floor(a));
        const Table& tb = actives[t];
        auto k = std::size_t(i % std::int64_t(tb.periode));
        cplx e(tb.c[k], -tb.s[k]);
        return e * fractions[t][std::size_t(std::lround((a - double(i)) * 64))];
    }
    double frequence_table(int t) const { return t % 2 == 0 ? tons[t / 2].marque : tons[t / 2].espace; }
    double energie(double a, double b) const {
        double s2 = composante(8, b) - composante(8, a);
        double s1 = composante(9, b) - composante(9, a);
        return std::max(0.0, s2 - s1 * s1 / std::max(b - a, 1.0));
    }

    void reinitialiser_piste(Piste& p, double depuis) {
        int k = p.k;
        p = Piste{};
        p.k = k;
        p.T = fs / debit;
        p.curseur = std::max(depuis, 8 * p.T + 2);
        p.f_m = tons[k].marque;
        p.f_s = tons[k].espace;
        actualiser(p);
    }

    void actualiser(Piste& p) const {
        const double T = p.T;
        p.Wm = std::polar(1.0, -deux_pi * p.f_m * T / fs);
        p.Ws = std::polar(1.0, -deux_pi * p.f_s * T / fs);
        p.cm = std::polar(1.0, -deux_pi * 0.5 * (p.f_m - tons[p.k].marque) * T / fs);
        p.cs = std::polar(1.0, -deux_pi * 0.5 * (p.f_s - tons[p.k].espace) * T / fs);
        p.pas_m = std::polar(1.0, deux_pi * tons[p.k].marque * T / double(fs_int));
        p.pas_s = std::polar(1.0, deux_pi * tons[p.k].espace * T / double(fs_int));
        p.n0 = int(std::floor(T)) - 1;
        for (int q = 0; q < 4; ++q) {
            const double nq = p.n0 + q;
            p.Wm_n[std::size_t(q)] = std::polar(1.0, -deux_pi * p.f_m * nq / fs);
            p.Ws_n[std::size_t(q)] = std::polar(1.0, -deux_pi * p.f_s * nq / fs);
            p.cm_n[std::size_t(q)] = std::polar(1.0, -deux_pi * 0.5 * (p.f_m - tons[p.k].marque) * nq / fs);
            p.cs_n[std::size_t(q)] = std::polar(1.0, -deux_pi * 0.5 * (p.f_s - tons[p.k].espace) * nq / fs);
        }
    }
    void activer();
    void integrer(std::int64_t jusqua);
    void traiter_bloc();
    void avancer(Piste& p, std::vector<Salve>& sortie);
    // seuls: only these data bytes (a cheap score for timing), else all 256.
    // voulus: how many of the best bytes are wanted (1 when only the best module matters).
    Evaluation evaluer(const Piste& p, double a, Hypothese h, const std::uint8_t* seuls = nullptr,
                       std::size_t nb_seuls = 0, std::size_t voulus = nb_variantes + 1) const;
    // Bits on whole samples: the start near a, in quarter samples, that fits best among these bytes.
    double calage_entier(const Piste& p, double a, const std::uint8_t* seuls, std::size_t nb_seuls) const;
    void commencer_trame(Piste& p, double a, const Evaluation& e);
    void accepter(Piste& p, double a, const Evaluation& e);
    void clore(Piste& p);
    void vider(std::vector<Salve>& sortie, bool tout);
    void ajouter_bloc(std::vector<Salve>& sortie);
};

// Running sums up to absolute sample `jusqua` (excluded), from the raw ring.
[[gnu::target_clones("avx2", "default")]] void EtatFsk::integrer(std::int64_t jusqua) {
    Cumul c = cumul[std::size_t(nb_cumul - 1) & masque];
    if (periode_commune > 0) {
        // Same sums, the eight products of a sample side by side.
        std::size_t k = ph_commune;
        for (std::int64_t i = t0 + nb_cumul - 1; i < jusqua; ++i) {
            float x = brut[std::size_t(i) & masque];
            dc += alpha_dc * (double(x) - dc);
            double y = double(x) - dc;
            const float* t = entrelacee.data() + 8 * k;
            for (int q = 0; q < 8; ++q) c.v[q] += y * double(t[q]);
            if (++k == periode_commune) k = 0;
            c.v[8] += y * y;
            c.v[9] += y;
            cumul[std::size_t(nb_cumul) & masque] = c;
            ++nb_cumul;
        }
        ph_commune = k;
        return;
    }
    for (std::int64_t i = t0 + nb_cumul - 1; i < jusqua; ++i) {
        float x = brut[std::size_t(i) & masque];
        dc += alpha_dc * (double(x) - dc);
        double y = double(x) - dc;
        for (int t = 0; t < 4; ++t) {
            c.v[2 * t] += y * double(actives[t].c[ph[t]]);
            c.v[2 * t + 1] += y * double(actives[t].s[ph[t]]);
            if (++ph[t] == actives[t].periode) ph[t] = 0;
        }
        c.v[8] += y * y;
        c.v[9] += y;
        cumul[std::size_t(nb_cumul) & masque] = c;
        ++nb_cumul;
    }
}

// Clang takes a multiversioned function only when no call precedes its definition.
void EtatFsk::activer() {
    actif = true;
    // Far enough back for a channel seizure before the mark run that opened the gate.
    auto histoire = std::min(std::int64_t(masque + 1) - std::int64_t(bloc) - 16, std::int64_t(420 * fs / debit));
    t0 = std::max<std::int64_t>({0, n - histoire, fin_precedente});
    nb_cumul = 0;
    cumul[0] = Cumul{};
    nb_cumul = 1;
    for (auto& q : ph) q = 0;  // local 0 is phase 0 of every tone
    ph_commune = 0;
    // DC from the first samples of the replay.
    double s = 0;
    std::int64_t m = std::min<std::int64_t>(n - t0, 256);
    for (std::int64_t i = 0; i < m; ++i) s += brut[std::size_t(t0 + i) & masque];
    dc = m > 0 ? s / double(m) : 0;
    // The mark run is in the last blocks: the tracks look for it from a little before them.
    for (auto& p : pistes) reinitialiser_piste(p, double(n - t0) - double(k_blocs * bloc) - 8 * fs / debit);
    integrer(n);
}

Evaluation EtatFsk::evaluer(const Piste& p, double a, Hypothese h, const std::uint8_t* seuls, std::size_t nb_seuls,
                            std::size_t voulus) const {
    Evaluation ev;
    ev.voulus = std::clamp<std::size_t>(voulus, 1, nb_variantes + 1);
    const int P = int(p.ctx.size());
    const double T = p.T;
    const double w0 = a - P * T;
    const int nbits = P + 10;
    const int tm = 2 * p.k, ts = 2 * p.k + 1;
    const cplx Wm = p.Wm, Ws = p.Ws, cm = p.cm, cs = p.cs;
    // Running sums at every bit boundary; each bit's correlation turned to its own start, and each bit's turn
    // of either tone. Fractional boundaries: the phasor steps by one bit from the first boundary's.
    std::array<cplx, contexte + 10> zm, zs, wm, ws;
    if (p.entier) {
        std::int64_t B[contexte + 11];
        for (int j = 0; j <= nbits; ++j) B[j] = std::llround(w0 + j * T);
        for (int j = 0; j < nbits; ++j) {
            const auto i0 = std::size_t(B[j]) & masque, i1 = std::size_t(B[j + 1]) & masque;
            const Cumul& e0 = cumul[i0];
            const Cumul& e1 = cumul[i1];
            int q = int(B[j + 1] - B[j]) - p.n0;
            cplx cmq, csq;
            if (q >= 0 && q < 4) {
                wm[std::size_t(j)] = p.Wm_n[std::size_t(q)];
                ws[std::size_t(j)] = p.Ws_n[std::size_t(q)];
                cmq = p.cm_n[std::size_t(q)];
                csq = p.cs_n[std::size_t(q)];
            } else {
                const double nj = double(B[j + 1] - B[j]);
                wm[std::size_t(j)] = std::polar(1.0, -deux_pi * p.f_m * nj / fs);
                ws[std::size_t(j)] = std::polar(1.0, -deux_pi * p.f_s * nj / fs);
                cmq = std::polar(1.0, -deux_pi * 0.5 * (p.f_m - tons[p.k].marque) * nj / fs);
                csq = std::polar(1.0, -deux_pi * 0.5 * (p.f_s - tons[p.k].espace) * nj / fs);
            }
            const double b = double(B[j]);
            zm[std::size_t(j)] = cplx(e1.v[2 * tm] - e0.v[2 * tm], e1.v[2 * tm + 1] - e0.v[2 * tm + 1]) * phaseur(tm, b) * cmq;
            zs[std::size_t(j)] = cplx(e1.v[2 * ts] - e0.v[2 * ts], e1.v[2 * ts + 1] - e0.v[2 * ts + 1]) * phaseur(ts, b) * csq;
        }
    } else {
        cplx cum_m[contexte + 11], cum_s[contexte + 11];
        for (int j = 0; j <= nbits; ++j) {
            double b = w0 + j * T;
            cum_m[j] = cplx(composante(2 * tm, b), composante(2 * tm + 1, b));
            cum_s[j] = cplx(composante(2 * ts, b), composante(2 * ts + 1, b));
        }
        cplx rm = phaseur(tm, w0) * cm, rs = phaseur(ts, w0) * cs;
        const cplx pas_m = p.pas_m, pas_s = p.pas_s;
        for (int j = 0; j < nbits; ++j) {
            zm[std::size_t(j)] = (cum_m[j + 1] - cum_m[j]) * rm;
            zs[std::size_t(j)] = (cum_s[j + 1] - cum_s[j]) * rs;
            wm[std::size_t(j)] = Wm;
            ws[std::size_t(j)] = Ws;
            rm *= pas_m;
            rs *= pas_s;
        }
    }
    ev.n = nbits * T;
    ev.energie = energie(w0, w0 + nbits * T);

    cplx acc(0, 0);
    cplx E(1, 0);  // the hypothesis' phase so far, taken out
    for (int j = 0; j < P; ++j) {
        bool un = p.ctx[std::size_t(j)] != 0;
        acc += (un ? zm[std::size_t(j)] : zs[std::size_t(j)]) * E;
        E *= un ? wm[std::size_t(j)] : ws[std::size_t(j)];
    }
    int j0 = P;  // first free bit
    if (h == Hypothese::marques) {
        for (int j = P; j < nbits; ++j) {
            acc += zm[std::size_t(j)] * E;
            E *= wm[std::size_t(j)];
        }
        ev.module = std::abs(acc);
        ev.valeur = 0xFF;
        ev.meilleurs[0] = {ev.module, 0xFF};
        ev.nb = 1;
        return ev;
    }
    if (h == Hypothese::marque_puis_caractere) {
        acc += zm[std::size_t(j0)] * E;
        E *= wm[std::size_t(j0)];
        ++j0;
    }
    acc += zs[std::size_t(j0)] * E;  // start bit
    E *= ws[std::size_t(j0)];
    ++j0;
    const bool stop = h == Hypothese::caractere;
    return choisir(acc, E, zm.data() + j0, zs.data() + j0, wm.data() + j0, ws.data() + j0, stop, seuls, nb_seuls, ev);
}

double EtatFsk::calage_entier(const Piste& p, double a, const std::uint8_t* seuls, std::size_t nb_seuls) const {
    double meilleur = -1, am = a;
    for (int i = -4; i <= 4; ++i) {
        const double m = evaluer(p, a + i / 4.0, Hypothese::caractere, seuls, nb_seuls).module;
        if (m > meilleur) {
            meilleur = m;
            am = a + i / 4.0;
        }
    }
    return am;
}

void EtatFsk::commencer_trame(Piste& p, double a, const Evaluation& e) {
    p.etape = Etape::trame;
    p.cars.clear();
    p.T_trame = p.T;
    accepter(p, a, e);
}

void EtatFsk::accepter(Piste& p, double a, const Evaluation& e) {
    Caractere c;
    c.debut = a;
    c.module = e.module;
    c.energie = e.energie;
    c.n = e.n;
    c.rho = e.energie > 0 ? 2 * e.module * e.module / (e.n * e.energie) : 0;
    c.recu.valeur = e.valeur;
    for (std::size_t q = 1; q < e.nb; ++q) c.recu.variantes.push_back({e.meilleurs[q].second, float(e.module - e.meilleurs[q].first)});
    if (!p.cars.empty()) {
        double bits = std::round((a - p.cars.back().debut) / p.T);
        if (bits >= 10) {
            p.T += 0.3 * ((a - p.cars.back().debut) / bits - p.T);
            actualiser(p);
        }
    }
    p.cars.push_back(std::move(c));
    std::uint8_t v = e.valeur;
    std::vector<int> bits = {0};
    for (int d = 0; d < 8; ++d) bits.push_back((v >> d) & 1);
    bits.push_back(1);
    for (int b : bits) p.ctx.push_back(b);
    while (int(p.ctx.size()) > contexte) p.ctx.erase(p.ctx.begin());
    p.prochain = a + 10 * p.T;
    p.ecart = 0;
}

// Ends the burst of a track: frames it and keeps it as a candidate.
void EtatFsk::clore(Piste& p) {
    if (p.cars.size() >= 2) {
        // Amplitude and power over the characters; the ratio as the median of the characters' own, which a few
        // characters read off time do not pull down.
        double somme_a = 0, somme_p = 0, somme_rho = 0;
        std::vector<double> rapports;
        for (const auto& c : p.cars) {
            const double a = 2 * c.module / c.n, pw = c.energie / c.n;
            somme_a += a;
            somme_p += pw;
            somme_rho += c.rho;
            rapports.push_back(a * a / 2 / std::max(pw - a * a / 2, 1e-4 * a * a / 2));
        }
        const double nb = double(p.cars.size());
        double A = somme_a / nb, P = somme_p / nb, rho = somme_rho / nb;
        double s = A * A / 2;
        double bruit = std::max(P - s, 1e-4 * s);
        std::nth_element(rapports.begin(), rapports.begin() + std::ptrdiff_t(rapports.size() / 2), rapports.end());
        const double mediane = rapports[rapports.size() / 2];
        double rsb = mediane > 0 ? 10 * std::log10(mediane) : -100;
        double rsb_4k = rsb + 10 * std::log10(fs / 2 / 4000.0);
        // Log-likelihood of a noncoherent sequence decision: 2 A |z| / sigma².
        double echelle = bruit > 0 ? 2 * A / bruit : 0;
        std::vector<CaractereRecu> recus;
        for (auto& c : p.cars) {
            CaractereRecu r = c.recu;
            for (auto& v : r.variantes) v.ecart = float(v.ecart * echelle);
            recus.push_back(std::move(r));
        }
        Trame t = cadrer(recus, rsb_4k >= rsb_min_reparation_db ? ecart_reparation : 0.0f);

        if (rho >= rho_salve) {
            Candidat cand;
            Salve& sv = cand.salve;
            sv.norme = tons[p.k].norme;
            sv.canal = canal;
            double fin = p.cars.back().debut + 10 * p.T;
            sv.debut_s = (double(t0) + p.debut_salve) / fs;
            sv.duree_s = (fin - p.debut_salve) / fs;
            double e = present(p.debut_marque) ? energie(p.debut_marque, fin) / std::max(fin - p.debut_marque, 1.0) : P;
            sv.niveau_dbfs = e > 0 ? 10 * std::log10(2 * e) : -200;
            sv.rsb_db = rsb;
            sv.prise_de_ligne = p.prise;
            sv.octets = t.octets;
            sv.sens_longueur = t.sens;
            sv.controle_ok = t.controle_ok;
            sv.bits_corriges = t.bits_corriges;
            cand.qualite = (t.controle_ok ? 10 : 0) + rho;
            cand.fin = fin;
            candidats.push_back(std::move(cand));
        }
        // A check that fails at a low rate: again from the first character with bits on whole samples, which
        // fractional boundaries fit up to half a sample off.
        const double a0 = p.cars[0].debut;
        if (!t.controle_ok && !p.entier && fs <= 16000 && present(a0 - 2 * p.T_trame)) {
            Piste q = p;
            q.entier = true;
            q.T = q.T_trame;
            actualiser(q);
            q.ctx.assign(contexte, 1);
            const double a = calage_entier(q, a0, types_connus, sizeof types_connus);
            Evaluation e = evaluer(q, a, Hypothese::caractere);
            if (type_connu(e.valeur)) {
                commencer_trame(q, a, e);
                p = std::move(q);
                return;
            }
        }
    }
    double reprise = p.etape == Etape::trame ? p.prochain : p.curseur;
    reinitialiser_piste(p, reprise);
}

// Moves a track as far as the running sums allow.
void EtatFsk::avancer(Piste& p, std::vector<Salve>&) {
    const double T = p.T;
    for (;;) {
        if (p.etape == Etape::attente) {
            double c = p.curseur;
            if (!dispo(c)) return;
            if (!present(c - 8 * T)) {
                p.curseur = c + T / 2;
                continue;
            }
            cplx z = correlation(2 * p.k, c - 8 * T, c);
            double e = energie(c - 8 * T, c);
            double r = e > 1e-14 ? 2 * std::norm(z) / (8 * T * e) : 0;
            if (r > seuil_marque) {
                if (p.compte == 0) p.premier = c;
                if (++p.compte >= 4) {
                    p.etape = Etape::marque;
                    p.debut_marque = std::max(0.0, p.premier - 0.6 * 8 * T);
                    p.puissance_marque = e / (8 * T);
                    // Back over the seizure: two-bit windows as strong as the mark.
                    double b = p.debut_marque;
                    while (present(b - 2 * T) && p.debut_marque - b < 400 * T &&
                           energie(b - 2 * T, b) / (2 * T) >= 0.5 * p.puissance_marque)
                        b -= 2 * T;
                    p.prise = p.debut_marque - b >= 60 * T;
                    p.debut_salve = b;
                    p.w_freq = p.premier - 4 * T;
                    p.a_prec = false;
                    p.acc_freq = 0;
                    p.perdu = 0;
                    p.curseur = p.premier + 4 * T;
                }
            } else {
                p.compte = 0;
            }
            p.curseur = c + T / 2;
            continue;
        }
        if (p.etape == Etape::marque) {
            double c = p.curseur;
            // Frequency from the mark run: phase step between successive four-bit correlations.
            while (p.w_freq + 5 * T <= c) {
                cplx z = correlation(2 * p.k, p.w_freq, p.w_freq + 4 * T);
                if (p.a_prec) p.acc_freq += z * std::conj(p.z_prec);
                p.z_prec = z;
                p.a_prec = true;
                p.w_freq += 4 * T;
            }
            if (!dispo(c + 11 * T + T)) return;
            if (c - p.premier > 600 * T) {
                reinitialiser_piste(p, c);
                continue;
            }
            // Mark still there? Looked at every two bits.
            if (++p.pas_marque >= 8) {
                p.pas_marque = 0;
                cplx zr = correlation(2 * p.k, c - 8 * T, c);
                double er = energie(c - 8 * T, c);
                double r = er > 1e-14 ? 2 * std::norm(zr) / (8 * T * er) : 0;
                if (r < 0.15) {
                    if (++p.perdu > 2) {
                        reinitialiser_piste(p, c);
                        continue;
                    }
                } else {
                    p.perdu = 0;
                }
            }
            // A start bit after a mark bit?
            const cplx Wm = p.Wm;
            cplx z1 = correlation(2 * p.k, c - T, c);
            cplx zm2 = correlation(2 * p.k, c, c + T) * Wm;
            cplx zs2 = correlation(2 * p.k + 1, c, c + T) * Wm;
            if (std::norm(z1 + zs2) > std::norm(z1 + zm2) && c - p.premier >= 8 * T) {
                // Tones from the mark run so far: successive windows, referenced to the signal's phase, turn by
                // four nominal mark bits.
                if (std::abs(p.acc_freq) > 0) {
                    double d = std::arg(p.acc_freq * std::polar(1.0, -deux_pi * tons[p.k].marque * 4 * T / fs)) * fs /
                               (deux_pi * 4 * T);
                    p.f_m = tons[p.k].marque + d;
                    p.f_s = tons[p.k].espace * p.f_m / tons[p.k].marque;
                    actualiser(p);
                }
                // Finest timing of the first character around here, on the known message types.
                p.ctx.assign(contexte, 1);
                double meilleur = -1;
                int im = 4;
                std::array<double, 9> modules{};
                for (int i = 0; i < 9; ++i) {
                    double m = evaluer(p, c - T / 4 + i * T / 8, Hypothese::caractere, types_connus, sizeof types_connus).module;
                    modules[std::size_t(i)] = m;
                    if (m > meilleur) {
                        meilleur = m;
                        im = i;
                    }
                }
                double a = c - T / 4 + im * T / 8;
                if (im > 0 && im < 8) a += sommet(modules[std::size_t(im - 1)], modules[std::size_t(im)], modules[std::size_t(im + 1)]) * T / 8;
                Evaluation e = evaluer(p, a, Hypothese::caractere);
                Evaluation em = evaluer(p, a, Hypothese::marques);
                double rho = e.energie > 0 ? 2 * e.module * e.module / (e.n * e.energie) : 0;
                if (type_connu(e.valeur) && e.module > em.module && rho >= rho_porteuse) {
                    commencer_trame(p, a, e);
                    continue;
                }
                p.curseur = c + T / 2;
                continue;
            }
            p.curseur = c + T / 4;
            continue;
        }
        // In a frame: the next slot holds a character, a mark bit, or the burst is over.
        double s = p.prochain;
        if (!dispo(s + 10 * T + T / 8 + (p.entier ? 2 : 0))) {
            if (!fin_flux) return;
            clore(p);
            continue;
        }
        std::size_t nb = p.cars.size();
        // The second character may be looked for up to a bit late, with bits up to 10 % long.
        if (nb == 1 && !dispo(s + T + 11 * T * 1.1)) {
            if (!fin_flux) return;
            clore(p);
            continue;
        }
        std::size_t attendu = 258;
        if (nb >= 2) attendu = longueur_attendue(p.cars[0].recu.valeur, p.cars[1].recu.valeur);
        if (nb >= attendu) {
            clore(p);
            continue;
        }
        double e_w = energie(s, s + 10 * T) / (10 * T);
        if (e_w < 0.3 * p.puissance_marque) {
            clore(p);
            continue;
        }
        // Every byte on time; a little early and late, only the bytes that came best on time.
        Evaluation ec[3];
        ec[1] = evaluer(p, s, Hypothese::caractere);
        std::array<std::uint8_t, nb_variantes + 1> proches;
        for (std::size_t q = 0; q < ec[1].nb; ++q) proches[q] = ec[1].meilleurs[q].second;
        ec[0] = evaluer(p, s - T / 8, Hypothese::caractere, proches.data(), ec[1].nb);
        ec[2] = evaluer(p, s + T / 8, Hypothese::caractere, proches.data(), ec[1].nb);
        int ib = 0;
        for (int i = 1; i < 3; ++i)
            if (ec[i].module > ec[ib].module) ib = i;
        Evaluation ee = evaluer(p, s, Hypothese::marques);
        // A character that explains nearly all the energy needs no rival "mark bit, then a character".
        const double rho_c = ec[ib].energie > 0 ? 2 * ec[ib].module * ec[ib].module / (ec[ib].n * ec[ib].energie) : 0;
        // The second character: the bit may be a few per cent off (some transmitters round it to whole
        // samples, 7 at 8000 Hz is 5 % slow); look for it up to a bit away.
        if (nb == 1 && p.ecart == 0) {
            // Each place is the bit length that puts it ten bits after the first character.
            const double T_nominal = p.T;
            double meilleur = ec[ib].module, a_l = 0, T_l = T_nominal;
            for (int i = -8; i <= 8; ++i) {
                if (i >= -1 && i <= 1) continue;
                const double a = s + i * T_nominal / 8;
                p.T = (a - p.cars[0].debut) / 10;
                actualiser(p);
                Evaluation e = evaluer(p, a, Hypothese::caractere, nullptr, 0, 1);
                if (e.module > meilleur) {
                    meilleur = e.module;
                    a_l = a;
                    T_l = p.T;
                }
            }
            // Taken when both characters together fit clearly better with that bit length.
            p.T = T_l;
            actualiser(p);
            const double premier_l = T_l == T_nominal ? p.cars[0].module : evaluer(p, p.cars[0].debut, Hypothese::caractere, nullptr, 0, 1).module;
            if (meilleur + premier_l > 1.02 * (ec[ib].module + p.cars[0].module)) {
                accepter(p, a_l, evaluer(p, a_l, Hypothese::caractere));
                continue;
            }
            p.T = T_nominal;
            actualiser(p);
        }
        Evaluation eg;
        if (rho_c < 0.88) eg = evaluer(p, s, Hypothese::marque_puis_caractere, nullptr, 0, 1);
        // Characters mostly follow each other without a gap: a mark bit must win clearly.
        if (ec[ib].module >= 0.97 * eg.module && ec[ib].module >= 0.97 * ee.module) {
            double a = s + (ib - 1) * T / 8;
            double den = ec[0].module - 2 * ec[1].module + ec[2].module;
            if (ib == 1 && den < 0) a += std::clamp(0.5 * (ec[0].module - ec[2].module) / den, -0.5, 0.5) * T / 8;
            if (p.entier) a = calage_entier(p, s, proches.data(), ec[1].nb);
            Evaluation e = a == s ? ec[1] : evaluer(p, a, Hypothese::caractere);
            double rho = e.energie > 0 ? 2 * e.module * e.module / (e.n * e.energie) : 0;
            if (rho < rho_porteuse) {
                clore(p);
                continue;
            }
            accepter(p, a, e);
            continue;
        }
        // A mark bit.
        if (++p.ecart > ecart_max_bits) {
            clore(p);
            continue;
        }
        p.ctx.push_back(1);
        p.ctx.erase(p.ctx.begin());
        p.prochain = s + T;
    }
}

// Hands on the candidates no track can still contest; of two that overlap, the better one.
void EtatFsk::vider(std::vector<Salve>& sortie, bool tout) {
    auto occupee_avant = [&](double fin) {
        for (const auto& p : pistes)
            if (p.etape != Etape::attente && (p.etape == Etape::trame ? p.debut_salve : p.debut_marque) < fin) return true;
        return false;
    };
    std::sort(candidats.begin(), candidats.end(),
              [](const Candidat& a, const Candidat& b) { return a.salve.debut_s < b.salve.debut_s; });
    // Overlaps: keep the better.
    for (std::size_t i = 0; i < candidats.size(); ++i)
        for (std::size_t j = i + 1; j < candidats.size(); ++j) {
            const Salve& a = candidats[i].salve;
            const Salve& b = candidats[j].salve;
            if (b.debut_s < a.debut_s + a.duree_s && candidats[i].qualite >= 0 && candidats[j].qualite >= 0) {
                if (candidats[i].qualite >= candidats[j].qualite) candidats[j].qualite = -1;
                else candidats[i].qualite = -1;
            }
        }
    std::vector<Candidat> reste;
    for (auto& c : candidats) {
        if (c.qualite < 0) continue;
        if (!tout && actif && occupee_avant(c.fin)) {
            reste.push_back(std::move(c));
            continue;
        }
        sortie.push_back(std::move(c.salve));
    }
    candidats = std::move(reste);
}

[[gnu::target_clones("avx2", "default")]] void EtatFsk::traiter_bloc() {
    const float* b = brut.data() + (std::size_t(n - std::int64_t(bloc)) & masque);
    // Both marks' correlations over the block, four lanes at a time.
    typedef float v4 __attribute__((vector_size(16)));
    v4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {};
    const float* t0p = porte[0].c.data() + ph_porte[0];
    const float* t1p = porte[0].s.data() + ph_porte[0];
    const float* t2p = porte[1].c.data() + ph_porte[1];
    const float* t3p = porte[1].s.data() + ph_porte[1];
    for (std::size_t i = 0; i < bloc; i += 4) {
        v4 x, t;
        std::memcpy(&x, b + i, sizeof x);
        std::memcpy(&t, t0p + i, sizeof t);
        a0 += x * t;
        std::memcpy(&t, t1p + i, sizeof t);
        a1 += x * t;
        std::memcpy(&t, t2p + i, sizeof t);
        a2 += x * t;
        std::memcpy(&t, t3p + i, sizeof t);
        a3 += x * t;
        a4 += x * x;
        a5 += x;
    }
    const v4 acc[6] = {a0, a1, a2, a3, a4, a5};
    for (int t = 0; t < 2; ++t) {
        ph_porte[t] += bloc;
        while (ph_porte[t] >= porte[t].periode) ph_porte[t] -= porte[t].periode;
    }
    std::array<double, 6> sb;
    for (int q = 0; q < 6; ++q) sb[std::size_t(q)] = double(acc[q][0] + acc[q][1] + acc[q][2] + acc[q][3]);
    std::array<double, 6> t;
    for (std::size_t q = 0; q < 6; ++q) t[q] = sb[q] + bloc_prec[q];
    bloc_prec = sb;
    if (++nb_blocs < k_blocs) return;
    // Either mark holds this share of the energy of the last two blocks.
    const double N = double(bloc) * k_blocs;
    const double e = t[4] - t[5] * t[5] / N;
    if (e <= 1e-14) return;
    const double seuil = 0.5 * seuil_porte * N * e;
    if (t[0] * t[0] + t[1] * t[1] > seuil || t[2] * t[2] + t[3] * t[3] > seuil) dernier_ouvert = n;
}

DemodulateurFsk::DemodulateurFsk(double freq_ech, int canal) : etat(std::make_unique<EtatFsk>()) {
    EtatFsk& s = *etat;
    s.fs_entree = freq_ech;
    s.canal = canal;
    s.valide = std::isfinite(freq_ech) && freq_ech >= 4800 && freq_ech <= 1e6;
    if (!s.valide) return;
    s.decim = int(std::ceil(freq_ech / 48000.0 - 1e-9));
    s.fs = freq_ech / s.decim;
    s.fs_int = std::max(1L, std::lround(s.fs));
    double T = s.fs / debit;
    // Blocks of about four bits, a power of two that the raw ring holds whole; the gate looks at the last two.
    s.bloc = 8;
    while (double(s.bloc) * 1.5 < 4 * T) s.bloc <<= 1;
    for (int t = 0; t < 2; ++t) s.porte[t] = faire_table(tons[t].marque, s.fs_int, s.bloc);
    for (int t = 0; t < 4; ++t) {
        double f = t % 2 ? tons[t / 2].espace : tons[t / 2].marque;
        s.actives[t] = faire_table(f, s.fs_int, 0);
        for (int q = 0; q <= 64; ++q) s.fractions[std::size_t(t)][std::size_t(q)] = std::polar(1.0, deux_pi * f * (q / 64.0) / double(s.fs_int));
    }
    std::size_t commune = 1;
    for (const auto& tb : s.actives) commune = std::lcm(commune, tb.periode);
    if (commune <= 2048) {
        s.periode_commune = commune;
        s.entrelacee.resize(8 * commune);
        for (std::size_t k = 0; k < commune; ++k)
            for (std::size_t t = 0; t < 4; ++t) {
                s.entrelacee[8 * k + 2 * t] = s.actives[t].c[k % s.actives[t].periode];
                s.entrelacee[8 * k + 2 * t + 1] = s.actives[t].s[k % s.actives[t].periode];
            }
    }
    std::size_t taille = 1;
    while (double(taille) < 0.45 * s.fs) taille <<= 1;
    s.brut.assign(taille, 0.0f);
    s.cumul.assign(taille, Cumul{});
    s.masque = taille - 1;
    s.alpha_dc = 1.0 / (0.02 * s.fs);
    for (int k = 0; k < 2; ++k) {
        s.pistes[k].k = k;
        s.reinitialiser_piste(s.pistes[k], 0);
    }
}

DemodulateurFsk::~DemodulateurFsk() = default;
DemodulateurFsk::DemodulateurFsk(DemodulateurFsk&&) noexcept = default;
DemodulateurFsk& DemodulateurFsk::operator=(DemodulateurFsk&&) noexcept = default;

// One whole block of working-rate samples.
void EtatFsk::ajouter_bloc(std::vector<Salve>& sortie) {
    n += std::int64_t(bloc);
    traiter_bloc();
    nb_tampon = 0;
    if (!actif && dernier_ouvert == n) activer();
    if (!actif) return;
    integrer(n);
    for (auto& p : pistes) avancer(p, sortie);
    vider(sortie, false);
    bool repos = pistes[0].etape == Etape::attente && pistes[1].etape == Etape::attente;
    if (repos && n - dernier_ouvert > std::int64_t(0.1 * fs)) {
        actif = false;
        fin_precedente = t0 + std::int64_t(std::min(pistes[0].curseur, pistes[1].curseur)) - std::int64_t(8 * fs / debit);
        fin_precedente = std::max<std::int64_t>(fin_precedente, 0);
        vider(sortie, true);
    }
}

// Copies n samples, NaN and infinities made silence; four at a time.
[[gnu::target_clones("avx2", "default")]] void copier_nettoye(float* d, const float* x, std::size_t n) {
    typedef float v4 __attribute__((vector_size(16)));
    typedef std::int32_t v4i __attribute__((vector_size(16)));
    const v4i sans_signe = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    const v4 limite = {1e30f, 1e30f, 1e30f, 1e30f};
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        v4 v;
        std::memcpy(&v, x + j, sizeof v);
        v4 a = (v4)((v4i)v & sans_signe);
        v4i garde = a <= limite;
        v = (v4)((v4i)v & garde);
        std::memcpy(d + j, &v, sizeof v);
    }
    for (; j < n; ++j) d[j] = std::fabs(x[j]) <= 1e30f ? x[j] : 0.0f;
}

void DemodulateurFsk::pousser(const float* x, std::size_t n, std::vector<Salve>& sortie) {
    EtatFsk& s = *etat;
    if (!s.valide) return;
    std::size_t i = 0;
    if (s.decim == 1) {
        while (i < n) {
            std::size_t k = std::min(n - i, s.bloc - s.nb_tampon);
            float* d = s.brut.data() + (std::size_t(s.n + std::int64_t(s.nb_tampon)) & s.masque);
            copier_nettoye(d, x + i, k);
            s.nb_tampon += k;
            i += k;
            if (s.nb_tampon == s.bloc) s.ajouter_bloc(sortie);
        }
        return;
    }
    for (; i < n; ++i) {
        float v = x[i];
        s.acc_dec += std::fabs(v) <= 1e30f ? v : 0.0f;
        if (++s.n_dec == s.decim) {
            s.brut[std::size_t(s.n + std::int64_t(s.nb_tampon++)) & s.masque] = s.acc_dec / float(s.decim);
            s.acc_dec = 0;
            s.n_dec = 0;
            if (s.nb_tampon == s.bloc) s.ajouter_bloc(sortie);
        }
    }
}

void DemodulateurFsk::terminer(std::vector<Salve>& sortie) {
    EtatFsk& s = *etat;
    if (!s.valide) return;
    if (s.actif) {
        // Silence after the last sample, so that a character cut by the end of the recording is still read.
        s.n += std::int64_t(s.nb_tampon);  // the samples of a block left unfinished
        s.nb_tampon = 0;
        const auto silence = std::int64_t(24 * s.fs / debit);
        for (std::int64_t i = 0; i < silence; ++i) s.brut[std::size_t(s.n + i) & s.masque] = 0.0f;
        s.n += silence;
        s.integrer(s.n);
        s.fin_flux = true;
        for (auto& p : s.pistes) {
            s.avancer(p, sortie);
            if (p.etape == Etape::trame) s.clore(p);
        }
    }
    s.vider(sortie, true);
    s.actif = false;
    s.fin_flux = false;
}

}  // namespace recepteur
