// The file dialogs of both windows. A QFileDialog kept and shown again leaves
// its completer's list on the screen after a name is typed and Return pressed,
// and that list then swallows the next click. So each use creates its own
// dialog, as QFileDialog::getOpenFileName does, and destroys it before the
// command goes on; what a dialog keeps between uses (its options and the name
// chosen last, offered again) lives here.
#pragma once

#include <QFileDialog>
#include <QString>

#include <optional>

class QWidget;

namespace plateforme {

struct DialogueFichier {
    QString nom_objet;  // the dialog's objectName while it is shown
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fichiers = QFileDialog::AnyFile;
    QString filtre;   // none when empty
    QString suffixe;  // none when empty
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    QString dernier;               // full name chosen last
    bool liste_francaise = false;  // the list's types, sizes and dates in French
    QString propose;  // offered in dernier's folder (alone: in the current one), in place of dernier; none when empty

    // Shows a new modal dialog over `parent`: the chosen full name, or
    // nothing when the user cancels.
    std::optional<QString> executer(QWidget* parent);
};

}  // namespace plateforme
