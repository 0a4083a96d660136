#include "modele_salves.h"

#include "tableau_salves.h"
#include "textes_fenetre_recepteur.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace fenetre_recepteur {

namespace {

bool avant(const recepteur::Salve& a, const recepteur::Salve& b) {
    return a.debut_s != b.debut_s ? a.debut_s < b.debut_s : a.canal < b.canal;
}

// A burst whose check holds though its verdict is doubtful: amber, not the red of a failed check.
bool douteuse(const recepteur::Salve& s) { return recepteur::verdict_salve(s) == recepteur::Verdict::douteux; }

}  // namespace

int ModeleSalves::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(salves_.size());
}

int ModeleSalves::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nombre_colonnes; }

QVariant ModeleSalves::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& s = salves_[static_cast<std::size_t>(index.row())];
    const auto& m = messages_[static_cast<std::size_t>(index.row())];
    const int rang = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(texte_cellule(s, m, rang, index.column()));
    case Qt::UserRole: {
        if (auto cle = cle_numerique(s, rang, index.column())) return *cle;
        return QString::fromStdString(texte_cellule(s, m, rang, index.column()));
    }
    case Qt::TextAlignmentRole:
        if (cle_numerique(s, rang, index.column())) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (!s.controle_ok) return QBrush(douteuse(s) ? QColor(140, 80, 0) : QColor(170, 0, 0));
        return {};
    case Qt::BackgroundRole:
        if (!s.controle_ok) return QBrush(douteuse(s) ? QColor(255, 240, 205) : QColor(255, 228, 228));
        return {};
    }
    return {};
}

QVariant ModeleSalves::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= nombre_colonnes)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(section == c_temps ? textes::colonne_temps : textes::colonnes[section]);
}

void ModeleSalves::vider() {
    beginResetModel();
    salves_.clear();
    messages_.clear();
    endResetModel();
}

void ModeleSalves::ajouter(const recepteur::Salve& s) {
    const auto ou = std::upper_bound(salves_.begin(), salves_.end(), s, avant);
    const int ligne = static_cast<int>(ou - salves_.begin());
    beginInsertRows({}, ligne, ligne);
    salves_.insert(ou, s);
    messages_.insert(messages_.begin() + ligne, recepteur::interpreter(s));
    endInsertRows();
    // The rank column of the rows below changes.
    if (ligne + 1 < rowCount()) emit dataChanged(index(ligne + 1, c_rang), index(rowCount() - 1, c_rang));
}

void ModeleSalves::remplacer(std::vector<recepteur::Salve> salves) {
    beginResetModel();
    salves_ = std::move(salves);
    std::stable_sort(salves_.begin(), salves_.end(), avant);
    messages_.clear();
    messages_.reserve(salves_.size());
    for (const auto& s : salves_) messages_.push_back(recepteur::interpreter(s));
    endResetModel();
}

}  // namespace fenetre_recepteur
