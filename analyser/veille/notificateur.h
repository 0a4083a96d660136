// Desktop notifications through the freedesktop notification service (org.freedesktop.Notifications on the
// session bus, over QtDBus). The body is escaped for markup when the service reads markup, made visible
// otherwise. A notification is sent without waiting for its answer, so a service that hangs never holds the
// watcher; a service that is absent (or goes away) is told once on standard error and tried again at the
// next call, never a reason to stop.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace veille {

class Notificateur : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The body's lines, each cleaned; false when the bus or the service is known to be missing.
    bool notifier(const QString& titre, const QStringList& lignes);

private:
    void absent(const QString& raison);
    bool balisage_ = false;
    bool capacites_lues_ = false;
    bool absence_dite_ = false;
};

}  // namespace veille
