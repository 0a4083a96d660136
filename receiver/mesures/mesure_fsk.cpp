#include "recepteur/mesures/mesure_fsk.h"

#include "recepteur/mesures/signal_mesure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace recepteur::inline mesures {

namespace {

constexpr double marge_fenetre_s = 0.015;  // searched beside the detector's span
constexpr double marge_filtre_s = 0.005;   // the filter's reach, kept out of the noise estimate

struct Bords {
    double debut = 0, fin = 0;  // samples, fractional
};

// First and last crossing of half the plateau, each followed (preceded) by `tenue` samples above it.
std::optional<Bords> bords(const std::vector<double>& a, std::size_t centre_a, std::size_t centre_b,
                           std::size_t tenue) {
    if (centre_b <= centre_a + 4) return std::nullopt;
    std::vector<double> milieu(a.begin() + static_cast<std::ptrdiff_t>(centre_a),
                               a.begin() + static_cast<std::ptrdiff_t>(centre_b));
    std::nth_element(milieu.begin(), milieu.begin() + static_cast<std::ptrdiff_t>(milieu.size() / 2), milieu.end());
    const double seuil = 0.5 * milieu[milieu.size() / 2];
    const std::size_t n = a.size();
    auto tenu = [&](std::size_t k, int sens) {
        for (std::size_t j = 0; j < tenue; ++j) {
            const auto i = static_cast<std::ptrdiff_t>(k) + sens * static_cast<std::ptrdiff_t>(j);
            if (i < 0 || i >= static_cast<std::ptrdiff_t>(n) || a[static_cast<std::size_t>(i)] < seuil) return false;
        }
        return true;
    };
    std::optional<std::size_t> d, f;
    for (std::size_t k = 1; k < n && !d; ++k)
        if (a[k] >= seuil && a[k - 1] < seuil && tenu(k, 1)) d = k;
    for (std::size_t k = n - 1; k >= 1 && !f; --k)
        if (a[k - 1] >= seuil && a[k] < seuil && tenu(k - 1, -1)) f = k - 1;
    // A burst cut by the recording's start or end has that edge there.
    Bords b;
    if (d)
        b.debut = double(*d - 1) + (seuil - a[*d - 1]) / (a[*d] - a[*d - 1]);
    else if (a[0] >= seuil && tenu(0, 1))
        b.debut = 0;
    else
        return std::nullopt;
    if (f)
        b.fin = double(*f) + (a[*f] - seuil) / (a[*f] - a[*f + 1]);
    else if (a[n - 1] >= seuil && tenu(n - 1, -1))
        b.fin = double(n - 1);
    else
        return std::nullopt;
    if (b.fin <= b.debut) return std::nullopt;
    return b;
}

// Bit transitions: zero crossings of the frequency, with pairs closer than 0.4 bit (noise) taken out.
std::vector<double> transitions(const std::vector<double>& d, std::size_t a, std::size_t b, double bit) {
    std::vector<double> t;
    for (std::size_t k = a + 1; k < b; ++k)
        if ((d[k - 1] < 0) != (d[k] < 0)) t.push_back(double(k - 1) + d[k - 1] / (d[k - 1] - d[k]));
    std::vector<double> gardees;
    for (std::size_t k = 0; k < t.size(); ++k) {
        if (k + 1 < t.size() && t[k + 1] - t[k] < 0.4 * bit) {
            ++k;
            continue;
        }
        gardees.push_back(t[k]);
    }
    return gardees;
}

// The line t = origine + n·bit through the transitions, each given its whole number of bits in turn.
std::optional<Droite> cadence(const std::vector<double>& t, double bit_nominal) {
    if (t.size() < 3) return std::nullopt;
    std::vector<double> ecarts;
    for (std::size_t k = 1; k < t.size(); ++k) {
        const double e = t[k] - t[k - 1];
        if (e > 0.6 * bit_nominal && e < 1.4 * bit_nominal) ecarts.push_back(e);
    }
    double bit = bit_nominal;
    if (!ecarts.empty()) {
        std::nth_element(ecarts.begin(), ecarts.begin() + static_cast<std::ptrdiff_t>(ecarts.size() / 2),
                         ecarts.end());
        bit = ecarts[ecarts.size() / 2];
    }
    std::vector<double> xs, ys;
    double origine = t[0];
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (double tk : t) {
        const double n = std::round((tk - origine) / bit);
        if (std::abs(tk - origine - n * bit) > 0.35 * bit) continue;
        xs.push_back(n);
        ys.push_back(tk);
        sx += n, sy += tk, sxx += n * n, sxy += n * tk;
        const double m = double(xs.size());
        const double den = m * sxx - sx * sx;
        if (xs.size() >= 3 && den > 0) {
            bit = (m * sxy - sx * sy) / den;
            origine = (sy - bit * sx) / m;
        }
    }
    auto d = ajuster_droite(xs, ys);
    if (!d.valide || d.b <= 0) return std::nullopt;
    return d;
}

// The bits' values (1 for mark), bit k spanning [origine + k·bit, origine + (k+1)·bit), k from `premier`.
std::vector<int> lire_bits(const std::vector<double>& d, const Droite& c, long premier, long dernier, int signe) {
    std::vector<int> bits;
    for (long k = premier; k <= dernier; ++k) {
        const double a = c.a + (double(k) + 0.25) * c.b, b = c.a + (double(k) + 0.75) * c.b;
        double s = 0;
        for (auto i = static_cast<long>(std::ceil(a)); i <= static_cast<long>(std::floor(b)); ++i)
            if (i >= 0 && i < static_cast<long>(d.size())) s += d[static_cast<std::size_t>(i)];
        bits.push_back(s * signe > 0 ? 1 : 0);
    }
    return bits;
}

// Seizure, mark, stop bits and trailing marks from the bits read.
void compter(const std::vector<int>& b, MesuresFsk& m) {
    const std::size_t n = b.size();
    std::size_t alternes = n ? 1 : 0;
    while (alternes < n && b[alternes] != b[alternes - 1]) ++alternes;
    // The seizure's last bit and the first mark look alike: the seizure is counted in whole pairs.
    std::size_t p = alternes >= 4 ? alternes & ~std::size_t{1} : 0;
    m.bits_prise = static_cast<int>(p);
    std::size_t q = p;
    while (q < n && b[q] == 1) ++q;
    m.bits_marque = static_cast<int>(q - p);
    while (q < n) {
        // b[q] is a start bit.
        if (q + 9 > n) break;
        ++m.caracteres;
        std::size_t r = q + 9;
        while (r < n && b[r] == 1) ++r;
        const int uns = static_cast<int>(r - q - 9);
        if (r >= n) {
            m.marque_finale = uns;
            break;
        }
        m.arrets_min = m.arrets_min < 0 ? uns : std::min(m.arrets_min, uns);
        m.arrets_max = std::max(m.arrets_max, uns);
        q = r;
    }
}

// The middle of the frequency's two clusters (mark and space), about fc: two means from ±ecart.
double centre_tons(const std::vector<double>& d, std::size_t a, std::size_t b, double ecart) {
    double haut = std::abs(ecart), bas = -std::abs(ecart);
    for (int iteration = 0; iteration < 8; ++iteration) {
        double sh = 0, sb = 0;
        long nh = 0, nb = 0;
        const double m = (haut + bas) / 2;
        for (std::size_t k = a; k < b; ++k)
            if (d[k] >= m)
                sh += d[k], ++nh;
            else
                sb += d[k], ++nb;
        if (!nh || !nb) break;
        haut = sh / double(nh), bas = sb / double(nb);
    }
    return (haut + bas) / 2;
}

// Least squares φ = φ0 + wm·M + ws·S: the turns per sample of each tone and the residual.
struct Phase {
    double wm = 0, ws = 0, residu = 0;
};
std::optional<Phase> ajuster_phase(const std::vector<double>& phi, const std::vector<double>& ms,
                                   const std::vector<double>& ss) {
    const double n = double(phi.size());
    double mm = 0, sm = 0, pm = 0;
    for (std::size_t k = 0; k < phi.size(); ++k) mm += ms[k], sm += ss[k], pm += phi[k];
    mm /= n, sm /= n, pm /= n;
    double suu = 0, svv = 0, suv = 0, sup = 0, svp = 0;
    for (std::size_t k = 0; k < phi.size(); ++k) {
        const double u = ms[k] - mm, v = ss[k] - sm, p = phi[k] - pm;
        suu += u * u, svv += v * v, suv += u * v, sup += u * p, svp += v * p;
    }
    const double det = suu * svv - suv * suv;
    if (det <= 0) return std::nullopt;
    Phase r;
    r.wm = (sup * svv - svp * suv) / det, r.ws = (svp * suu - sup * suv) / det;
    for (std::size_t k = 0; k < phi.size(); ++k) {
        const double e = (phi[k] - pm) - r.wm * (ms[k] - mm) - r.ws * (ss[k] - sm);
        r.residu += e * e;
    }
    return r;
}

}  // namespace

