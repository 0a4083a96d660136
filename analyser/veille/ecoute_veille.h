// The watcher's listening, in a thread of its own: the sound input read through the receiver's live path
// (recepteur::recevoir_source, as `ostrevy-cli --recepteur --capture`), each burst handed on as its JSON Lines
// object the moment it is decided. An input that cannot be opened or goes away is tried again each second,
// until the listening is stopped.
#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>

namespace veille {

class EcouteVeille : public QThread {
    Q_OBJECT
public:
    // `entree` empty: the default input.
    explicit EcouteVeille(QString entree, QObject* parent = nullptr);
    ~EcouteVeille() override;
    void arreter() { arret_ = true; }

signals:
    void appel(const QByteArray& json);
    void etat(bool ouverte, const QString& raison);  // the input opened, or not (why)

protected:
    void run() override;

private:
    QString entree_;
    std::atomic<bool> arret_{false};
};

}  // namespace veille
