// Ostrevy: the application titled "Ostrevy", its one window, the event loop
// until the window is closed.
#include "fenetre_ostrevy.h"
#include "textes_ostrevy.h"

#include "platform/application.h"
#include "resources/ressources.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    plateforme::preparer_application(app, ostrevy::textes_ostrevy::titre);
    app.setWindowIcon(ressources::charger_icone(ressources::icone_ostrevy));
    ostrevy::TForm1 Form1;
    Form1.show();
    return app.exec();
}
