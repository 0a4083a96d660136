// The watcher's settings dialog (tray menu "Réglages…"): the address book (typed or chosen in a file dialog),
// the country of numbers written without their code, the MQTT address. OK hands the three to `appliquer`,
// which gives back why they cannot be used (shown in the error box, the dialog stays) or nothing.
#pragma once

#include "platform/dialogue_fichier.h"

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;

namespace veille {

class DialogueReglages : public QDialog {
    Q_OBJECT
public:
    using Appliquer = std::function<std::string(const QString& carnet, const QString& pays, const QString& mqtt)>;
    DialogueReglages(const QString& carnet, const QString& pays, const QString& mqtt, Appliquer appliquer,
                     QWidget* parent = nullptr);

    void accept() override;

private:
    QLineEdit *carnet_, *pays_, *mqtt_;
    Appliquer appliquer_;
    plateforme::DialogueFichier choix_;
};

}  // namespace veille
