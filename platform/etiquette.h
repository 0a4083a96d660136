// The labels of both windows: bold "MS Sans Serif" at a pixel size, in the
// window-text colour or red, placed at a pixel position and sized to their
// text.
#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace plateforme {

enum class Couleur { texte, rouge };

QLabel* creer_etiquette(QWidget* parent, const char* nom, const QString& texte, int gauche, int haut, int pixels,
                        Couleur couleur);

// "MS Sans Serif" (substituted at start-up) at a pixel size.
QFont police_ms(int pixels, bool gras);

}  // namespace plateforme
