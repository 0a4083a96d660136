#include "onglets_recepteur.h"

#include "fenetre_recepteur.h"
#include "textes_fenetre_recepteur.h"

#include "platform/boite_erreur.h"

#include <QFileInfo>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

namespace fenetre_recepteur {

namespace t = textes;

OngletsRecepteur::OngletsRecepteur(const QStringList& fichiers, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("onglets_recepteur"));
    setWindowTitle(QString::fromUtf8(t::titre) + QString::fromUtf8(t::separateur_titre) +
                   QString::number(fichiers.size()) + QString::fromUtf8(t::fichiers));
    onglets_ = new QTabWidget;
    onglets_->setDocumentMode(true);
    onglets_->setUsesScrollButtons(true);
    setCentralWidget(onglets_);
    erreurs_.resize(static_cast<std::size_t>(fichiers.size()));
    restantes_ = static_cast<int>(fichiers.size());
    for (int k = 0; k < fichiers.size(); ++k) {
        auto* f = new FenetreRecepteur;
        f->setWindowFlags(Qt::Widget);
        f->differer_erreurs(true);
        onglets_->addTab(f, QFileInfo(fichiers[k]).fileName());
        onglets_->setTabToolTip(k, QFileInfo(fichiers[k]).absoluteFilePath());
        connect(f, &FenetreRecepteur::erreur, this, [this, k](const QString& texte) {
            erreurs_[static_cast<std::size_t>(k)] = texte;
            onglets_->setTabIcon(k, style()->standardIcon(QStyle::SP_MessageBoxWarning));
        });
        connect(f, &FenetreRecepteur::lecture_finie, this, [this, k] { une_lue(k); });
        // Another file opened in the tab names it.
        connect(f, &QWidget::windowTitleChanged, this, [this, f](const QString& titre) {
            onglets_->setTabText(onglets_->indexOf(f), titre.section(QString::fromUtf8(t::separateur_titre), -1));
        });
        const QString chemin = fichiers[k];
        QTimer::singleShot(0, f, [f, chemin] { f->ouvrir(chemin); });
    }
    resize(1100, 760);
}

FenetreRecepteur* OngletsRecepteur::fenetre(int k) const {
    return qobject_cast<FenetreRecepteur*>(onglets_->widget(k));
}

QStringList OngletsRecepteur::erreurs() const {
    QStringList r;
    for (const auto& e : erreurs_)
        if (!e.isEmpty()) r << e;
    return r;
}

// Once the last reading has ended, its errors in one box; a window's later errors (an export, a sound) are
// its own again.
void OngletsRecepteur::une_lue(int k) {
    auto* f = fenetre(k);
    if (!f || !f->erreurs_differees()) return;
    f->differer_erreurs(false);
    if (--restantes_ > 0) return;
    const QStringList e = erreurs();
    if (!e.isEmpty()) plateforme::montrer_erreur(this, e.join(QStringLiteral("\n")).toStdString());
    emit toutes_lues();
}

}  // namespace fenetre_recepteur
