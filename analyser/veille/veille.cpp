#include "veille.h"

#include "dialogue_reglages.h"
#include "fenetre_historique.h"
#include "textes_veille.h"

#include "analyser/appels/nettoyage.h"
#include "platform/application.h"
#include "platform/capture.h"
#include "resources/ressources.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace veille {

namespace t = textes;

namespace {

QSettings reglages() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "ostrevy", "veille"); }

void dire(const std::string& texte) { std::fprintf(stderr, "%s%s\n", t::prefixe, texte.c_str()); }

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ReglagesVeille reglages_gardes() {
    auto s = reglages();
    ReglagesVeille r;
    r.entree = s.value("entree").toString();
    r.carnet = s.value("carnet").toString();
    r.pays = s.value("pays", "FR").toString();
    r.mqtt = s.value("mqtt").toString();
    r.historique = s.value("historique", QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                             "/ostrevy/historique.sqlite")
                       .toString();
    r.journaux = s.value("journaux").toStringList();
    r.pause = s.value("pause", false).toBool();
    return r;
}

void garder(const ReglagesVeille& r) {
    auto s = reglages();
    s.setValue("entree", r.entree);
    s.setValue("carnet", r.carnet);
    s.setValue("pays", r.pays);
    s.setValue("mqtt", r.mqtt);
    s.setValue("historique", r.historique);
    s.setValue("journaux", r.journaux);
    s.setValue("pause", r.pause);
}

QString chemin_demarrage() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/" +
           QString::fromUtf8(t::nom_application) + ".desktop";
}

Veille::Veille(ReglagesVeille r, QObject* parent) : QObject(parent), reglages_(std::move(r)) {
    historique_ = std::make_unique<appels::Historique>(reglages_.historique.toStdString());
    if (!reglages_.carnet.isEmpty()) {
        carnet_ = std::make_unique<appels::Carnet>(reglages_.pays.toStdString());
        carnet_->charger(reglages_.carnet.toStdString());
    } else if (!appels::pays_connu(reglages_.pays.toUpper().toStdString())) {
        throw appels::ErreurCarnet{appels::textes::pays_inconnu + reglages_.pays.toStdString()};
    }
    importer_journaux();
    if (!reglages_.mqtt.isEmpty()) {
        const auto a = appels::lire_adresse_mqtt(reglages_.mqtt.toStdString());
        if (!a) throw std::invalid_argument(appels::textes::adresse_mqtt_incorrecte + reglages_.mqtt.toStdString());
        mqtt_ = std::make_unique<appels::PublieurMqtt>(*a);
    }

    menu_ = new QMenu;
    menu_->setObjectName("menu_veille");
    historique_action_ = menu_->addAction(QString::fromUtf8(t::menu_historique), this, &Veille::montrer_historique);
    entrees_ = menu_->addMenu(QString::fromUtf8(t::menu_entree));
    groupe_entrees_ = new QActionGroup(this);
    connect(entrees_, &QMenu::aboutToShow, this, &Veille::remplir_entrees);
    remplir_entrees();
    reglages_action_ = menu_->addAction(QString::fromUtf8(t::menu_reglages), this, &Veille::montrer_reglages);
    pause_ = menu_->addAction(QString::fromUtf8(t::menu_pause));
    pause_->setCheckable(true);
    pause_->setChecked(reglages_.pause);
    connect(pause_, &QAction::toggled, this, &Veille::mettre_en_pause);
    demarrage_ = menu_->addAction(QString::fromUtf8(t::menu_demarrage));
    demarrage_->setCheckable(true);
    demarrage_->setChecked(QFile::exists(chemin_demarrage()));
    connect(demarrage_, &QAction::toggled, this, &Veille::lancer_a_la_connexion);
    menu_->addSeparator();
    quitter_ = menu_->addAction(QString::fromUtf8(t::menu_quitter), qApp, &QCoreApplication::quit);

    icone_ = new QSystemTrayIcon(ressources::charger_icone(ressources::icone_ostrevy_recepteur), this);
    icone_->setContextMenu(menu_);
    connect(icone_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) montrer_historique();
    });
    icone_->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) dire(t::sans_zone_notification);
    if (!reglages_.pause)
        demarrer();
    else
        infobulle(QString::fromUtf8(t::info_pause));
}

Veille::~Veille() {
    arreter();
    if (mqtt_) mqtt_->vider(std::chrono::seconds(2));  // the calls heard last, if the broker is there
    delete fenetre_;
    delete menu_;
}

void Veille::infobulle(const QString& texte) { icone_->setToolTip(texte); }

void Veille::demarrer() {
    if (ecoute_) return;
    ecoute_ = new EcouteVeille(reglages_.entree, this);
    connect(ecoute_, &EcouteVeille::appel, this, &Veille::recevoir);
    connect(ecoute_, &EcouteVeille::etat, this, [this](bool ouverte, const QString&) {
        entree_ouverte_ = ouverte;
        const QString nom = reglages_.entree.isEmpty() ? QString::fromUtf8(t::entree_defaut) : reglages_.entree;
        infobulle(ouverte ? QString::fromUtf8(t::info_ecoute) + nom : QString::fromUtf8(t::info_perdue));
    });
    ecoute_->start();
}

