#include "notificateur.h"

#include "textes_veille.h"

#include "analyser/appels/nettoyage.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <cstdio>

namespace veille {

namespace {

QString visible(const QString& s) { return QString::fromStdString(appels::visible(s.toStdString())); }
QString pour_balisage(const QString& s) { return QString::fromStdString(appels::pour_balisage(s.toStdString())); }

QDBusMessage appel(const char* methode) {
    return QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                          "org.freedesktop.Notifications", methode);
}

}  // namespace

void Notificateur::absent(const QString& raison) {
    if (!absence_dite_) std::fprintf(stderr, "%s%s%s\n", textes::prefixe, textes::service_absent, qPrintable(raison));
    absence_dite_ = true;
    capacites_lues_ = false;
}

bool Notificateur::notifier(const QString& titre, const QStringList& lignes) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        absent(bus.lastError().message());
        return false;
    }
    if (!capacites_lues_) {
        const QDBusMessage r = bus.call(appel("GetCapabilities"), QDBus::Block, 2000);
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) {
            absent(r.errorMessage());
            return false;
        }
        balisage_ = r.arguments().front().toStringList().contains("body-markup");
        capacites_lues_ = true;
    }
    QStringList corps;
    for (const auto& l : lignes) corps << (balisage_ ? pour_balisage(l) : visible(l));
    QVariantMap indices;
    indices["category"] = QStringLiteral("im.received");
    indices["desktop-entry"] = QString::fromUtf8(textes::nom_application);
    indices["urgency"] = QVariant::fromValue(uchar(1));
    QDBusMessage m = appel("Notify");
    m << QString::fromUtf8(textes::titre) << uint(0) << QStringLiteral("call-start") << visible(titre)
      << corps.join('\n') << QStringList() << indices << int(-1);
    auto* attente = new QDBusPendingCallWatcher(bus.asyncCall(m, 5000), this);
    connect(attente, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> r = *w;
        if (r.isError())
            absent(r.error().message());
        else
            absence_dite_ = false;
        w->deleteLater();
    });
    return true;
}

}  // namespace veille
