// The "Plan d'essai" tab of the test-bench window driven as a tester does: the tab chosen on its bar, a plan
// typed, run with Alt+L, each trial answered with V, F or R (a note typed first), paused and resumed, stopped;
// a refused line shown with its number; a plan made from a standard's limits; the report saved through the
// real dialog. Sound goes to SDL's disk driver, which plays in real time.
#include "generator/fenetre_normes.h"
#include "generator/onglet_plan.h"

#include "qt_commun.h"

#include "generator/plan/journal_plan.h"
#include "generator/plan/plan_essai.h"
#include "platform/application.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using Etat = tavolin::OngletPlan::Etat;

class Onglet : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool prete = false;
        if (!prete) plateforme::preparer_application(*qApp, "Tavolin");
        prete = true;
    }

    void SetUp() override {
        ASSERT_TRUE(dossier_.isValid());
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", QFile::encodeName(dossier_.filePath("son.raw")).constData(), 1);
        QSettings(tavolin::organisation_reglages, tavolin::application_reglages).clear();
        f_ = std::make_unique<tavolin::FenetreNormes>();
        f_->resize(1200, 820);
        f_->show();
        f_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f_.get()));
        // The tab chosen on its bar, as a person clicks it.
        auto* pages = f_->findChild<QTabWidget*>();
        ASSERT_NE(pages, nullptr);
        auto* barre = pages->tabBar();
        int i = 0;
        while (i < barre->count() && barre->tabText(i) != QString::fromUtf8("Plan d'essai")) ++i;
        ASSERT_LT(i, barre->count());
        QTest::mouseClick(barre, Qt::LeftButton, {}, barre->tabRect(i).center());
        o_ = f_->findChild<tavolin::OngletPlan*>("onglet_plan");
        ASSERT_NE(o_, nullptr);
        ASSERT_TRUE(o_->isVisible());
    }

    void TearDown() override {
        f_.reset();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("SDL_DISKAUDIOFILE");
    }

    template <class W>
    W* controle(const char* nom) const {
        auto* w = o_->findChild<W*>(nom);
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }

    void taper_plan(const QString& texte) {
        auto* t = controle<QPlainTextEdit>("plan_texte");
        QTest::mouseClick(t->viewport(), Qt::LeftButton);
        QTest::keyClick(t, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(t, Qt::Key_Delete);
        for (const QString& ligne : texte.split('\n')) {
            QTest::keyClicks(t, ligne);
            QTest::keyClick(t, Qt::Key_Return);
        }
    }

    bool attendre_etat(Etat e, int ms = 8000) {
        return tests_qt::attendre([&] { return o_->etat() == e; }, ms);
    }

    // A key pressed as the tester does, to whatever has the keyboard.
    void touche(Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QWidget* w = QApplication::focusWidget();
        QTest::keyClick(w ? w : static_cast<QWidget*>(f_.get()), k, m);
    }

    QString texte(const char* nom) const { return controle<QLabel>(nom)->text(); }

    QTemporaryDir dossier_;
    std::unique_ptr<tavolin::FenetreNormes> f_;
    tavolin::OngletPlan* o_ = nullptr;
};

const QString plan_court = "# essai\n"
                           "--fois 2 --pause 0 --groupe g --norme etsi --date 01021230 --numero 0123456789\n"
                           "--pause 0 --groupe g --norme etsi --date 01021230 --numero 0123456788\n"
                           "--pause 0 --attendu rien --groupe h --norme etsi --numero 1 --niveau -60";

