// The watcher offscreen, with SDL's disk capture and no notification service on the bus: three calls heard
// (one named from the vCard, one by the network, one withheld), committed and counted as announced; a second
// watcher over the same history shows them; the tray menu's pause, input and start-at-login; an input that is
// absent at first and then appears; the history window's search, copy, CSV export (its real dialog answered)
// and call-again through a tel: link.
#include "analyser/veille/veille.h"

#include "analyser/appels/nettoyage.h"

#include "processus.h"
#include "qt_commun.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Three calls on one line, as float samples at 48 kHz (the rate the watcher asks of the input).
void ecrire_ligne(const fs::path& chemin) {
    const std::string tav = CHEMIN_TAVOLIN_CLI;
    const std::string c =
        "{ " + tav + " --norme etsi --numero 0612345678 --nom RESEAU1 --format s16 -o -; head -c 16000 /dev/zero; " +
        tav + " --norme etsi --numero 0698765432 --nom MARTIN --format s16 -o -; head -c 16000 /dev/zero; " + tav +
        " --norme etsi --absence-numero P --absence-nom P --format s16 -o -; head -c 32000 /dev/zero; } | sox -t raw "
        "-e signed -b 16 -r 8000 -c 1 - -t raw -e float -b 32 -r 48000 -c 1 '" +
        chemin.string() + "'";
    ASSERT_EQ(std::system(c.c_str()), 0) << c;
}

struct Essai : testing::Test {
    fs::path dossier = fs::path(tests_qt::dossier_temporaire().toStdString()) /
                       testing::UnitTest::GetInstance()->current_test_info()->name();
    veille::ReglagesVeille r;
    void SetUp() override {
        fs::remove_all(dossier);
        fs::create_directories(dossier);
        std::ofstream(dossier / "carnet.vcf")
            << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jean Dupont\r\nTEL;TYPE=CELL:+33 6 12 34 56 78\r\nEND:VCARD\r\n";
        r.carnet = QString::fromStdString((dossier / "carnet.vcf").string());
        r.historique = QString::fromStdString((dossier / "historique.sqlite").string());
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILEIN", (dossier / "entree.raw").c_str(), 1);
        ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        ::setenv("SDL_AUDIO_CHANNELS", "1", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dossier / "aucun_bus").string()).c_str(), 1);
    }
};

QString texte(veille::FenetreHistorique* f, int ligne, veille::Colonne c) { return f->modele().texte(ligne, c); }

TEST_F(Essai, TroisAppelsPuisHistoriqueApresRedemarrage) {
    ecrire_ligne(dossier / "entree.raw");
    {
        veille::Veille v(r);
        EXPECT_TRUE(v.ecoute());
        EXPECT_TRUE(tests_qt::attendre([&] { return v.appels_annonces() >= 3; }, 30000)) << v.appels_annonces();
    }
    r.pause = true;  // the second start hears nothing: what it shows comes from the file
    veille::Veille v(r);
    EXPECT_FALSE(v.ecoute());
    v.montrer_historique();
    auto* f = v.fenetre();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->modele().rowCount(), 3);
    using veille::Colonne;
    // Newest first.
    EXPECT_EQ(texte(f, 2, Colonne::numero), "06 12 34 56 78");
    EXPECT_EQ(texte(f, 2, Colonne::nom), "Jean Dupont (mobile)");
    EXPECT_EQ(texte(f, 2, Colonne::nom_reseau), "RESEAU1");
    EXPECT_EQ(texte(f, 1, Colonne::numero), "06 98 76 54 32");
    EXPECT_EQ(texte(f, 1, Colonne::nom), "MARTIN");
    EXPECT_EQ(texte(f, 1, Colonne::nom_carnet), "");
    EXPECT_EQ(texte(f, 0, Colonne::numero), "numéro masqué");
    EXPECT_EQ(texte(f, 0, Colonne::nom), "nom masqué");
    EXPECT_EQ(v.historique().verifier(), "ok");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    const char* captures = std::getenv("VEILLE_CAPTURES");
    f->grab().save(
        QString::fromStdString((captures ? fs::path(captures) : dossier).append("historique_offscreen.png").string()));
}

