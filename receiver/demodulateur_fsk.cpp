#include "demodulateur_fsk.h"

#include "trame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numeric>
#ifdef TRACE_FSK
#include <cstdio>
#define TRACE(...) std::fprintf(stderr, __VA_ARGS__)
#else
#define TRACE(...)
#endif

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

// Gate: a block of about one bit, the mark tone's correlation over about eight bits.
constexpr double seuil_porte = 0.45;
// Mark run: correlation over eight bits, held for two bits.
constexpr double seuil_marque = 0.5;
// Bits decided before a character that serve as its phase reference.
constexpr int contexte = 10;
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

enum class Etape { attente, marque, trame };
enum class Hypothese { caractere, marque_puis_caractere, marques };

struct Evaluation {
    double module = 0;
    std::uint8_t valeur = 0;
    std::array<std::pair<double, std::uint8_t>, nb_variantes + 1> meilleurs{};
    std::size_t nb = 0;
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
    double w_freq = 0;
    cplx z_prec{0, 0}, acc_freq{0, 0};
    bool a_prec = false;
    int perdu = 0;
    double f_m = 0, f_s = 0;   // tones as measured
    double T = 0;              // samples per bit
    std::vector<Caractere> cars;
    std::vector<int> ctx;      // decided bits before the next slot, oldest first
    double prochain = 0;       // next slot
    int ecart = 0;             // mark bits since the last character
};

struct Candidat {
    Salve salve;
    double qualite = 0;
    double fin = 0;  // local end
};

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
    int k_blocs = 7;
    Table porte[2];
    std::size_t ph_porte[2] = {0, 0};
    std::vector<float> tampon;  // partial block
    std::vector<std::array<double, 6>> blocs;  // re/im of both marks, sum x², sum x
    std::size_t i_bloc = 0;
    std::int64_t nb_blocs = 0;
    std::int64_t dernier_ouvert = -1;  // absolute sample of the last open gate

    // Active replay.
    bool actif = false;
    std::int64_t t0 = 0;        // absolute index of local 0
    std::int64_t nb_cumul = 0;  // local entries: cumul[j] sums samples t0 .. t0+j-1
    std::int64_t fin_precedente = 0;
    std::vector<Cumul> cumul;
    Table actives[4];
    std::size_t ph[4] = {0, 0, 0, 0};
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
        double tours = std::fmod(frequence_table(t) * a / double(fs_int), 1.0);
        return (zb - za) * std::polar(1.0, deux_pi * tours);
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
    }

    void activer();
    void integrer(std::int64_t jusqua);
    void traiter_bloc(const float* b);
    void avancer(Piste& p, std::vector<Salve>& sortie);
    Evaluation evaluer(const Piste& p, double a, Hypothese h) const;
    void commencer_trame(Piste& p, double a, const Evaluation& e);
    void accepter(Piste& p, double a, const Evaluation& e);
    void clore(Piste& p);
    void vider(std::vector<Salve>& sortie, bool tout);
    void pousser_travail(float x, std::vector<Salve>& sortie);
};

void EtatFsk::activer() {
    actif = true;
    std::int64_t histoire = std::int64_t(masque + 1) - 4096;
    t0 = std::max<std::int64_t>({0, n - histoire, fin_precedente});
    nb_cumul = 0;
    cumul[0] = Cumul{};
    nb_cumul = 1;
    for (auto& q : ph) q = 0;  // local 0 is phase 0 of every tone
    // DC from the first samples of the replay.
    double s = 0;
    std::int64_t m = std::min<std::int64_t>(n - t0, 256);
    for (std::int64_t i = 0; i < m; ++i) s += brut[std::size_t(t0 + i) & masque];
    dc = m > 0 ? s / double(m) : 0;
    for (auto& p : pistes) reinitialiser_piste(p, 0);
    integrer(n);
}