void Veille::arreter() {
    if (!ecoute_) return;
    ecoute_->arreter();
    ecoute_->wait();
    delete ecoute_;
    ecoute_ = nullptr;
    entree_ouverte_ = false;
}

void Veille::remplir_entrees() {
    for (auto* a : groupe_entrees_->actions()) delete a;
    entrees_->clear();
    QStringList noms{QString()};
    for (const auto& n : plateforme::entrees_son()) noms << q(n);
    if (!reglages_.entree.isEmpty() && !noms.contains(reglages_.entree)) noms << reglages_.entree;
    for (const auto& n : noms) {
        auto* a = entrees_->addAction(n.isEmpty() ? QString::fromUtf8(t::entree_defaut) : n);
        a->setCheckable(true);
        a->setChecked(n == reglages_.entree);
        a->setData(n);
        groupe_entrees_->addAction(a);
        connect(a, &QAction::triggered, this, [this, n] { choisir_entree(n); });
    }
}

void Veille::choisir_entree(const QString& entree) {
    if (entree == reglages_.entree) return;
    reglages_.entree = entree;
    garder(reglages_);
    if (ecoute_) {
        arreter();
        demarrer();
    }
}

void Veille::mettre_en_pause(bool pause) {
    reglages_.pause = pause;
    garder(reglages_);
    if (pause) {
        arreter();
        infobulle(QString::fromUtf8(t::info_pause));
    } else {
        demarrer();
    }
    if (pause_->isChecked() != pause) pause_->setChecked(pause);
}

void Veille::lancer_a_la_connexion(bool oui) {
    const QString chemin = chemin_demarrage();
    if (!oui) {
        QFile::remove(chemin);
        return;
    }
    QDir().mkpath(QFileInfo(chemin).path());
    QSaveFile f(chemin);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(t::entree_demarrage);
        f.write(QFile::encodeName(QCoreApplication::applicationFilePath()));
        f.write(" --veille\nIcon=ostrevy-recepteur\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
        if (f.commit()) return;
    }
    dire((QString::fromUtf8(t::demarrage_impossible) + chemin + " : " + f.errorString()).toStdString());
}

void Veille::montrer_reglages() {
    DialogueReglages d(reglages_.carnet, reglages_.pays, reglages_.mqtt,
                       [this](const QString& c, const QString& p, const QString& m) { return appliquer(c, p, m); });
    d.exec();
}

std::string Veille::appliquer(const QString& carnet, const QString& pays, const QString& mqtt) {
    const std::string code = pays.toUpper().toStdString();
    if (!appels::pays_connu(code)) return appels::textes::pays_inconnu + appels::visible(pays.toStdString());
    std::unique_ptr<appels::Carnet> livre;
    if (!carnet.isEmpty()) {
        try {
            livre = std::make_unique<appels::Carnet>(code);
            livre->charger(carnet.toStdString());
        } catch (const appels::ErreurCarnet& e) {
            return appels::visible(carnet.toStdString()) + " : " + e.texte;
        }
    }
    std::optional<appels::AdresseMqtt> adresse;
    if (!mqtt.isEmpty() && !(adresse = appels::lire_adresse_mqtt(mqtt.toStdString())))
        return appels::textes::adresse_mqtt_incorrecte + appels::visible(mqtt.toStdString());
    carnet_ = std::move(livre);
    if (mqtt != reglages_.mqtt) {
        if (mqtt_) mqtt_->vider(std::chrono::seconds(2));
        mqtt_ = adresse ? std::make_unique<appels::PublieurMqtt>(*adresse) : nullptr;
    }
    reglages_.carnet = carnet;
    reglages_.pays = QString::fromStdString(code);
    reglages_.mqtt = mqtt;
    garder(reglages_);
    delete fenetre_;  // shown again with the new country
    return "";
}

void Veille::montrer_historique() {
    if (!fenetre_) {
        fenetre_ = new FenetreHistorique(*historique_, reglages_.pays.toUpper().toStdString());
        fenetre_->setAttribute(Qt::WA_DeleteOnClose);
        fenetre_->importer = [this](const QString& j) { return importer(j); };
    }
    importer_journaux();
    fenetre_->recharger();
    fenetre_->show();
    fenetre_->raise();
    fenetre_->activateWindow();
}

void Veille::importer_journaux() {
    for (const auto& j : reglages_.journaux) {
        try {
            historique_->importer_journal(j.toStdString(), [this](appels::Appel& a) { nommer(a); });
        } catch (const appels::ErreurHistorique& e) {
            dire(t::import + e.texte);
        }
    }
}

std::string Veille::importer(const QString& journal) {
    try {
        historique_->importer_journal(journal.toStdString(), [this](appels::Appel& a) { nommer(a); });
    } catch (const appels::ErreurHistorique& e) {
        return e.texte;
    }
    if (!reglages_.journaux.contains(journal)) {
        reglages_.journaux << journal;
        garder(reglages_);
    }
    return "";
}

