// Ostrevy: the application titled "Ostrevy", its one window, the event loop
// until the window is closed. A file named on the command line is analysed
// once the window is shown, as if chosen in the dialog; --help and --version
// answer without a display. Exit 2 on a usage error. With --recepteur, the
// receiver window instead, one for each file named (or one empty).
#include "fenetre_ostrevy.h"
#include "recepteur_fenetre/fenetre_recepteur.h"
#include "recepteur_fenetre/onglets_recepteur.h"
#include "recepteur_fenetre/textes_fenetre_recepteur.h"
#include "textes_ostrevy.h"
#include "veille/textes_veille.h"
#include "veille/veille.h"

#include "platform/application.h"
#include "platform/fichiers.h"
#include "platform/version.h"
#include "resources/ressources.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

namespace t = ostrevy::textes_lancement;

int erreur_usage(const char* texte, const char* arg) {
    std::fprintf(stderr, "%s%s%s\n%s", t::prefixe, texte, arg, t::usage);
    return 2;
}

// ostrevy --recepteur [--] [FICHIER...]: the receiver window; several files in one window, a tab each.
int lancer_recepteur(QApplication& app, int argc, char** argv) {
    QStringList fichiers;
    bool options = true;
    for (int k = 1; k < argc; ++k) {
        const char* arg = argv[k];
        if (options && std::strcmp(arg, fenetre_recepteur::textes::option_recepteur) == 0) continue;
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            return erreur_usage(t::option_inconnue, arg);
        } else {
            fichiers << QFile::decodeName(arg);
        }
    }
    plateforme::preparer_application(app, ostrevy::textes_ostrevy::titre);
    plateforme::nommer_programme(fenetre_recepteur::textes::nom_application);
    app.setWindowIcon(ressources::charger_icone(ressources::icone_ostrevy_recepteur));
    if (fichiers.size() > 1) {
        fenetre_recepteur::OngletsRecepteur onglets(fichiers);
        onglets.show();
        return app.exec();
    }
    fenetre_recepteur::FenetreRecepteur fenetre;
    fenetre.show();
    if (!fichiers.isEmpty()) {
        const QString f = fichiers.first();
        QTimer::singleShot(0, &fenetre, [&fenetre, f] { fenetre.ouvrir(f); });
    }
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    plateforme::garnir_descripteurs_standard();
    // Before Qt, which needs a display: the options that only print.
    for (int k = 1; k < argc && std::strcmp(argv[k], "--") != 0; ++k) {
        if (std::strcmp(argv[k], "--help") == 0) {
            std::fputs(t::usage, stdout);
            std::fputs(t::aide, stdout);
            std::fputs(fenetre_recepteur::textes::aide_lancement, stdout);
            std::fputs(veille::textes::aide, stdout);
            return 0;
        }
        if (std::strcmp(argv[k], "--version") == 0) {
            std::printf("ostrevy %s\n", plateforme::version);
            return 0;
        }
    }

    QApplication app(argc, argv);  // takes out Qt's own options (-platform, -display...)
    for (int k = 1; k < argc && std::strcmp(argv[k], "--") != 0; ++k)
        if (std::strcmp(argv[k], fenetre_recepteur::textes::option_recepteur) == 0)
            return lancer_recepteur(app, argc, argv);
    for (int k = 1; k < argc && std::strcmp(argv[k], "--") != 0; ++k)
        if (std::strcmp(argv[k], veille::textes::option_veille) == 0) return veille::lancer_veille(app, argc, argv);
    std::optional<QString> fichier;
    bool options = true;
    for (int k = 1; k < argc; ++k) {
        const char* arg = argv[k];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && arg[0] == '-' && arg[1] != '\0') {
            return erreur_usage(t::option_inconnue, arg);
        } else if (fichier) {
            return erreur_usage(t::trop_de_fichiers, "");
        } else {
            fichier = QFile::decodeName(arg);
        }
    }

    plateforme::preparer_application(app, ostrevy::textes_ostrevy::titre);
    plateforme::nommer_programme("ostrevy");
    app.setWindowIcon(ressources::charger_icone(ressources::icone_ostrevy));
    ostrevy::TForm1 Form1;
    Form1.show();
    if (fichier) QTimer::singleShot(0, &Form1, [&Form1, &fichier] { Form1.ouvrir(*fichier); });
    return app.exec();
}
