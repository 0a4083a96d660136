#include "recepteur/fsk/fsk_caractere.h"

#include <algorithm>
#include <cmath>

namespace recepteur::inline fsk {

namespace {

// Bits on whole samples: boundaries rounded, each bit's own length.
void bits_entiers(const SommesFsk& s, const ModeleBits& m, double a, Creneau& b) {
    const double T = m.T, fs = s.fs;
    const int tm = 2 * m.k, ts = 2 * m.k + 1;
    std::int64_t B[11];
    for (int j = 0; j <= 10; ++j) B[j] = std::llround(a + j * T);
    for (std::size_t j = 0; j < 10; ++j) {
        const Cumul& e0 = s.cumul[std::size_t(B[j]) & s.masque];
        const Cumul& e1 = s.cumul[std::size_t(B[j + 1]) & s.masque];
        int q = int(B[j + 1] - B[j]) - m.n0;
        cplx cmq, csq;
        if (q >= 0 && q < 4) {
            b.wm[j] = m.Wm_n[std::size_t(q)];
            b.ws[j] = m.Ws_n[std::size_t(q)];
            cmq = m.cm_n[std::size_t(q)];
            csq = m.cs_n[std::size_t(q)];
        } else {
            const double nj = double(B[j + 1] - B[j]);
            b.wm[j] = std::polar(1.0, -deux_pi * m.f_m * nj / fs);
            b.ws[j] = std::polar(1.0, -deux_pi * m.f_s * nj / fs);
            cmq = std::polar(1.0, -deux_pi * 0.5 * (m.f_m - tons[m.k].marque) * nj / fs);
            csq = std::polar(1.0, -deux_pi * 0.5 * (m.f_s - tons[m.k].espace) * nj / fs);
        }
        const double bj = double(B[j]);
        b.zm[j] = cplx(e1.v[2 * tm] - e0.v[2 * tm], e1.v[2 * tm + 1] - e0.v[2 * tm + 1]) * s.phaseur(tm, bj) * cmq;
        b.zs[j] = cplx(e1.v[2 * ts] - e0.v[2 * ts], e1.v[2 * ts + 1] - e0.v[2 * ts + 1]) * s.phaseur(ts, bj) * csq;
    }
}

// Fractional boundaries: the phasor steps by one bit from the first boundary's.
void bits_fractionnaires(const SommesFsk& s, const ModeleBits& m, double a, Creneau& b) {
    const double T = m.T;
    const int tm = 2 * m.k, ts = 2 * m.k + 1;
    cplx cum_m[11], cum_s[11];
    for (int j = 0; j <= 10; ++j) {
        double bj = a + j * T;
        cum_m[j] = cplx(s.composante(2 * tm, bj), s.composante(2 * tm + 1, bj));
        cum_s[j] = cplx(s.composante(2 * ts, bj), s.composante(2 * ts + 1, bj));
    }
    cplx rm = s.phaseur(tm, a) * m.cm, rs = s.phaseur(ts, a) * m.cs;
    for (std::size_t j = 0; j < 10; ++j) {
        b.zm[j] = (cum_m[j + 1] - cum_m[j]) * rm;
        b.zs[j] = (cum_s[j + 1] - cum_s[j]) * rs;
        b.wm[j] = m.Wm;
        b.ws[j] = m.Ws;
        rm *= m.pas_m;
        rs *= m.pas_s;
    }
}

// Keeps (score, byte) among the best `ev.voulus`, best first.
void garder(Evaluation& ev, double sc, std::uint8_t v) {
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
}

// Only the given bytes: the best of them, the first of the largest |z| (hypot's) as they come. hypot only for the
// bytes whose squared modulus is within a hair of the largest: hypot and the squared modulus are each within a
// few ulps of the exact values, so no other byte can reach the largest |z|. Every byte by hypot where the squares
// are too small or too large for that, or too many bytes are asked.
Evaluation choisir_parmi(cplx acc, cplx E, const cplx* zm, const cplx* zs, const cplx* wm, const cplx* ws, bool stop,
                         const std::uint8_t* seuls, std::size_t nb_seuls, Evaluation ev) {
    constexpr std::size_t max_seuls = 32;
    std::array<cplx, max_seuls> fins;
    std::array<double, max_seuls> carres;
    const bool en_deux = nb_seuls <= max_seuls;
    double plus_grand = 0;
    ev.nb = 0;
    for (std::size_t q = 0; q < nb_seuls; ++q) {
        const std::uint8_t v = seuls[q];
        cplx z = acc, e = E;
        for (int d = 0; d < 8; ++d) {
            const bool un = (v >> d) & 1u;
            z += (un ? zm : zs)[d] * e;
            e *= (un ? wm : ws)[d];
        }
        const cplx fin = stop ? z + zm[8] * e : z;
        if (en_deux) {
            fins[q] = fin;
            carres[q] = std::norm(fin);
            plus_grand = std::max(plus_grand, carres[q]);
            continue;
        }
        const double md = std::abs(fin);
        if (md > ev.module) {
            ev.module = md;
            ev.valeur = v;
        }
    }
    if (en_deux) {
        const bool tri = plus_grand >= 1e-200 && plus_grand <= 1e200;
        for (std::size_t q = 0; q < nb_seuls; ++q) {
            if (tri && carres[q] < plus_grand * (1 - 1e-9)) continue;
            const double md = std::abs(fins[q]);
            if (md > ev.module) {
                ev.module = md;
                ev.valeur = seuls[q];
            }
        }
    }
    ev.meilleurs[0] = {ev.module, ev.valeur};
    ev.nb = 1;
    return ev;
}

// acc and E: the correlation and phase after the start bit; z*, w*: the eight data bits and the stop bit. Depth
// first with a bound: a branch whose partial sum plus the largest of the remaining terms cannot reach the last of
// the best few is left; the more likely bit first. The result is the same as over all 256.
Evaluation choisir_en_profondeur(cplx acc, cplx E, const cplx* zm, const cplx* zs, const cplx* wm, const cplx* ws,
                                 bool stop, Evaluation ev) {
    auto fin = [&](cplx z, cplx e) { return stop ? z + zm[8] * e : z; };
    std::array<double, 10> reste{};  // bound on the modulus the bits from d on can add
    reste[9] = 0;
    reste[8] = stop ? module(zm[8]) : 0;
    for (int d = 7; d >= 0; --d)
        reste[std::size_t(d)] = reste[std::size_t(d + 1)] + std::max(module(zm[d]), module(zs[d]));
    ev.nb = 0;
    auto seuil = [&] { return ev.nb == ev.voulus ? ev.meilleurs[ev.nb - 1].first : -1.0; };
    auto descendre = [&](auto&& self, int d, cplx z, cplx e, unsigned v) -> void {
        if (d == 8) {
            garder(ev, std::norm(fin(z, e)), std::uint8_t(v));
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

// The nodes of the eight bits' tree, a level side by side.
struct Noeuds {
    alignas(32) double zr[256], zi[256], er[256], ei[256];
};

// Every byte's sequence, the tree level by level in place (bit d: node j's mark child at j + 2^d, its space child
// at j), each by the same products and sums, in the same order, as the depth-first search makes them; then the
// squared modulus of byte v's sequence in n.zr[v] (bit d of v set: a mark bit d).
[[gnu::target_clones("avx2", "default")]] void toutes_les_sequences(cplx acc, cplx E, const cplx* zm, const cplx* zs,
                                                                    const cplx* wm, const cplx* ws, bool stop,
                                                                    Noeuds& n) {
    n.zr[0] = acc.real();
    n.zi[0] = acc.imag();
    n.er[0] = E.real();
    n.ei[0] = E.imag();
    for (std::size_t d = 0; d < 8; ++d) {
        const std::size_t k = std::size_t(1) << d;
        const double mr = zm[d].real(), mi = zm[d].imag(), sr = zs[d].real(), si = zs[d].imag();
        const double wmr = wm[d].real(), wmi = wm[d].imag(), wsr = ws[d].real(), wsi = ws[d].imag();
        for (std::size_t j = 0; j < k; ++j) {
            const double x = n.zr[j], y = n.zi[j], a = n.er[j], b = n.ei[j];
            n.zr[j + k] = x + (mr * a - mi * b);
            n.zi[j + k] = y + (mr * b + mi * a);
            n.er[j + k] = a * wmr - b * wmi;
            n.ei[j + k] = a * wmi + b * wmr;
            n.zr[j] = x + (sr * a - si * b);
            n.zi[j] = y + (sr * b + si * a);
            n.er[j] = a * wsr - b * wsi;
            n.ei[j] = a * wsi + b * wsr;
        }
    }
    if (stop) {
        const double mr = zm[8].real(), mi = zm[8].imag();
        for (std::size_t v = 0; v < 256; ++v) {
            const double x = n.zr[v] + (mr * n.er[v] - mi * n.ei[v]);
            const double y = n.zi[v] + (mr * n.ei[v] + mi * n.er[v]);
            n.zr[v] = x * x + y * y;
        }
    } else {
        for (std::size_t v = 0; v < 256; ++v) n.zr[v] = n.zr[v] * n.zr[v] + n.zi[v] * n.zi[v];
    }
}

// The best `ev.voulus` of all 256 sequences. Where two of the best (or the last kept and the first left) score
// the same, the order in which the search meets them decides: the depth-first search then, as when a score is
// not a number (a sum that overflowed).
Evaluation choisir(cplx acc, cplx E, const cplx* zm, const cplx* zs, const cplx* wm, const cplx* ws, bool stop,
                   Evaluation ev) {
    Noeuds noeuds;
    toutes_les_sequences(acc, E, zm, zs, wm, ws, stop, noeuds);
    const double* sc = noeuds.zr;
    const std::size_t voulus = ev.voulus, taille = voulus + 1;
    std::array<std::pair<double, std::uint8_t>, nb_variantes + 2> l{};
    std::size_t nb = 0;
    auto garder_score = [&](double x, std::uint8_t v) {
        if (nb == taille && !(x > l[nb - 1].first)) return;
        std::size_t pos = std::min(nb, taille - 1);
        while (pos > 0 && l[pos - 1].first < x) {
            if (pos < taille) l[pos] = l[pos - 1];
            --pos;
        }
        l[pos] = {x, v};
        nb = std::min(nb + 1, taille);
    };
    // The best byte and those a bit or two from it first: the few best are mostly among them, so that the others
    // seldom get in.
    bool nombres = true;
    std::size_t v0 = 0;
    for (std::size_t v = 0; v < 256; ++v) {
        nombres &= sc[v] == sc[v];
        if (sc[v] > sc[v0]) v0 = v;
    }
    std::array<std::uint8_t, 11> proches{};
    static_assert(nb_variantes + 2 <= std::tuple_size_v<decltype(proches)>, "the first bytes fill the list");
    proches[0] = std::uint8_t(v0);
    for (std::size_t d = 0; d < 8; ++d) proches[d + 1] = std::uint8_t(v0 ^ (1u << d));
    proches[9] = std::uint8_t(v0 ^ 3u);
    proches[10] = std::uint8_t(v0 ^ 6u);
    std::array<bool, 256> pris{};
    for (const std::uint8_t v : proches) {
        pris[v] = true;
        garder_score(sc[v], v);
    }
    // The list is full (eleven bytes for at most ten places): a byte gets in only above the last kept.
    double seuil = l[taille - 1].first;
    for (std::size_t v = 0; v < 256; ++v)
        if (sc[v] > seuil && !pris[v]) {
            garder_score(sc[v], std::uint8_t(v));
            seuil = l[taille - 1].first;
        }
    bool egaux = false;
    for (std::size_t q = 1; q < taille; ++q) egaux |= l[q].first == l[q - 1].first;
    if (!nombres || egaux) return choisir_en_profondeur(acc, E, zm, zs, wm, ws, stop, ev);
    for (std::size_t q = 0; q < voulus; ++q) ev.meilleurs[q] = {std::sqrt(l[q].first), l[q].second};
    ev.nb = voulus;
    ev.module = ev.meilleurs[0].first;
    ev.valeur = ev.meilleurs[0].second;
    return ev;
}

}  // namespace

ModeleBits modele_nominal(int k, double fs, long fs_int) {
    ModeleBits m;
    m.k = k;
    m.T = fs / debit;
    m.f_m = tons[k].marque;
    m.f_s = tons[k].espace;
    actualiser(m, fs, fs_int);
    return m;
}

void actualiser(ModeleBits& m, double fs, long fs_int) {
    const double T = m.T;
    m.Wm = std::polar(1.0, -deux_pi * m.f_m * T / fs);
    m.Ws = std::polar(1.0, -deux_pi * m.f_s * T / fs);
    m.cm = std::polar(1.0, -deux_pi * 0.5 * (m.f_m - tons[m.k].marque) * T / fs);
    m.cs = std::polar(1.0, -deux_pi * 0.5 * (m.f_s - tons[m.k].espace) * T / fs);
    m.pas_m = std::polar(1.0, deux_pi * tons[m.k].marque * T / double(fs_int));
    m.pas_s = std::polar(1.0, deux_pi * tons[m.k].espace * T / double(fs_int));
    m.n0 = int(std::floor(T)) - 1;
    // The turns of bits on whole samples only for a model that has them (set before it is brought up to date).
    if (!m.entier) return;
    for (std::size_t q = 0; q < 4; ++q) {
        const double nq = m.n0 + int(q);
        m.Wm_n[q] = std::polar(1.0, -deux_pi * m.f_m * nq / fs);
        m.Ws_n[q] = std::polar(1.0, -deux_pi * m.f_s * nq / fs);
        m.cm_n[q] = std::polar(1.0, -deux_pi * 0.5 * (m.f_m - tons[m.k].marque) * nq / fs);
        m.cs_n[q] = std::polar(1.0, -deux_pi * 0.5 * (m.f_s - tons[m.k].espace) * nq / fs);
    }
}

Creneau lire_creneau(const SommesFsk& s, const ModeleBits& m, double a) {
    Creneau b;
    if (m.entier)
        bits_entiers(s, m, a, b);
    else
        bits_fractionnaires(s, m, a, b);
    b.n = 10 * m.T;
    b.energie = s.energie(a, a + 10 * m.T);
    return b;
}

Evaluation evaluer(const SommesFsk& s, const ModeleBits& m, double a, Hypothese h, const std::uint8_t* seuls,
                   std::size_t nb_seuls, std::size_t voulus) {
    return evaluer(lire_creneau(s, m, a), h, seuls, nb_seuls, voulus);
}

Evaluation evaluer(const Creneau& b, Hypothese h, const std::uint8_t* seuls, std::size_t nb_seuls, std::size_t voulus) {
    Evaluation ev;
    ev.voulus = std::clamp<std::size_t>(voulus, 1, nb_variantes + 1);
    ev.n = b.n;
    ev.energie = b.energie;

    cplx acc(0, 0);
    cplx E(1, 0);  // the hypothesis' phase so far, taken out
    if (h == Hypothese::marques) {
        for (std::size_t j = 0; j < 10; ++j) {
            acc += b.zm[j] * E;
            E *= b.wm[j];
        }
        ev.module = std::abs(acc);
        ev.valeur = 0xFF;
        ev.meilleurs[0] = {ev.module, 0xFF};
        ev.nb = 1;
        return ev;
    }
    std::size_t j0 = 0;  // first free bit
    if (h == Hypothese::marque_puis_caractere) {
        acc += b.zm[j0] * E;
        E *= b.wm[j0];
        ++j0;
    }
    acc += b.zs[j0] * E;  // start bit
    E *= b.ws[j0];
    ++j0;
    const bool stop = h == Hypothese::caractere;
    const cplx *zm = b.zm.data() + j0, *zs = b.zs.data() + j0, *wm = b.wm.data() + j0, *ws = b.ws.data() + j0;
    if (seuls) return choisir_parmi(acc, E, zm, zs, wm, ws, stop, seuls, nb_seuls, ev);
    return choisir(acc, E, zm, zs, wm, ws, stop, ev);
}

Evaluation marques_puis_caractere(const SommesFsk& s, const ModeleBits& m, double a) {
    return marques_puis_caractere(lire_creneau(s, m, a));
}

Evaluation marques_puis_caractere(const Creneau& b) {
    Evaluation ev;
    ev.voulus = 1;
    ev.n = b.n;
    ev.energie = b.energie;
    // The data bits past the slot's end weigh nothing and turn no phase.
    std::array<cplx, 16> zm{}, zs{}, wm, ws;
    wm.fill(cplx(1, 0));
    ws.fill(cplx(1, 0));
    cplx acc(0, 0), E(1, 0);
    for (std::size_t k = 1; k <= 9; ++k) {
        acc += b.zm[k - 1] * E;  // k mark bits
        E *= b.wm[k - 1];
        const std::size_t d0 = k + 1, nd = 10 - d0;  // data bits within the slot
        for (std::size_t d = 0; d < 9; ++d) {
            const bool dedans = d < nd;
            zm[d] = dedans ? b.zm[d0 + d] : cplx(0, 0);
            zs[d] = dedans ? b.zs[d0 + d] : cplx(0, 0);
            wm[d] = dedans ? b.wm[d0 + d] : cplx(1, 0);
            ws[d] = dedans ? b.ws[d0 + d] : cplx(1, 0);
        }
        Evaluation e = ev;
        e = choisir(acc + b.zs[k] * E, E * b.ws[k], zm.data(), zs.data(), wm.data(), ws.data(), false, e);
        if (e.module > ev.module) {
            ev.module = e.module;
            ev.valeur = e.valeur;
        }
    }
    ev.meilleurs[0] = {ev.module, ev.valeur};
    ev.nb = 1;
    return ev;
}

double calage_entier(const SommesFsk& s, const ModeleBits& m, double a, const std::uint8_t* seuls,
                     std::size_t nb_seuls) {
    double meilleur = -1, am = a;
    for (int i = -4; i <= 4; ++i) {
        const double v = evaluer(s, m, a + i / 4.0, Hypothese::caractere, seuls, nb_seuls).module;
        if (v > meilleur) {
            meilleur = v;
            am = a + i / 4.0;
        }
    }
    return am;
}

double sommet(double m0, double m1, double m2) {
    double den = m0 - 2 * m1 + m2;
    return den < 0 ? std::clamp(0.5 * (m0 - m2) / den, -0.5, 0.5) : 0.0;
}

}  // namespace recepteur::inline fsk
