#include "fsk_mesure.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace recepteur::fsk {

MesureSalve mesurer_salve(const std::vector<Caractere>& cars, double fs) {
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
    m.rsb_db = mediane > 0 ? 10 * std::log10(mediane) : -100;
    m.rsb_4k_db = m.rsb_db + 10 * std::log10(fs / 2 / 4000.0);
    // Log-likelihood of a noncoherent sequence decision: 2 A |z| / sigma².
    m.echelle = bruit > 0 ? 2 * m.amplitude / bruit : 0;
    return m;
}

double niveau_dbfs(const SommesFsk& s, double debut, double fin, double puissance) {
    const double e = s.present(debut) ? s.energie(debut, fin) / std::max(fin - debut, 1.0) : puissance;
    return e > 0 ? 10 * std::log10(2 * e) : -200;
}

}  // namespace recepteur::fsk
