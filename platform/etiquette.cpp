#include "etiquette.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

namespace plateforme {

QFont police_ms(int pixels, bool gras) {
    QFont police(QStringLiteral("MS Sans Serif"));
    police.setPixelSize(pixels);
    police.setBold(gras);
    return police;
}

QLabel* creer_etiquette(QWidget* parent, const char* nom, const QString& texte, int gauche, int haut, int pixels,
                        Couleur couleur) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QString::fromLatin1(nom));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFont(police_ms(pixels, true));
    if (couleur == Couleur::rouge) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        l->setPalette(p);
    }
    l->move(gauche, haut);
    l->adjustSize();
    return l;
}

}  // namespace plateforme
