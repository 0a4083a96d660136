// Desktop notifications through the freedesktop notification service (org.freedesktop.Notifications on the
// session bus, over QtDBus). The body is escaped for markup when the service reads markup, made visible
// otherwise; a service that is absent (or goes away) is told once on standard error and tried again at the
// next call, never a reason to stop.
#pragma once

#include <QString>
#include <QStringList>

namespace veille {

class Notificateur {
public:
    // The body's lines, each cleaned; true when the service took the notification.
    bool notifier(const QString& titre, const QStringList& lignes);

private:
    bool balisage_ = false;
    bool capacites_lues_ = false;
    bool absence_dite_ = false;
};

}  // namespace veille
