#include "application.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace plateforme {

void preparer_application(QApplication& app, const char* titre) {
    app.setApplicationName(QString::fromUtf8(titre));
    app.setApplicationDisplayName(QString());
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont police(QStringLiteral("MS Sans Serif"));
    police.setPixelSize(11);
    app.setFont(police);

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* traduction = new QTranslator(&app);
    if (traduction->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(traduction);
}

void nommer_programme(const char* nom) {
    QGuiApplication::setDesktopFileName(QString::fromUtf8(nom));
    // Qt's xcb plugin reads it when the first window is made (else it takes argv[0]).
    qputenv("RESOURCE_NAME", QByteArray(nom));
}

}  // namespace plateforme
