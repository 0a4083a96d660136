// The history as a table model: one row per call, newest first (time, number as its country writes it or
// why it is missing, the name shown, the network's and the book's, standard, check), over the calls the
// history file gives for the search text.
#pragma once

#include "analyser/appels/historique.h"

#include <QAbstractTableModel>

#include <vector>

namespace veille {

enum class Colonne { heure, numero, nom, nom_reseau, nom_carnet, norme, controle };
inline constexpr int nombre_colonnes = 7;

class ModeleHistorique : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeleHistorique(appels::Historique& historique, std::string pays, QObject* parent = nullptr);

    void recharger(const QString& filtre);
    const appels::Appel& appel(int ligne) const { return appels_[static_cast<std::size_t>(ligne)].appel; }
    QString texte(int ligne, Colonne c) const;
    // The rows given as CSV (RFC 4180, heading first).
    QString csv(const std::vector<int>& lignes) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    appels::Historique& historique_;
    std::string pays_;
    QString filtre_;
    std::vector<appels::AppelGarde> appels_;
};

}  // namespace veille
