// The history window: the calls in a table (newest first), a search over numbers and names, the selected rows
// copied (tab-separated) or exported as CSV, and "Rappeler", which opens the selected number as a tel: link
// (the desktop's telephony program answers it); "Importer un journal…" hands a --journal file to `importer`.
#pragma once

#include "modele_historique.h"

#include "platform/dialogue_fichier.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace veille {

class FenetreHistorique : public QWidget {
    Q_OBJECT
public:
    FenetreHistorique(appels::Historique& historique, std::string pays, QWidget* parent = nullptr);

    void recharger();
    ModeleHistorique& modele() { return *modele_; }
    QTableView* table() const { return table_; }

    void copier();
    void exporter();
    void rappeler();
    void importer_journal();

    // Imports a journal; the French reason when it cannot, or "".
    std::function<std::string(const QString&)> importer;

private:
    std::vector<int> lignes_choisies() const;

    std::string pays_;
    ModeleHistorique* modele_;
    QLineEdit* recherche_;
    QTableView* table_;
    QLabel* compte_;
    QPushButton *copier_, *exporter_, *rappeler_, *importer_;
    plateforme::DialogueFichier dialogue_, dialogue_journal_;
};

}  // namespace veille
