// Test helpers for the windows: a gtest main that runs under offscreen Qt with
// HOME and the XDG folders in a temporary folder, and answers for the real
// modal dialogs, found from a timer while they run.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <ostream>

class QWidget;

// gtest prints QStrings as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tests_qt {

// Waits, running the event loop, until `condition` holds or `ms` pass; false
// when it never held.
template <class C>
bool attendre(C condition, int ms = 5000) {
    QDeadlineTimer limite(ms);
    while (!condition()) {
        if (limite.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

// Runs `action` once on the next modal widget that becomes the active window
// and is accepted by `convient`, polling every 10 ms, until the test ends.
void quand_modal(std::function<bool(QWidget*)> convient, std::function<void(QWidget*)> action);

// The next file dialog: type `nom` into its name field and press Return.
void repondre_fichier(const QString& nom);
// The next file dialog: cancel it.
void annuler_fichier();
// The next file dialog answered as a person does: `nom` typed key by key into
// the name field, the completer's list left to come and go, then Return to
// whatever has the keyboard (the list, when it is open).
void taper_fichier(const QString& nom);

// The popups left on the screen: the active popup and any visible popup
// window (a completer's list), by class name.
QStringList popups_visibles();

struct BoiteVue {
    QString titre;
    QString texte;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    int boutons = 0;
    bool vue = false;
};
// The next message box: record what it shows into *vue, then click OK.
void repondre_boite(BoiteVue* vue);

// The temporary folder that HOME points at for this test run.
QString dossier_temporaire();

}  // namespace tests_qt