// Running sums up to absolute sample `jusqua` (excluded), from the raw ring.
void EtatFsk::integrer(std::int64_t jusqua) {
    Cumul c = cumul[std::size_t(nb_cumul - 1) & masque];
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

Evaluation EtatFsk::evaluer(const Piste& p, double a, Hypothese h) const {
    Evaluation ev;
    const int P = int(p.ctx.size());
    const double T = p.T;
    const double w0 = a - P * T;
    const int nbits = P + 10;
    const int tm = 2 * p.k, ts = 2 * p.k + 1;
    const double wm = deux_pi * p.f_m * T / fs, ws = deux_pi * p.f_s * T / fs;
    // Phase of an offset tone's correlation over one bit, taken out.
    const cplx cm = std::polar(1.0, -deux_pi * 0.5 * (p.f_m - tons[p.k].marque) * T / fs);
    const cplx cs = std::polar(1.0, -deux_pi * 0.5 * (p.f_s - tons[p.k].espace) * T / fs);
    std::array<cplx, contexte + 10> zm, zs;
    for (int j = 0; j < nbits; ++j) {
        double b0 = w0 + j * T, b1 = b0 + T;
        zm[std::size_t(j)] = correlation(tm, b0, b1) * cm;
        zs[std::size_t(j)] = correlation(ts, b0, b1) * cs;
    }
    ev.n = nbits * T;
    ev.energie = energie(w0, w0 + nbits * T);

    cplx acc(0, 0);
    double phi = 0;
    for (int j = 0; j < P; ++j) {
        bool un = p.ctx[std::size_t(j)] != 0;
        acc += (un ? zm[std::size_t(j)] : zs[std::size_t(j)]) * std::polar(1.0, -phi);
        phi += un ? wm : ws;
    }
    int j0 = P;  // first free bit
    if (h == Hypothese::marques) {
        for (int j = P; j < nbits; ++j) {
            acc += zm[std::size_t(j)] * std::polar(1.0, -phi);
            phi += wm;
        }
        ev.module = std::abs(acc);
        ev.valeur = 0xFF;
        ev.meilleurs[0] = {ev.module, 0xFF};
        ev.nb = 1;
        return ev;
    }
    if (h == Hypothese::marque_puis_caractere) {
        acc += zm[std::size_t(j0)] * std::polar(1.0, -phi);
        phi += wm;
        ++j0;
    }
    acc += zs[std::size_t(j0)] * std::polar(1.0, -phi);  // start bit
    phi += ws;
    ++j0;
    const bool stop = h == Hypothese::caractere;
    // Terms of data bit d with m marks among the bits before it.
    std::array<std::array<cplx, 9>, 8> termes_m, termes_s;
    for (int d = 0; d < 8; ++d)
        for (int m = 0; m <= d; ++m) {
            cplx e = std::polar(1.0, -(phi + m * wm + (d - m) * ws));
            termes_m[std::size_t(d)][std::size_t(m)] = zm[std::size_t(j0 + d)] * e;
            termes_s[std::size_t(d)][std::size_t(m)] = zs[std::size_t(j0 + d)] * e;
        }
    std::array<cplx, 9> fin{};
    for (int m = 0; m <= 8; ++m)
        fin[std::size_t(m)] = stop ? zm[std::size_t(j0 + 8)] * std::polar(1.0, -(phi + m * wm + (8 - m) * ws)) : cplx(0, 0);

    // Every data byte, depth first.
    std::array<cplx, 9> part;
    part[0] = acc;
    std::array<double, 256> score;
    for (unsigned u = 0; u < 256; ++u) {
        // u counts with the last data bit sent as its lowest bit: only the last bits change from one u to the next.
        unsigned v = 0;
        for (int d = 0; d < 8; ++d) v |= ((u >> (7 - d)) & 1u) << d;
        int d0 = u == 0 ? 0 : 7 - std::countr_zero(u);
        for (int d = d0; d < 8; ++d) {
            int m = std::popcount(v & ((1u << d) - 1));
            bool un = (v >> d) & 1u;
            part[std::size_t(d + 1)] = part[std::size_t(d)] + (un ? termes_m : termes_s)[std::size_t(d)][std::size_t(m)];
        }
        score[v] = std::norm(part[8] + fin[std::size_t(std::popcount(v))]);
    }
    // Best few.
    ev.nb = 0;
    for (unsigned v = 0; v < 256; ++v) {
        double s = score[v];
        std::size_t pos = ev.nb;
        while (pos > 0 && ev.meilleurs[pos - 1].first < s) --pos;
        if (pos >= ev.meilleurs.size()) continue;
        std::size_t fin_nb = std::min(ev.nb + 1, ev.meilleurs.size());
        for (std::size_t q = fin_nb - 1; q > pos; --q) ev.meilleurs[q] = ev.meilleurs[q - 1];
        ev.meilleurs[pos] = {s, std::uint8_t(v)};
        ev.nb = fin_nb;
    }
    for (std::size_t q = 0; q < ev.nb; ++q) ev.meilleurs[q].first = std::sqrt(ev.meilleurs[q].first);
    ev.module = ev.meilleurs[0].first;
    ev.valeur = ev.meilleurs[0].second;
    return ev;
}

void EtatFsk::commencer_trame(Piste& p, double a, const Evaluation& e) {
    p.etape = Etape::trame;
    p.cars.clear();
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
        if (bits >= 10) p.T += 0.3 * ((a - p.cars.back().debut) / bits - p.T);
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
    TRACE("piste %d clore %zu car\n", p.k, p.cars.size());
    if (p.cars.size() >= 2) {
        double somme_a = 0, somme_p = 0, somme_rho = 0, somme_n = 0;
        for (const auto& c : p.cars) {
            somme_a += 2 * c.module / c.n;
            somme_p += c.energie / c.n;
            somme_rho += c.rho;
            somme_n += 1;
        }
        double A = somme_a / somme_n, P = somme_p / somme_n, rho = somme_rho / somme_n;
        double s = A * A / 2;
        double bruit = std::max(P - s, 1e-4 * s);
        double rsb = s > 0 ? 10 * std::log10(s / bruit) : -100;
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
                p.curseur = c + T / 4;
                continue;
            }
            cplx z = correlation(2 * p.k, c - 8 * T, c);
            double e = energie(c - 8 * T, c);
            double r = e > 1e-14 ? 2 * std::norm(z) / (8 * T * e) : 0;
            if (r > seuil_marque) {
                if (p.compte == 0) p.premier = c;
                if (++p.compte >= 8) {
                    TRACE("piste %d marque a %.1f\n", p.k, c);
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
            p.curseur = c + T / 4;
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
            if (std::abs(p.acc_freq) > 0) {
                // Referenced to the signal's phase, successive windows turn by four nominal mark bits.
                double d = std::arg(p.acc_freq * std::polar(1.0, -deux_pi * tons[p.k].marque * 4 * T / fs)) * fs /
                           (deux_pi * 4 * T);
                p.f_m = tons[p.k].marque + d;
                p.f_s = tons[p.k].espace * p.f_m / tons[p.k].marque;
            }
            if (!dispo(c + 11 * T + T)) return;
            if (c - p.premier > 600 * T) {
                reinitialiser_piste(p, c);
                continue;
            }
            // Mark still there?
            cplx zr = correlation(2 * p.k, c - 8 * T, c);
            double er = energie(c - 8 * T, c);
            double r = er > 1e-14 ? 2 * std::norm(zr) / (8 * T * er) : 0;
            if (r < 0.15) {
                if (++p.perdu > 16) {
                    reinitialiser_piste(p, c);
                    continue;
                }
            } else {
                p.perdu = 0;
            }
            // A start bit after a mark bit?
            const double wm = deux_pi * p.f_m * T / fs;
            cplx z1 = correlation(2 * p.k, c - T, c);
            cplx zm2 = correlation(2 * p.k, c, c + T) * std::polar(1.0, -wm);
            cplx zs2 = correlation(2 * p.k + 1, c, c + T) * std::polar(1.0, -wm);
            TRACE("m %d c %.1f r %.2f fm %.1f t %.3f %.3f\n", p.k, c, r, p.f_m, std::norm(z1 + zs2), std::norm(z1 + zm2));
            if (std::norm(z1 + zs2) > std::norm(z1 + zm2) && c - p.premier >= 8 * T) {
                // Finest timing of the first character around here.
                p.ctx.assign(contexte, 1);
                double meilleur = -1, a_m = c;
                std::array<double, 9> modules{};
                for (int i = 0; i < 9; ++i) {
                    double a = c - T / 4 + i * T / 8;
                    Evaluation e = evaluer(p, a, Hypothese::caractere);
                    modules[std::size_t(i)] = e.module;
                    if (e.module > meilleur) {
                        meilleur = e.module;
                        a_m = a;
                    }
                }
                int im = int(std::lround((a_m - (c - T / 4)) / (T / 8)));
                double a = a_m;
                if (im > 0 && im < 8) {
                    double m0 = modules[std::size_t(im - 1)], m1 = modules[std::size_t(im)], m2 = modules[std::size_t(im + 1)];
                    double den = m0 - 2 * m1 + m2;
                    if (den < 0) a += std::clamp(0.5 * (m0 - m2) / den, -0.5, 0.5) * T / 8;
                }
                Evaluation e = evaluer(p, a, Hypothese::caractere);
                Evaluation em = evaluer(p, a, Hypothese::marques);
                double rho = e.energie > 0 ? 2 * e.module * e.module / (e.n * e.energie) : 0;
                TRACE("piste %d candidat c %.1f a %.1f abs %.2f val %02X mod %.3f marques %.3f rho %.2f | %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", p.k, c, a, a + double(t0), e.valeur, e.module, em.module, rho, modules[0], modules[1], modules[2], modules[3], modules[4], modules[5], modules[6], modules[7], modules[8]);
                if (type_connu(e.valeur) && e.module > em.module && rho >= rho_porteuse) {
                    commencer_trame(p, a, e);
                    continue;
                }
                p.curseur = c + T / 2;
                continue;
            }
            p.curseur = c + T / 8;
            continue;
        }
        // In a frame: the next slot holds a character, a mark bit, or the burst is over.
        double s = p.prochain;
        if (!dispo(s + 10 * T + T / 8)) {
            if (fin_flux) clore(p);
            return;
        }
        std::size_t nb = p.cars.size();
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
        Evaluation ec[3];
        for (int i = 0; i < 3; ++i) ec[i] = evaluer(p, s + (i - 1) * T / 8, Hypothese::caractere);
        Evaluation eg = evaluer(p, s, Hypothese::marque_puis_caractere);
        Evaluation ee = evaluer(p, s, Hypothese::marques);
        int ib = 0;
        for (int i = 1; i < 3; ++i)
            if (ec[i].module > ec[ib].module) ib = i;
        if (ec[ib].module >= eg.module && ec[ib].module >= ee.module) {
            double a = s + (ib - 1) * T / 8;
            double den = ec[0].module - 2 * ec[1].module + ec[2].module;
            if (ib == 1 && den < 0) a += std::clamp(0.5 * (ec[0].module - ec[2].module) / den, -0.5, 0.5) * T / 8;
            Evaluation e = (a == s + (ib - 1) * T / 8) ? ec[ib] : evaluer(p, a, Hypothese::caractere);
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

void EtatFsk::traiter_bloc(const float* b) {
    // Both marks' correlations over the block, lane by lane so that the loop vectorises.
    float acc[6][8] = {};
    const float* c0 = porte[0].c.data() + ph_porte[0];
    const float* s0 = porte[0].s.data() + ph_porte[0];
    const float* c1 = porte[1].c.data() + ph_porte[1];
    const float* s1 = porte[1].s.data() + ph_porte[1];
    for (std::size_t i = 0; i < bloc; i += 8)
        for (int l = 0; l < 8; ++l) {
            float x = b[i + std::size_t(l)];
            acc[0][l] += x * c0[i + std::size_t(l)];
            acc[1][l] += x * s0[i + std::size_t(l)];
            acc[2][l] += x * c1[i + std::size_t(l)];
            acc[3][l] += x * s1[i + std::size_t(l)];
            acc[4][l] += x * x;
            acc[5][l] += x;
        }
    for (int t = 0; t < 2; ++t) ph_porte[t] = (ph_porte[t] + bloc) % porte[t].periode;
    auto& sb = blocs[i_bloc];
    for (int q = 0; q < 6; ++q) {
        double s = 0;
        for (int l = 0; l < 8; ++l) s += acc[q][l];
        sb[std::size_t(q)] = s;
    }
    i_bloc = (i_bloc + 1) % blocs.size();
    ++nb_blocs;
    if (nb_blocs < k_blocs) return;
    std::array<double, 6> t{};
    for (const auto& x : blocs)
        for (int q = 0; q < 6; ++q) t[std::size_t(q)] += x[std::size_t(q)];
    double N = double(bloc) * k_blocs;
    double e = t[4] - t[5] * t[5] / N;
    if (e <= 1e-14) return;
    double r0 = 2 * (t[0] * t[0] + t[1] * t[1]) / (N * e);
    double r1 = 2 * (t[2] * t[2] + t[3] * t[3]) / (N * e);
    if (r0 > seuil_porte || r1 > seuil_porte) dernier_ouvert = n;
    TRACE("porte %lld r %.2f %.2f\n", (long long)n, r0, r1);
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
    s.bloc = 8 * std::size_t(std::max(1.0, std::round(T / 8)));
    s.k_blocs = std::max(2, int(std::lround(8 * T / double(s.bloc))));
    s.blocs.assign(std::size_t(s.k_blocs), {});
    for (int t = 0; t < 2; ++t) s.porte[t] = faire_table(tons[t].marque, s.fs_int, s.bloc);
    for (int t = 0; t < 4; ++t) s.actives[t] = faire_table(t % 2 ? tons[t / 2].espace : tons[t / 2].marque, s.fs_int, 0);
    std::size_t taille = 1;
    while (double(taille) < 0.7 * s.fs) taille <<= 1;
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

void EtatFsk::pousser_travail(float x, std::vector<Salve>& sortie) {
    brut[std::size_t(n) & masque] = x;
    tampon.push_back(x);
    ++n;
    if (tampon.size() == bloc) {
        traiter_bloc(tampon.data());
        tampon.clear();
        if (!actif && dernier_ouvert == n) activer();
        if (actif) {
            integrer(n);
            for (auto& p : pistes) avancer(p, sortie);
            vider(sortie, false);
            bool repos = pistes[0].etape == Etape::attente && pistes[1].etape == Etape::attente;
            if (repos && n - dernier_ouvert > std::int64_t(0.3 * fs)) {
                actif = false;
                fin_precedente = t0 + std::int64_t(std::min(pistes[0].curseur, pistes[1].curseur)) - std::int64_t(8 * fs / debit);
                fin_precedente = std::max<std::int64_t>(fin_precedente, 0);
                vider(sortie, true);
            }
        }
    }
}

void DemodulateurFsk::pousser(const float* x, std::size_t n, std::vector<Salve>& sortie) {
    EtatFsk& s = *etat;
    if (!s.valide) return;
    for (std::size_t i = 0; i < n; ++i) {
        float v = x[i];
        if (!std::isfinite(v)) v = 0;
        if (s.decim == 1) {
            s.pousser_travail(v, sortie);
            continue;
        }
        s.acc_dec += v;
        if (++s.n_dec == s.decim) {
            s.pousser_travail(s.acc_dec / float(s.decim), sortie);
            s.acc_dec = 0;
            s.n_dec = 0;
        }
    }
}

void DemodulateurFsk::terminer(std::vector<Salve>& sortie) {
    EtatFsk& s = *etat;
    if (!s.valide) return;
    if (s.actif) {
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