TEST_F(Onglet, ChaqueEssaiReponduDUneToucheAvecSaNote) {
    taper_plan(plan_court);
    touche(Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(attendre_etat(Etat::reponse)) << texte("etat_plan").toStdString();
    EXPECT_EQ(texte("attendu_plan"), "DATE = 0102\nTIME = 1230\nNMBR = 0123456789");
    EXPECT_TRUE(f_->grab().save(QStringLiteral(DOSSIER_CAPTURE "/onglet_plan_reponse.png")));
    touche(Qt::Key_V);
    ASSERT_TRUE(tests_qt::attendre([&] { return o_->envois().size() == 1; }));
    // The next trial answered with its key alone: the keyboard is back on the answers, not on the note.
    ASSERT_TRUE(attendre_etat(Etat::reponse));
    touche(Qt::Key_V);
    ASSERT_TRUE(tests_qt::attendre([&] { return o_->envois().size() == 2; }));
    EXPECT_TRUE(controle<QLineEdit>("note_plan")->text().isEmpty());
    ASSERT_TRUE(attendre_etat(Etat::reponse));
    // A note typed into its field keeps its letters; the answer key once the field is left.
    auto* note = controle<QLineEdit>("note_plan");
    QTest::mouseClick(note, Qt::LeftButton);
    QTest::keyClicks(note, "Nom affiche FAUX");
    EXPECT_EQ(note->text(), "Nom affiche FAUX");
    EXPECT_EQ(o_->envois().size(), 2u);
    QTest::keyClick(note, Qt::Key_Tab);
    touche(Qt::Key_F);
    ASSERT_TRUE(tests_qt::attendre([&] { return o_->envois().size() == 3; }));
    ASSERT_TRUE(attendre_etat(Etat::reponse));
    EXPECT_TRUE(texte("attendu_plan").startsWith(QString::fromUtf8("(rien ne doit s'afficher)")));
    touche(Qt::Key_R);
    ASSERT_TRUE(attendre_etat(Etat::arrete));
    const auto& e = o_->envois();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].lecture.vu, plan::Vu::correct);
    EXPECT_EQ(e[0].reussi, true);
    EXPECT_EQ(e[1].lecture.vu, plan::Vu::correct);
    EXPECT_EQ(e[1].essai, 2);
    EXPECT_EQ(e[2].lecture.vu, plan::Vu::faux);
    EXPECT_EQ(e[2].lecture.note, "Nom affiche FAUX");
    EXPECT_EQ(e[2].reussi, false);
    EXPECT_EQ(e[3].lecture.vu, plan::Vu::rien);
    EXPECT_EQ(e[3].reussi, true);
    EXPECT_EQ(e[3].etape, 3);
    EXPECT_EQ(texte("etat_plan"), QString::fromUtf8("plan terminé : NON CONFORME"));
    EXPECT_EQ(controle<QTableView>("envois_plan")->model()->rowCount(), 4);

    // The report through the real dialog.
    const QString base = dossier_.filePath("rapport.html");
    tests_qt::repondre_fichier(base);
    QTest::mouseClick(controle<QPushButton>("rapport_plan"), Qt::LeftButton);
    ASSERT_TRUE(tests_qt::attendre([&] { return QFile::exists(base); }));
    QFile f(base);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(page.contains("Nom affiche FAUX"));
    EXPECT_TRUE(page.contains("NON CONFORME"));
    EXPECT_TRUE(QFile::exists(dossier_.filePath("rapport.csv")));
    EXPECT_TRUE(QFile::exists(dossier_.filePath("rapport-bilan.csv")));

    const QString png = QStringLiteral(DOSSIER_CAPTURE "/onglet_plan.png");
    EXPECT_TRUE(f_->grab().save(png));
}

