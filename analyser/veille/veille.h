// The watcher (`ostrevy --veille`): an icon in the desktop's tray with its menu (the history, the sound input
// to listen to, the settings dialog, pause, start at login, quit), the listening (ecoute_veille.h), and for
// each call, in this order: named from the address book, committed to the history, announced by a desktop
// notification (the number as its country writes it, the name, the time), published on MQTT. Settings (input,
// book, country, MQTT address, journals to import, pause) are kept in the watcher's QSettings; the command
// line's values replace them. lancer_veille() keeps one watcher per session (a local socket in the runtime
// folder).
#pragma once

#include "ecoute_veille.h"
#include "fenetre_historique.h"
#include "notificateur.h"

#include "analyser/appels/carnet.h"
#include "analyser/appels/historique.h"
#include "analyser/appels/mqtt.h"
#include "analyser/appels/textes_appels.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QApplication;
class QMenu;
class QSystemTrayIcon;

namespace veille {

struct ReglagesVeille {
    QString entree;  // empty: the default input
    QString carnet, pays = "FR", mqtt;
    QString historique;    // the history file
    QStringList journaux;  // --journal files imported at start
    bool pause = false;
};

// The settings kept, or their defaults (the history under XDG_DATA_HOME).
ReglagesVeille reglages_gardes();
void garder(const ReglagesVeille& r);

// The desktop entry that starts the watcher at login ($XDG_CONFIG_HOME/autostart/ostrevy-veille.desktop).
QString chemin_demarrage();

class Veille : public QObject {
    Q_OBJECT
public:
    // Throws appels::ErreurHistorique, appels::ErreurCarnet, std::invalid_argument (MQTT address).
    explicit Veille(ReglagesVeille r, QObject* parent = nullptr);
    ~Veille() override;

    QMenu* menu() const { return menu_; }
    QAction* action_historique() const { return historique_action_; }
    QAction* action_reglages() const { return reglages_action_; }
    QAction* action_pause() const { return pause_; }
    QAction* action_demarrage() const { return demarrage_; }
    QAction* action_quitter() const { return quitter_; }
    QMenu* menu_entrees() const { return entrees_; }
    FenetreHistorique* fenetre() const { return fenetre_; }
    appels::Historique& historique() { return *historique_; }
    bool ecoute() const { return ecoute_ != nullptr; }
    bool entree_ouverte() const { return entree_ouverte_; }
    int appels_annonces() const { return annonces_; }

    void montrer_historique();
    void mettre_en_pause(bool pause);
    void choisir_entree(const QString& entree);
    void lancer_a_la_connexion(bool oui);
    void montrer_reglages();
    // A --journal file: its calls imported now, and what it gains at each start and each showing of the
    // history; the French reason when it cannot be read, or "".
    std::string importer(const QString& journal);
    // The book, country and MQTT address, used from now on and kept; why they cannot be, or "".
    std::string appliquer(const QString& carnet, const QString& pays, const QString& mqtt);
    // One call's JSON Lines object, as the listening gives it.
    void recevoir(const QByteArray& json);

signals:
    void appel_annonce();

private:
    void demarrer();
    void arreter();
    void nommer(appels::Appel& a) const;  // the book's name, when it has the number
    void importer_journaux();             // what the journals gained, quietly
    void remplir_entrees();
    void infobulle(const QString& texte);

    ReglagesVeille reglages_;
    std::unique_ptr<appels::Historique> historique_;
    std::unique_ptr<appels::Carnet> carnet_;
    std::unique_ptr<appels::PublieurMqtt> mqtt_;
    Notificateur notificateur_;
    EcouteVeille* ecoute_ = nullptr;
    QSystemTrayIcon* icone_ = nullptr;
    QMenu* menu_ = nullptr;
    QMenu* entrees_ = nullptr;
    QActionGroup* groupe_entrees_ = nullptr;
    QAction *historique_action_, *reglages_action_, *pause_, *demarrage_, *quitter_;
    QPointer<FenetreHistorique> fenetre_;
    int annonces_ = 0;
    bool entree_ouverte_ = false;
};

// ostrevy --veille [options]: the watcher until Quitter. Exit 2 on a usage error, 1 when it cannot start.
int lancer_veille(QApplication& app, int argc, char** argv);

}  // namespace veille
