// A time axis under a view: ticks at a round step (1, 2 or 5 times a power of ten; from a minute on, a clock's
// steps read as m:ss or h:mm:ss) chosen so that their labels do not overlap, for the overview and the detailed
// view alike.
#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace fenetre_recepteur {

// A tick's label: "12.5 s", or as a clock ("1:02:03.5") when `horloge`.
QString etiquette_temps(double t, int decimales, bool horloge);

void dessiner_axe_temps(QPainter& p, const QRect& zone, double debut_s, double fin_s);

}  // namespace fenetre_recepteur