TEST_F(Essai, EntreeAbsentePuisPresente) {
    veille::Veille v(r);
    EXPECT_TRUE(v.ecoute());
    QTest::qWait(1500);  // tried and refused at least once
    EXPECT_EQ(v.appels_annonces(), 0);
    ecrire_ligne(dossier / "entree.raw");
    EXPECT_TRUE(tests_qt::attendre([&] { return v.appels_annonces() >= 3; }, 30000)) << v.appels_annonces();
}

// Through a real sound server: the server stopped while the watcher listens, then started again; the watcher
// says the input is lost, opens it again by itself and hears the next call.
TEST_F(Essai, ServeurSonPerduPuisRetrouve) {
    const std::string env = "XDG_RUNTIME_DIR='" + dossier.string() + "' HOME='" + dossier.string() + "' ";
    auto demarrer = [&] {
        return std::system((env +
                            "pulseaudio --daemonize=yes --exit-idle-time=-1 -n --disallow-exit "
                            "--load='module-null-sink sink_name=ligne' --load=module-native-protocol-unix "
                            ">/dev/null 2>&1 && " +
                            env + "pactl set-default-source ligne.monitor")
                               .c_str());
    };
    ASSERT_EQ(demarrer(), 0);
    struct Arret {
        std::string env;
        ~Arret() { (void)std::system((env + "pulseaudio --kill >/dev/null 2>&1").c_str()); }
    } arret{env};
    const auto salve = dossier / "salve.wav";
    ASSERT_EQ(std::system((std::string(CHEMIN_TAVOLIN_CLI) + " --norme etsi --numero 0677777777 --freq 48000 -o '" +
                           salve.string() + "'")
                              .c_str()),
              0);
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    ::setenv("XDG_RUNTIME_DIR", dossier.c_str(), 1);
    veille::Veille v(r);
    auto entendre = [&](int n) {
        if (!tests_qt::attendre([&] { return v.entree_ouverte(); }, 10000)) return false;
        QTest::qWait(1000);
        EXPECT_EQ(std::system((env + "paplay -d ligne '" + salve.string() + "'").c_str()), 0);
        return tests_qt::attendre([&] { return v.appels_annonces() >= n; }, 10000);
    };
    ASSERT_TRUE(entendre(1));
    ASSERT_EQ(std::system((env + "pulseaudio --kill").c_str()), 0);
    ASSERT_TRUE(tests_qt::attendre([&] { return !v.entree_ouverte(); }, 10000));
    QTest::qWait(1500);  // tried again while the server is away
    ASSERT_EQ(demarrer(), 0);
    ASSERT_TRUE(entendre(2));
    EXPECT_TRUE(v.ecoute());
}

TEST_F(Essai, MenuPauseEntreeEtDemarrage) {
    veille::Veille v(r);
    ASSERT_TRUE(v.ecoute());
    v.action_pause()->trigger();
    EXPECT_FALSE(v.ecoute());
    EXPECT_TRUE(veille::reglages_gardes().pause);
    v.action_pause()->trigger();
    EXPECT_TRUE(v.ecoute());
    EXPECT_FALSE(veille::reglages_gardes().pause);

    // The input menu: the default input first and chosen; another one chosen is kept.
    emit v.menu_entrees()->aboutToShow();
    auto entrees = v.menu_entrees()->actions();
    ASSERT_FALSE(entrees.isEmpty());
    EXPECT_EQ(entrees.front()->text(), "Entrée par défaut");
    EXPECT_TRUE(entrees.front()->isChecked());
    if (entrees.size() > 1) {
        entrees[1]->trigger();
        EXPECT_EQ(veille::reglages_gardes().entree, entrees[1]->data().toString());
        EXPECT_TRUE(v.ecoute());
    }

    const QString autostart = veille::chemin_demarrage();
    EXPECT_FALSE(QFile::exists(autostart));
    v.action_demarrage()->trigger();
    QFile f(autostart);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << autostart.toStdString();
    const QString contenu = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(contenu.contains(" --veille\n")) << contenu.toStdString();
    EXPECT_TRUE(contenu.startsWith("[Desktop Entry]\n"));
    v.action_demarrage()->trigger();
    EXPECT_FALSE(QFile::exists(autostart));

    v.action_historique()->trigger();
    ASSERT_TRUE(v.fenetre());
    EXPECT_TRUE(v.fenetre()->isVisible());
}

