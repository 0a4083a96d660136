#include "dialogue_fichier.h"

#include <QStringList>

#include <memory>

namespace plateforme {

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
        if (!dernier.isEmpty()) dialogue->selectFile(dernier);
        if (dialogue->exec() != QDialog::Accepted) return std::nullopt;
        choisis = dialogue->selectedFiles();
    }  // gone, with its completer's list, before the command goes on
    if (choisis.isEmpty()) return std::nullopt;
    dernier = choisis.first();
    return dernier;
}

}  // namespace plateforme
