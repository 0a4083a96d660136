#include "dialogue_fichier.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStringList>

#include <memory>

namespace plateforme {

namespace {

// The dialog's list in the program's language and locale: Qt's own French
// translation leaves the type of a folder ("Folder") and the size ("bytes")
// in English, and the model writes dates in the system's locale.
class ListeFichiersFr : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& i, int role) const override {
        const auto* fichiers = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !fichiers || i.column() == 0) return QIdentityProxyModel::data(i, role);
        const QFileInfo f = fichiers->fileInfo(mapToSource(i));
        const QLocale ici;
        switch (i.column()) {
        case 1: return f.isDir() ? QString() : ici.formattedDataSize(f.size(), 1, QLocale::DataSizeTraditionalFormat);
        case 2: return f.isDir() ? QStringLiteral("Dossier") : QIdentityProxyModel::data(i, role);
        case 3: return ici.toString(f.lastModified(), QLocale::ShortFormat);
        default: return QIdentityProxyModel::data(i, role);
        }
    }
};

}  // namespace

std::optional<QString> DialogueFichier::executer(QWidget* parent) {
    QStringList choisis;
    {
        auto dialogue = std::make_unique<QFileDialog>(parent);
        dialogue->setObjectName(nom_objet);
        dialogue->setOptions(options);
        dialogue->setFileMode(fichiers);
        dialogue->setAcceptMode(mode);
        if (!filtre.isEmpty()) dialogue->setNameFilter(filtre);
        if (!suffixe.isEmpty()) dialogue->setDefaultSuffix(suffixe);
        if (liste_francaise) dialogue->setProxyModel(new ListeFichiersFr(dialogue.get()));
        if (!propose.isEmpty()) {
            const QFileInfo p(propose);
            if (p.isAbsolute())
                dialogue->setDirectory(p.absolutePath());
            else if (!dernier.isEmpty())
                dialogue->setDirectory(QFileInfo(dernier).absolutePath());
            dialogue->selectFile(p.fileName());
        } else if (!dernier.isEmpty()) {
            dialogue->selectFile(dernier);
        }
        if (dialogue->exec() != QDialog::Accepted) return std::nullopt;
        choisis = dialogue->selectedFiles();
    }  // gone, with its completer's list, before the command goes on
    if (choisis.isEmpty()) return std::nullopt;
    dernier = choisis.first();
    return dernier;
}

}  // namespace plateforme
