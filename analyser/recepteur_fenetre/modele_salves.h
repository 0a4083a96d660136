// The table of bursts as a Qt model: one row per burst in time order (then channel), the columns of
// tableau_salves.h; failed bursts in red on a pale red ground, doubtful ones (their check holding) in amber.
// Qt::UserRole gives the sort key (numbers for numeric columns) for a QSortFilterProxyModel. Each burst's
// message is read once, as the burst comes, and kept beside it for its cells and its detail.
#pragma once

#include "recepteur/message/message_recu.h"
#include "recepteur/salve/salve.h"

#include <QAbstractTableModel>

#include <vector>

namespace fenetre_recepteur {

class ModeleSalves : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void vider();
    // In its place by time, then channel.
    void ajouter(const recepteur::Salve& s);
    void remplacer(std::vector<recepteur::Salve> salves);
    const std::vector<recepteur::Salve>& salves() const { return salves_; }
    // The message of the burst of row `ligne`, as recepteur::interpreter() read it.
    const recepteur::MessageRecu& message(std::size_t ligne) const { return messages_[ligne]; }

private:
    std::vector<recepteur::Salve> salves_;
    std::vector<recepteur::MessageRecu> messages_;  // salves_'s, row for row
};

}  // namespace fenetre_recepteur
