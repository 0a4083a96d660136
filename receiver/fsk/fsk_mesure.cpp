#include "recepteur/fsk/fsk_mesure.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace recepteur::inline fsk {

namespace {

// G x = r for a 3 x 3 symmetric positive matrix (Cramer's rule); false when singular.
bool resoudre(const double (&G)[3][3], const double (&r)[3], double (&x)[3]) {
    auto det = [](const double(&a)[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(G);
    if (!(std::abs(d) > 1e-12)) return false;
    for (int c = 0; c < 3; ++c) {
        double a[3][3];
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) a[p][q] = q == c ? r[p] : G[p][q];
        x[c] = det(a) / d;
    }
    return true;
}

}  // namespace

MesureSalve mesurer_salve(const std::vector<Caractere>& cars, double bande_bruit, double bande_fichier) {
    double somme_a = 0, somme_p = 0, somme_rho = 0;
    std::vector<double> rapports;
    for (const auto& c : cars) {
        const double a = 2 * c.module / c.n, pw = c.energie / c.n;
        somme_a += a;
        somme_p += pw;
        somme_rho += c.rho;
        rapports.push_back(a * a / 2 / std::max(pw - a * a / 2, 1e-4 * a * a / 2));
    }
    const double nb = double(cars.size());
    MesureSalve m;
    m.amplitude = somme_a / nb;
    m.puissance = somme_p / nb;
    m.rho = somme_rho / nb;
    const double s = m.amplitude * m.amplitude / 2;
    const double bruit = std::max(m.puissance - s, 1e-4 * s);
    std::nth_element(rapports.begin(), rapports.begin() + std::ptrdiff_t(rapports.size() / 2), rapports.end());
    const double mediane = rapports[rapports.size() / 2];
    // Measured over the working samples' noise bandwidth; the recording's band holds more of the same noise.
    const double rsb = mediane > 0 ? 10 * std::log10(mediane) : -100;
    m.rsb_db = bande_bruit == bande_fichier ? rsb : rsb + 10 * std::log10(bande_bruit / bande_fichier);
    m.rsb_4k_db = rsb + 10 * std::log10(bande_bruit / 4000.0);
    // Log-likelihood of a noncoherent sequence decision: 2 A |z| / sigma².
    m.echelle = bruit > 0 ? 2 * m.amplitude / bruit : 0;
    return m;
}

double rapport_marque(const SommesFsk& s, const ModeleBits& m, double debut, double fin) {
    const auto N = std::int64_t(std::lround(8 * m.T));
    const double w = deux_pi * m.f_m / s.fs;
    std::vector<double> rapports;
    for (auto b = std::int64_t(std::ceil(std::max(debut, 0.0))); double(b + N) <= fin; b += N) {
        if (!s.present(double(b)) || !s.dispo(double(b + N))) continue;
        // Least squares over [1, cos, sin]: normal equations G x = r.
        double G[3][3] = {}, r[3] = {}, e = 0;
        cplx z(1, 0);
        const cplx pas = std::polar(1.0, w);
        for (std::int64_t i = 0; i < N; ++i, z *= pas) {
            const std::size_t j = std::size_t(b + i);
            const double y = s.cumul[(j + 1) & s.masque].v[9] - s.cumul[j & s.masque].v[9];
            const double f[3] = {1.0, z.real(), z.imag()};
            for (int p = 0; p < 3; ++p) {
                r[p] += y * f[p];
                for (int q = 0; q < 3; ++q) G[p][q] += f[p] * f[q];
            }
            e += y * y;
        }
        double x[3];
        if (!resoudre(G, r, x)) continue;
        const double ajuste = x[0] * r[0] + x[1] * r[1] + x[2] * r[2];
        const double u = (x[1] * x[1] + x[2] * x[2]) / 2, v = std::max(e - ajuste, 0.0) / double(N - 3);
        if (u > 0) rapports.push_back(u / std::max(v, 1e-5 * u));
    }
    // The median: the first windows may still hold the seizure's last bits.
    if (rapports.size() < 3) return NAN;
    std::nth_element(rapports.begin(), rapports.begin() + std::ptrdiff_t(rapports.size() / 2), rapports.end());
    return rapports[rapports.size() / 2];
}

double rsb_fichier_db(const SommesFsk& s, double rapport) {
    return 10 * std::log10(rapport) + 10 * std::log10(s.bande_bruit / s.bande_fichier);
}

double niveau_dbfs(const SommesFsk& s, double debut, double fin, double puissance) {
    const double e = s.present(debut) ? s.energie(debut, fin) / std::max(fin - debut, 1.0) : puissance;
    return e > 0 ? 10 * std::log10(2 * e) : -200;
}

}  // namespace recepteur::inline fsk
