// A time axis in seconds under a view: ticks at a round step (1, 2 or 5 times a power of ten) chosen so that
// their labels do not overlap, for the overview and the detailed view alike.
#pragma once

#include <QRect>

class QPainter;

namespace fenetre_recepteur {

void dessiner_axe_temps(QPainter& p, const QRect& zone, double debut_s, double fin_s);

}  // namespace fenetre_recepteur