int port_libre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// A journal --journal wrote is shown once however often the watcher starts; each call heard goes to the broker.
TEST_F(Essai, JournalImporteEtAppelsSurMqtt) {
    const auto journal = dossier / "appels.jsonl";
    nlohmann::json ligne = {{"fichier", "ligne.wav"},
                            {"heure", "2026-12-31T08:00:00.000+01:00"},
                            {"debut_s", 1.5},
                            {"canal", 1},
                            {"norme", "v23"},
                            {"controle_ok", true},
                            {"libelle_message", "établissement d'appel"},
                            {"champs", {{{"type", 2}, {"libelle", "numéro de l'appelant"}, {"valeur", "0612345678"}}}}};
    std::ofstream(journal) << ligne.dump() << '\n';
    r.journaux << QString::fromStdString(journal.string());
    const int port = port_libre();
    const std::string p = std::to_string(port);
    std::ofstream(dossier / "m.conf") << "listener " << port << " 127.0.0.1\nallow_anonymous true\npersistence false\n";
    essais::EnfantInteractif courtier({"/usr/sbin/mosquitto", "-c", (dossier / "m.conf").string()});
    essais::EnfantInteractif abonne({"/bin/sh", "-c",
                                     "for i in $(seq 100); do mosquitto_sub -h 127.0.0.1 -p " + p +
                                         " -t veille/appels -C 3 -W 60 && exit 0; sleep 0.1; done; exit 1"});
    QTest::qWait(500);
    r.mqtt = QString::fromStdString("mqtt://127.0.0.1:" + p + "/veille/appels");
    for (int fois = 0; fois < 2; ++fois) {
        r.pause = fois == 0;
        veille::Veille v(r);
        v.montrer_historique();
        EXPECT_EQ(v.fenetre()->modele().rowCount(), 1);
        EXPECT_EQ(v.fenetre()->modele().texte(0, veille::Colonne::nom), "Jean Dupont (mobile)");
    }
    ecrire_ligne(dossier / "entree.raw");
    r.pause = false;
    veille::Veille v(r);
    EXPECT_TRUE(tests_qt::attendre([&] { return v.appels_annonces() >= 3; }, 30000)) << v.appels_annonces();
    std::string recu;
    EXPECT_EQ(abonne.attendre(&recu), 0) << abonne.erreurs();
    EXPECT_NE(recu.find("\"numero_e164\":\"+33612345678\""), std::string::npos) << recu;
    EXPECT_NE(recu.find("\"nom\":\"MARTIN\""), std::string::npos) << recu;
    EXPECT_NE(recu.find("\"absence_numero\":\"secret\""), std::string::npos) << recu;
    courtier.signaler(SIGTERM);
}

