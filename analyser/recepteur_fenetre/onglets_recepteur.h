// Several recordings named at once (ostrevy --recepteur A B C...): one window with a tab per file, each tab a
// receiver window of its own (fenetre_recepteur.h) reading its file in its own thread. The files that cannot be
// read are gathered into one message box once every reading has ended, instead of a box per file, and their
// tabs are marked.
#pragma once

#include <QMainWindow>
#include <QStringList>

class QTabWidget;

namespace fenetre_recepteur {

class FenetreRecepteur;

class OngletsRecepteur : public QMainWindow {
    Q_OBJECT
public:
    explicit OngletsRecepteur(const QStringList& fichiers, QWidget* parent = nullptr);

    QTabWidget* onglets() const { return onglets_; }
    FenetreRecepteur* fenetre(int k) const;
    // The errors of the readings that have ended, in the order of the files.
    QStringList erreurs() const;
    bool lectures_finies() const { return restantes_ == 0; }

signals:
    void toutes_lues();

private:
    void une_lue(int k);

    QTabWidget* onglets_;
    std::vector<QString> erreurs_;  // one per file, empty when it was read
    int restantes_ = 0;
};

}  // namespace fenetre_recepteur
