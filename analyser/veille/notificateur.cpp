#include "notificateur.h"

#include "textes_veille.h"

#include "analyser/appels/nettoyage.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace veille {

namespace {

QString visible(const QString& s) { return QString::fromStdString(appels::visible(s.toStdString())); }
QString pour_balisage(const QString& s) { return QString::fromStdString(appels::pour_balisage(s.toStdString())); }

}  // namespace

bool Notificateur::notifier(const QString& titre, const QStringList& lignes) {
    QDBusInterface service("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", QDBusConnection::sessionBus());
    auto absent = [&](const QString& raison) {
        if (!absence_dite_) std::fprintf(stderr, "%s%s%s\n", textes::prefixe, textes::service_absent, qPrintable(raison));
        absence_dite_ = true;
        capacites_lues_ = false;
        return false;
    };
    if (!service.isValid()) return absent(service.lastError().message());
    if (!capacites_lues_) {
        const QDBusReply<QStringList> c = service.call("GetCapabilities");
        if (!c.isValid()) return absent(c.error().message());
        balisage_ = c.value().contains("body-markup");
        capacites_lues_ = true;
    }
    QStringList corps;
    for (const auto& l : lignes) corps << (balisage_ ? pour_balisage(l) : visible(l));
    QVariantMap indices;
    indices["category"] = QStringLiteral("im.received");
    indices["desktop-entry"] = QString::fromUtf8(textes::nom_application);
    indices["urgency"] = QVariant::fromValue(uchar(1));
    const QDBusReply<uint> r =
        service.call("Notify", QString::fromUtf8(textes::titre), uint(0), QStringLiteral("call-start"), visible(titre),
                     corps.join('\n'), QStringList(), indices, int(-1));
    if (!r.isValid()) return absent(r.error().message());
    absence_dite_ = false;
    return true;
}

}  // namespace veille