// A journal chosen from the history window: its calls shown, named from the book; what the journal gains
// afterwards is shown the next time the history is shown.
TEST_F(Essai, ImportDUnJournalDepuisLaFenetre) {
    r.pause = true;
    veille::Veille v(r);
    v.montrer_historique();
    auto* f = v.fenetre();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->modele().rowCount(), 0);
    const auto journal = dossier / "appels.jsonl";
    auto ligne = [](const std::string& numero, double debut) {
        nlohmann::json j = {{"fichier", "ligne.wav"},
                            {"heure", "2026-12-31T08:00:00.000+01:00"},
                            {"debut_s", debut},
                            {"canal", 1},
                            {"norme", "bell202"},
                            {"controle_ok", true},
                            {"champs", {{{"libelle", "numéro de l'appelant"}, {"valeur", numero}}}}};
        return j.dump() + "\n";
    };
    std::ofstream(journal) << ligne("0612345678", 1);
    tests_qt::repondre_fichier(QString::fromStdString(journal.string()));
    QTest::mouseClick(f->findChild<QPushButton*>("importer"), Qt::LeftButton);
    ASSERT_EQ(f->modele().rowCount(), 1);
    EXPECT_EQ(f->modele().texte(0, veille::Colonne::nom), "Jean Dupont (mobile)");
    EXPECT_EQ(f->modele().texte(0, veille::Colonne::norme), "Bell 202");
    EXPECT_TRUE(veille::reglages_gardes().journaux.contains(QString::fromStdString(journal.string())));
    std::ofstream(journal, std::ios::app) << ligne("0698765432", 2);
    v.montrer_historique();
    EXPECT_EQ(f->modele().rowCount(), 2);
}

// The settings dialog from the tray menu: a country refused in the error box, then the book chosen in the
// file dialog; the next call is named from it and the choice is kept.
TEST_F(Essai, ReglagesDepuisLeMenu) {
    r.carnet.clear();
    r.pause = true;
    veille::Veille v(r);
    tests_qt::BoiteVue boite;
    bool fini = false;
    tests_qt::quand_modal([](QWidget* w) { return w->objectName() == "reglages"; },
                          [&](QWidget* d) {
                              d->findChild<QLineEdit*>("pays")->setText("ZZ");
                              tests_qt::repondre_boite(&boite);
                              QTest::keyClick(d->findChild<QLineEdit*>("pays"), Qt::Key_Return);  // the box, answered
                              EXPECT_TRUE(d->isVisible());
                              d->findChild<QLineEdit*>("pays")->setText("fr");
                              tests_qt::repondre_fichier(QString::fromStdString((dossier / "carnet.vcf").string()));
                              QTest::mouseClick(d->findChild<QPushButton*>("parcourir"), Qt::LeftButton);
                              EXPECT_EQ(d->findChild<QLineEdit*>("carnet")->text().toStdString(),
                                        (dossier / "carnet.vcf").string());
                              const char* captures = std::getenv("VEILLE_CAPTURES");
                              d->grab().save(QString::fromStdString(
                                  (captures ? fs::path(captures) : dossier).append("reglages_offscreen.png").string()));
                              QTest::keyClick(d->findChild<QLineEdit*>("pays"), Qt::Key_Return);
                              fini = true;
                          });
    v.action_reglages()->trigger();
    EXPECT_TRUE(fini);
    EXPECT_TRUE(boite.texte.contains("pays inconnu")) << boite.texte.toStdString();
    const auto gardes = veille::reglages_gardes();
    EXPECT_EQ(gardes.carnet.toStdString(), (dossier / "carnet.vcf").string());
    EXPECT_EQ(gardes.pays, "FR");
    nlohmann::json appel = {{"fichier", "entree"},
                            {"heure", "2027-01-01T12:00:00.000+01:00"},
                            {"debut_s", 1.0},
                            {"canal", 1},
                            {"norme", "v23"},
                            {"controle_ok", true},
                            {"champs", {{{"libelle", "numéro de l'appelant"}, {"valeur", "0612345678"}}}}};
    v.recevoir(QByteArray::fromStdString(appel.dump()));
    const auto tous = v.historique().appels();
    ASSERT_EQ(tous.size(), 1u);
    EXPECT_EQ(tous.front().appel.nom_carnet, "Jean Dupont (mobile)");
}