TEST_F(Onglet, PauseReprendreEtArreter) {
    taper_plan("--fois 3 --pause 0 --norme etsi --date 01021230 --numero 0123456789");
    QTest::mouseClick(controle<QPushButton>("lancer_plan"), Qt::LeftButton);
    ASSERT_TRUE(attendre_etat(Etat::reponse));
    QTest::mouseClick(controle<QPushButton>("pause_plan"), Qt::LeftButton);
    EXPECT_EQ(o_->etat(), Etat::en_pause);
    EXPECT_EQ(controle<QPushButton>("pause_plan")->text(), "Re&prendre");
    // The pending answer is still taken; nothing more is sent while paused.
    touche(Qt::Key_V);
    EXPECT_EQ(o_->envois().size(), 1u);
    QTest::qWait(400);
    EXPECT_EQ(o_->etat(), Etat::en_pause);
    EXPECT_EQ(o_->envois().size(), 1u);
    touche(Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(attendre_etat(Etat::reponse));
    EXPECT_TRUE(texte("etat_plan").contains("2/3")) << texte("etat_plan").toStdString();
    QTest::mouseClick(controle<QPushButton>("arreter_plan"), Qt::LeftButton);
    EXPECT_EQ(o_->etat(), Etat::arrete);
    touche(Qt::Key_V);  // no trial is waiting: the key does nothing
    EXPECT_EQ(o_->envois().size(), 1u);
    EXPECT_EQ(texte("etat_plan"), QString::fromUtf8("plan arrêté"));
    EXPECT_TRUE(controle<QPushButton>("lancer_plan")->isEnabled());
}

TEST_F(Onglet, UneLigneRefuseeEstNommeeEtRienNEstEnvoye) {
    taper_plan("# c\n--norme etsi --numero 1 --volume 3");
    QTest::mouseClick(controle<QPushButton>("lancer_plan"), Qt::LeftButton);
    EXPECT_EQ(texte("etat_plan"), "ligne 2 : --volume : option inconnue");
    EXPECT_EQ(o_->etat(), Etat::arrete);
    EXPECT_TRUE(o_->envois().empty());
}

TEST_F(Onglet, PlanTypeDeLaNormeChoisie) {
    auto* norme = controle<QComboBox>("norme_plan");
    norme->setCurrentIndex(norme->findText("bellcore"));
    QTest::mouseClick(controle<QPushButton>("plan_type"), Qt::LeftButton);
    const std::string t = controle<QPlainTextEdit>("plan_texte")->toPlainText().toStdString();
    const auto p = plan::lire_plan(t);
    EXPECT_GT(p.etapes.size(), 10u);
    EXPECT_EQ(p.etapes.front().commande.champs.norme, normes::NormeEmission::bellcore);
    EXPECT_NE(t.find("--groupe sous-minimum"), std::string::npos);
}

// The window closed in the middle of a run (as a crash would lose it), opened again: the same plan resumed from
// its log goes on at the first trial not answered, and the log holds each trial once.
TEST_F(Onglet, UneSessionPerdueReprendDeSonJournal) {
    const QString plan = "--fois 3 --pause 0 --norme etsi --date 01021230 --numero 0123456789";
    taper_plan(plan);
    QTest::mouseClick(controle<QPushButton>("lancer_plan"), Qt::LeftButton);
    ASSERT_TRUE(attendre_etat(Etat::reponse));
    touche(Qt::Key_V);
    ASSERT_TRUE(attendre_etat(Etat::reponse));
    const QString journal = o_->journal();
    ASSERT_TRUE(journal.startsWith(tests_qt::dossier_temporaire())) << journal.toStdString();
    f_.reset();  // the window goes without a word

    SetUp();
    taper_plan(plan);
    tests_qt::repondre_fichier(journal);
    QTest::mouseClick(controle<QPushButton>("reprendre_plan"), Qt::LeftButton);
    ASSERT_TRUE(attendre_etat(Etat::reponse));
    // Offscreen, the window is not made active again when the dialog closes; a window manager does it.
    f_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f_.get()));
    EXPECT_EQ(o_->envois().size(), 1u) << journal.toStdString() << " → " << o_->journal().toStdString();
    EXPECT_TRUE(texte("etat_plan").contains("2/3")) << texte("etat_plan").toStdString();
    touche(Qt::Key_V);
    ASSERT_TRUE(attendre_etat(Etat::reponse));
    touche(Qt::Key_F);
    ASSERT_TRUE(attendre_etat(Etat::arrete)) << texte("etat_plan").toStdString() << " " << o_->envois().size();
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<int> essais;
    for (const QByteArray& ligne : f.readAll().split('\n'))
        if (auto e = plan::depuis_json(ligne.toStdString())) essais.push_back(e->essai);
    EXPECT_EQ(essais, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(o_->envois().back().lecture.vu, plan::Vu::faux);
}

// A plan loaded and saved through the real dialogs.
TEST_F(Onglet, ChargerEtEnregistrerUnPlan) {
    const QString source = dossier_.filePath("source.plan"), copie = dossier_.filePath("copie.plan");
    const QByteArray texte = "# plan\n--fois 3 --norme bellcore --numero 5551234567\n";
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texte);
    }
    tests_qt::repondre_fichier(source);
    QTest::mouseClick(controle<QPushButton>("charger_plan"), Qt::LeftButton);
    ASSERT_TRUE(tests_qt::attendre(
        [&] { return controle<QPlainTextEdit>("plan_texte")->toPlainText() == QString::fromUtf8(texte); }));
    tests_qt::repondre_fichier(copie);
    QTest::mouseClick(controle<QPushButton>("enregistrer_plan"), Qt::LeftButton);
    ASSERT_TRUE(tests_qt::attendre([&] { return QFile::exists(copie); }));
    QFile f(copie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), texte);
}

}  // namespace