std::optional<MesuresFsk> mesurer_fsk(std::span<const float> x, double fe, double debut_x_s, double debut_s,
                                      double fin_s, const PlanMesure& plan) {
    if (plan.debit <= 0 || fe <= 0) return std::nullopt;
    const auto indice = [&](double t) {
        return static_cast<std::size_t>(std::clamp((t - debut_x_s) * fe, 0.0, double(x.size())));
    };
    const std::size_t i0 = indice(debut_s - marge_fenetre_s), i1 = indice(fin_s + marge_fenetre_s);
    if (i1 <= i0 + 16) return std::nullopt;
    const auto y = x.subspan(i0, i1 - i0);
    const double fc = (plan.marque + plan.espace) / 2;
    const double delta = std::abs(plan.espace - plan.marque) / 2;
    const double coupure = delta + 0.75 * std::max(plan.debit, 300.0);
    const double transition = std::min(600.0, coupure / 2);
    const auto z = bande_de_base_fir(y, fe, fc, coupure, transition);
    const double bit = fe / plan.debit;
    // Phase and levels are taken this far inside the edges, where the filter sees the burst alone.
    const double bord = std::max(bit, double(demi_longueur_fir(fe, transition)));

    std::vector<double> a(z.size());
    for (std::size_t k = 0; k < z.size(); ++k) a[k] = std::abs(z[k]);
    const auto b = bords(a, indice(debut_s) - i0, std::min(indice(fin_s), i1) - i0,
                         static_cast<std::size_t>(std::max(2.0, std::min(bit, 0.002 * fe))));
    if (!b) return std::nullopt;

    // Frequency about fc, Hz, and the sign that makes a mark positive.
    std::vector<double> d(z.size(), 0.0);
    for (std::size_t k = 1; k < z.size(); ++k) d[k] = std::arg(z[k] * std::conj(z[k - 1])) * fe / (2 * std::numbers::pi);
    const int signe = plan.marque > plan.espace ? 1 : -1;
    const auto ia = static_cast<std::size_t>(std::ceil(b->debut)) + 2, ib = static_cast<std::size_t>(b->fin) - 1;
    if (ib <= ia) return std::nullopt;
    // Tones off their nominal middle would move each kind of transition its own way: the frequency is cut at
    // the middle of its two clusters instead.
    const double milieu = centre_tons(d, ia, ib, (plan.marque - plan.espace) / 2);
    for (auto& v : d) v -= milieu;
    // Baudot's stop lasts a bit and a half: its bits are read on a grid of half bits.
    const double pas = plan.caracteres ? bit : bit / 2;
    const auto c = cadence(transitions(d, ia, ib, pas), pas);
    if (!c) return std::nullopt;

    MesuresFsk m;
    m.debut_s = debut_x_s + (double(i0) + b->debut) / fe;
    m.fin_s = debut_x_s + (double(i0) + b->fin) / fe;
    m.debit_bit_s = fe / c->b * pas / bit;
    const long premier = std::lround((b->debut - c->a) / c->b);
    const long dernier = std::lround((b->fin - c->a) / c->b) - 1;
    if (dernier <= premier) return std::nullopt;
    const auto bits = lire_bits(d, *c, premier, dernier, signe);
    auto valeur = [&](double i) {  // the bit holding sample position i, 1 for mark
        const long k = static_cast<long>(std::floor((i - c->a) / c->b)) - premier;
        return bits[static_cast<std::size_t>(std::clamp<long>(k, 0, static_cast<long>(bits.size()) - 1))];
    };

    // Phase over the burst less the filter's reach at each edge: φ = φ0 + ωm·M + ωs·S, M and S the samples spent
    // in each tone. A transmitter switches tones at a bit's exact edge or at the first sample after it: both
    // are fitted, the closer kept.
    const auto pa = static_cast<std::size_t>(std::ceil(b->debut + bord)), pb = static_cast<std::size_t>(b->fin - bord);
    if (pb > pa + 8) {
        const auto phi = phase_deroulee(z, pa, pb);
        std::optional<Phase> meilleure;
        for (const bool aux_echantillons : {false, true}) {
            std::vector<double> ms(phi.size()), ss(phi.size());
            double mcum = 0, scum = 0;
            for (std::size_t k = 0; k < phi.size(); ++k) {
                ms[k] = mcum, ss[k] = scum;
                const double u = double(pa + k), v = u + 1;
                if (aux_echantillons) {
                    (valeur(u + 1e-9) ? mcum : scum) += 1;
                    continue;
                }
                // The step split between the bits it crosses.
                const double limite = c->a + std::ceil((u - c->a) / c->b + 1e-12) * c->b;  // next edge after u
                const double avant = std::min(v, limite) - u;
                (valeur(u + avant / 2) ? mcum : scum) += avant;
                if (avant < 1) (valeur(v - (1 - avant) / 2) ? mcum : scum) += 1 - avant;
            }
            const auto p = ajuster_phase(phi, ms, ss);
            if (p && (!meilleure || p->residu < meilleure->residu)) meilleure = p;
        }
        if (meilleure) {
            m.freq_marque_hz = fc + meilleure->wm * fe / (2 * std::numbers::pi);
            m.freq_espace_hz = fc + meilleure->ws * fe / (2 * std::numbers::pi);
        }
    }

    // Levels over the middle half of each bit, less the noise beside the burst.
    double pm = 0, ps = 0;
    long nm = 0, ns = 0;
    for (long k = premier; k <= dernier; ++k) {
        const bool marque = bits[static_cast<std::size_t>(k - premier)] != 0;
        for (auto i = static_cast<long>(std::ceil(c->a + (double(k) + 0.25) * c->b));
             i <= static_cast<long>(std::floor(c->a + (double(k) + 0.75) * c->b)); ++i) {
            if (double(i) < b->debut + bord || double(i) > b->fin - bord) continue;
            const double p = std::norm(z[static_cast<std::size_t>(i)]);
            if (marque)
                pm += p, ++nm;
            else
                ps += p, ++ns;
        }
    }
    const auto marge = static_cast<long>(marge_filtre_s * fe);
    auto bruit_entre = [&](long u, long v) -> std::optional<double> {
        u = std::max(u, 0L), v = std::min(v, static_cast<long>(z.size()));
        if (v - u < static_cast<long>(0.004 * fe)) return std::nullopt;
        double s = 0;
        for (long i = u; i < v; ++i) s += std::norm(z[static_cast<std::size_t>(i)]);
        return s / double(v - u);
    };
    const auto avant = bruit_entre(0, static_cast<long>(b->debut) - marge);
    const auto apres = bruit_entre(static_cast<long>(b->fin) + marge, static_cast<long>(z.size()));
    double bruit = 0;
    if (avant && apres)
        bruit = std::min(*avant, *apres);
    else if (avant || apres)
        bruit = avant ? *avant : *apres;
    if (nm) m.niveau_marque_dbfs = niveau_dbfs(std::max(pm / double(nm) - bruit, pm / double(nm) * 1e-3));
    if (ns) m.niveau_espace_dbfs = niveau_dbfs(std::max(ps / double(ns) - bruit, ps / double(ns) * 1e-3));

    if (plan.caracteres) compter(bits, m);
    return m;
}

}  // namespace recepteur::inline mesures