// Records the tel: links opened.
class Telephone : public QObject {
    Q_OBJECT
public:
    QList<QUrl> ouverts;
public slots:
    void ouvrir(const QUrl& u) { ouverts << u; }
};

TEST_F(Essai, RechercheCopieExportEtRappel) {
    appels::Historique h(r.historique.toStdString());
    const std::pair<const char*, const char*> appels_[] = {
        {"0612345678", "DUPONT"}, {"0698765432", "MARTIN, \"fils\""}, {"0144556677", "<b>X</b>\x1B"}};
    int k = 0;
    for (const auto& [numero, nom] : appels_) {
        appels::Appel a;
        a.heure = "2027-01-01T10:00:0" + std::to_string(k) + ".000+01:00";
        a.numero = numero;
        a.nom_reseau = appels::visible(nom);
        a.debut_s = ++k;
        h.ajouter(a);
    }
    veille::FenetreHistorique f(h, "FR");
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.modele().rowCount(), 3);
    auto* recherche = f.findChild<QLineEdit*>("recherche");
    QTest::keyClicks(recherche, "mart");
    ASSERT_EQ(f.modele().rowCount(), 1);
    EXPECT_EQ(f.modele().texte(0, veille::Colonne::nom), "MARTIN, \"fils\"");
    recherche->clear();
    ASSERT_EQ(f.modele().rowCount(), 3);
    EXPECT_EQ(f.modele().texte(0, veille::Colonne::nom), "<b>X</b>\\x1B");

    // Click on the second row (0698765432), copy.
    auto* table = f.table();
    const QRect cellule = table->visualRect(f.modele().index(1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellule.center());
    QTest::mouseClick(f.findChild<QPushButton*>("copier"), Qt::LeftButton);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("06 98 76 54 32\tMARTIN, \"fils\""))
        << QApplication::clipboard()->text().toStdString();

    Telephone tel;
    QDesktopServices::setUrlHandler("tel", &tel, "ouvrir");
    QTest::mouseClick(f.findChild<QPushButton*>("rappeler"), Qt::LeftButton);
    ASSERT_EQ(tel.ouverts.size(), 1);
    EXPECT_EQ(tel.ouverts.front().toString(), "tel:+33698765432");
    QDesktopServices::unsetUrlHandler("tel");

    // Export of the selected row through the real dialog.
    const QString csv = QString::fromStdString((dossier / "export.csv").string());
    tests_qt::repondre_fichier(csv);
    QTest::mouseClick(f.findChild<QPushButton*>("exporter"), Qt::LeftButton);
    QFile e(csv);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(e.readAll()),
              "Heure,Numéro,Nom,Nom du réseau,Nom du carnet,Norme,Contrôle\r\n"
              "2027-01-01 10:00:01,06 98 76 54 32,\"MARTIN, \"\"fils\"\"\",\"MARTIN, \"\"fils\"\"\",,,faux\r\n");

    // A name a spreadsheet would run as a formula is exported as text; the line's escapes stay visible.
    EXPECT_EQ(f.modele().csv({0}).split("\r\n")[1].toStdString(),
              "2027-01-01 10:00:02,01 44 55 66 77,<b>X</b>\\x1B,<b>X</b>\\x1B,,,faux");
    {
        appels::Appel a;
        a.heure = "2027-01-01T11:00:00.000+01:00";
        a.numero = "0655555555";
        a.nom_reseau = "=HYPERLINK(\"x\")";
        h.ajouter(a);
        f.recharger();
        EXPECT_EQ(f.modele().csv({0}).split("\r\n")[1].toStdString(),
                  "2027-01-01 11:00:00,06 55 55 55 55,\"'=HYPERLINK(\"\"x\"\")\",\"'=HYPERLINK(\"\"x\"\")\",,,faux");
    }
}

}  // namespace

#include "test_veille.moc"
