// Tavolin: the application titled "Tavolin", its one window, the event loop;
// with --normes, the test-bench window of the standards instead. --help and
// --version answer without a display.
#include "fenetre_normes.h"
#include "fenetre_tavolin.h"
#include "textes_tavolin.h"

#include "platform/application.h"
#include "platform/fichiers.h"
#include "platform/version.h"
#include "resources/ressources.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    plateforme::garnir_descripteurs_standard();
    // Before Qt, which needs a display: the options that only print.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(tavolin::textes_lancement::usage, stdout);
            std::fputs(tavolin::textes_lancement::aide, stdout);
            return 0;
        }
        if (std::string_view(argv[i]) == "--version") {
            std::printf("tavolin %s\n", plateforme::version);
            return 0;
        }
    }
    // A file-size limit fails the write ("Disque plein") instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    plateforme::preparer_application(app, tavolin::textes_tavolin::titre);
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--normes") {
            plateforme::nommer_programme("tavolin-normes");
            QApplication::setWindowIcon(ressources::charger_icone(ressources::icone_tavolin_normes));
            tavolin::FenetreNormes fenetre;
            fenetre.show();
            return app.exec();
        }
    plateforme::nommer_programme("tavolin");
    QApplication::setWindowIcon(ressources::charger_icone(ressources::icone_tavolin));
    tavolin::TForm1 Form1;
    Form1.show();
    return app.exec();
}