void Veille::nommer(appels::Appel& a) const {
    if (carnet_ && !a.numero.empty())
        if (const auto c = carnet_->chercher(a.numero)) a.nom_carnet = appels::nom_et_type(*c);
}

void Veille::recevoir(const QByteArray& json) {
    const auto j = nlohmann::json::parse(json.toStdString(), nullptr, false);
    auto a = appels::appel_de_json(j);
    if (!a) return;
    nommer(*a);
    // Committed before it is told: a call notified is on the disk.
    try {
        historique_->ajouter(*a);
    } catch (const appels::ErreurHistorique& e) {
        dire(e.texte);
    }
    const std::string pays = reglages_.pays.toUpper().toStdString();
    const QString numero =
        a->numero.empty() ? q(appels::absence_numero_affichee(*a)) : q(appels::numero_affiche(a->numero, pays));
    QStringList lignes;
    if (const auto nom = appels::nom_affiche(*a); !nom.empty()) lignes << q(nom);
    if (!a->nom_carnet.empty() && !a->nom_reseau.empty())
        lignes << QString::fromUtf8(appels::textes::nom_reseau) + q(a->nom_reseau);
    lignes << QString::fromUtf8(t::a_heure) + q(a->heure.size() >= 19 ? a->heure.substr(11, 8) : a->heure);
    notificateur_.notifier(QString::fromUtf8(t::appel_de) + numero, lignes);
    if (mqtt_) mqtt_->publier(appels::message_appel(*a, pays).dump());
    if (fenetre_) fenetre_->recharger();
    ++annonces_;
    emit appel_annonce();
}

int lancer_veille(QApplication& app, int argc, char** argv) {
    ReglagesVeille r = reglages_gardes();
    bool montrer = false;
    QStringList journaux;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        auto valeur = [&]() -> std::optional<QString> {
            if (k + 1 >= argc) return std::nullopt;
            return QString::fromLocal8Bit(argv[++k]);
        };
        std::optional<QString> v;
        if (arg == t::option_veille) continue;
        if (arg == "--montrer-historique") {
            montrer = true;
            continue;
        }
        if (arg != "--carnet" && arg != "--pays" && arg != "--mqtt" && arg != "--entree-son" && arg != "--historique" &&
            arg != "--importer") {
            std::fprintf(stderr, "%s%s%s\n", t::prefixe, t::option_inconnue, arg.c_str());
            return 2;
        }
        v = valeur();
        if (!v) {
            std::fprintf(stderr, "%s%s%s\n", t::prefixe, t::valeur_manquante, arg.c_str());
            return 2;
        }
        if (arg == "--carnet") r.carnet = QFileInfo(*v).absoluteFilePath();
        if (arg == "--pays") r.pays = *v;
        if (arg == "--mqtt") r.mqtt = *v;
        if (arg == "--entree-son") r.entree = *v;
        if (arg == "--historique") r.historique = QFileInfo(*v).absoluteFilePath();
        if (arg == "--importer") journaux << QFileInfo(*v).absoluteFilePath();
    }
    for (const auto& j : journaux)
        if (!r.journaux.contains(j)) r.journaux << j;
    // One watcher per session: a second start asks the first to show its history, and ends.
    const QString canal =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/" + QString::fromUtf8(t::nom_application);
    {
        QLocalSocket premier;
        premier.connectToServer(canal);
        if (premier.waitForConnected(1000)) {
            premier.write(montrer ? "historique\n" : "\n");
            premier.waitForBytesWritten(1000);
            premier.disconnectFromServer();
            dire(t::deja_en_veille);
            return 0;
        }
    }
    plateforme::preparer_application(app, t::titre);
    QGuiApplication::setDesktopFileName(QString::fromUtf8(t::nom_application));
    app.setWindowIcon(ressources::charger_icone(ressources::icone_ostrevy_recepteur));
    app.setQuitOnLastWindowClosed(false);
    std::unique_ptr<Veille> v;
    try {
        v = std::make_unique<Veille>(r);
    } catch (const appels::ErreurHistorique& e) {
        dire(e.texte);
        return 1;
    } catch (const appels::ErreurCarnet& e) {
        dire(r.carnet.toStdString() + " : " + e.texte);
        return 1;
    } catch (const std::invalid_argument& e) {
        dire(e.what());
        return 2;
    }
    garder(r);
    QLocalServer serveur;
    QLocalServer::removeServer(canal);  // left by a watcher that was killed
    serveur.listen(canal);
    QObject::connect(&serveur, &QLocalServer::newConnection, v.get(), [&serveur, &v] {
        while (QLocalSocket* s = serveur.nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::readyRead, v.get(), [s, &v] {
                if (s->readLine().trimmed() == "historique") v->montrer_historique();
            });
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    if (montrer) QTimer::singleShot(0, v.get(), [&v] { v->montrer_historique(); });
    return app.exec();
}

}  // namespace veille
