// The error box: a critical message box captioned with the application title,
// one OK button, the error's text with its full stop. executer_commande is the
// one guard every command of both windows runs in.
#pragma once

#include "erreur.h"

#include <string>

class QWidget;

namespace plateforme {

void montrer_erreur(QWidget* parent, const std::string& texte);

template <class Commande>
void executer_commande(QWidget* parent, Commande&& commande) {
    try {
        commande();
    } catch (const Erreur& e) {
        montrer_erreur(parent, e.texte());
    }
}

}  // namespace plateforme
