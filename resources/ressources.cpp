#include "ressources.h"

#include <QString>

namespace ressources {

QPixmap charger_bitmap(const char* nom) { return QPixmap(QStringLiteral(":/") + QString::fromUtf8(nom)); }

QIcon charger_icone(const char* nom) { return QIcon(charger_bitmap(nom)); }

}  // namespace ressources
