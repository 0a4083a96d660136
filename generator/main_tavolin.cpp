// Tavolin: the application titled "Tavolin", its one window, the event loop;
// with --normes, the test-bench window of the standards instead.
#include "fenetre_normes.h"
#include "fenetre_tavolin.h"
#include "textes_tavolin.h"

#include "platform/application.h"
#include "platform/fichiers.h"
#include "resources/ressources.h"

#include <QApplication>

#include <csignal>
#include <string_view>

int main(int argc, char** argv) {
    plateforme::garnir_descripteurs_standard();
    // A file-size limit fails the write ("Disque plein") instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    plateforme::preparer_application(app, tavolin::textes_tavolin::titre);
    QGuiApplication::setDesktopFileName(QStringLiteral("tavolin"));
    QApplication::setWindowIcon(ressources::charger_icone(ressources::icone_tavolin));
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--normes") {
            QGuiApplication::setDesktopFileName(QStringLiteral("tavolin-normes"));
            tavolin::FenetreNormes fenetre;
            fenetre.show();
            return app.exec();
        }
    tavolin::TForm1 Form1;
    Form1.show();
    return app.exec();
}
