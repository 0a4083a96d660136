#include "axe_temps.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace fenetre_recepteur {

QString etiquette_temps(double t, int decimales, bool horloge) {
    if (!horloge) return QString::number(t, 'f', decimales) + QStringLiteral(" s");
    const double echelle = std::pow(10, decimales);
    const auto unites = static_cast<long long>(std::llround(std::max(0.0, t) * echelle));
    const long long entier = static_cast<long long>(unites / static_cast<long long>(echelle));
    const long long h = entier / 3600, m = entier / 60 % 60;
    const double s = double(entier % 60) + double(unites % static_cast<long long>(echelle)) / echelle;
    const QString secondes = decimales > 0 ? QString::asprintf("%0*.*f", decimales + 3, decimales, s)
                                           : QString::asprintf("%02lld", entier % 60);
    return h > 0 ? QString::asprintf("%lld:%02lld:", h, m) + secondes : QString::asprintf("%lld:", m) + secondes;
}

void dessiner_axe_temps(QPainter& p, const QRect& zone, double debut_s, double fin_s) {
    const double etendue = fin_s - debut_s;
    if (etendue <= 0 || zone.width() < 10) return;
    // From a minute on, the labels read as a clock, at steps a clock has.
    const bool horloge = fin_s >= 60;
    // About one label every 90 pixels.
    const double brut = etendue * 90 / zone.width();
    const double puissance = std::pow(10, std::floor(std::log10(brut)));
    double pas = puissance;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * puissance >= brut) {
            pas = m * puissance;
            break;
        }
    if (horloge && brut > 1)
        for (double m : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0,
                         14400.0, 28800.0, 86400.0})
            if (m >= brut) {
                pas = m;
                break;
            }
    const int decimales = std::max(0, static_cast<int>(-std::floor(std::log10(pas) + 1e-9)));
    p.setPen(QColor(80, 80, 80));
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    for (double t = std::ceil(debut_s / pas) * pas; t <= fin_s + pas * 1e-6; t += pas) {
        const int x = zone.left() + static_cast<int>(std::lround((t - debut_s) / etendue * (zone.width() - 1)));
        p.drawLine(x, zone.top(), x, zone.top() + 3);
        const QString texte = etiquette_temps(t, decimales, horloge);
        // The end labels stay inside the axis.
        const int gauche = std::clamp(x - 45, zone.left(), zone.right() - 90);
        const int alignement = gauche == zone.left() && x - 45 < gauche         ? Qt::AlignLeft
                               : gauche == zone.right() - 90 && x - 45 > gauche ? Qt::AlignRight
                                                                                : Qt::AlignHCenter;
        p.drawText(QRect(gauche, zone.top() + 3, 90, zone.height() - 3), alignement | Qt::AlignTop, texte);
    }
}

}  // namespace fenetre_recepteur
