#include "boite_erreur.h"

#include <QApplication>
#include <QMessageBox>

namespace plateforme {

void montrer_erreur(QWidget* parent, const std::string& texte) {
    QMessageBox boite(QMessageBox::Critical, QApplication::applicationName(),
                      QString::fromStdString(texte_boite(texte)), QMessageBox::Ok, parent);
    boite.exec();
}

}  // namespace plateforme
