#include "qt_commun.h"

#include "environnement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tests_qt {

namespace {

QString g_dossier;

QFileDialog* dialogue_fichier(QWidget* w) { return qobject_cast<QFileDialog*>(w); }

// A new dialog lists its folder in the background; a person sees the list
// before typing.
void attendre_liste(QFileDialog* dialogue) {
    auto* liste = dialogue->findChild<QListView*>(QStringLiteral("listView"));
    if (!liste) return;
    attendre([&] { return liste->model()->rowCount(liste->rootIndex()) > 0; });
}

}  // namespace

QString dossier_temporaire() { return g_dossier; }

void quand_modal(std::function<bool(QWidget*)> convient, std::function<void(QWidget*)> action) {
    auto* minuterie = new QTimer(qApp);
    minuterie->setObjectName(QStringLiteral("quand_modal"));
    minuterie->setInterval(10);
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [minuterie, convient, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !convient(modal)) return;
        if (QApplication::activeWindow() != modal) {
            modal->activateWindow();
            return;
        }
        minuterie->stop();
        minuterie->deleteLater();
        action(modal);
    });
    minuterie->start();
}

void repondre_fichier(const QString& nom) {
    quand_modal([](QWidget* w) { return dialogue_fichier(w) != nullptr; },
                [nom](QWidget* w) {
                    auto* dialogue = dialogue_fichier(w);
                    auto* champ = dialogue->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    auto* liste = dialogue->findChild<QListView*>(QStringLiteral("listView"));
                    auto* boites = dialogue->findChild<QDialogButtonBox*>();
                    ASSERT_TRUE(champ && liste && boites);
                    attendre_liste(dialogue);
                    champ->clear();
                    QTest::keyClicks(champ, nom);
                    // Offscreen the completer's popup takes the activation while the
                    // path is typed, so the folders that the partial path selected in
                    // the list stay selected; a focused line edit would drop them.
                    if (champ->completer() && champ->completer()->popup()) champ->completer()->popup()->hide();
                    liste->clearSelection();
                    QPointer<QAbstractButton> accepter;
                    for (auto* b : boites->buttons())
                        if (boites->buttonRole(b) == QDialogButtonBox::AcceptRole) accepter = b;
                    ASSERT_TRUE(accepter);
                    ASSERT_TRUE(attendre([&] { return !accepter || accepter->isEnabled(); }))
                        << "the accept button stays disabled: " << dialogue->selectedFiles().join(' ').toStdString();
                    QTest::mouseClick(accepter, Qt::LeftButton);
                });
}

void annuler_fichier() {
    quand_modal([](QWidget* w) { return dialogue_fichier(w) != nullptr; },
                [](QWidget* w) { dialogue_fichier(w)->reject(); });
}

void taper_fichier(const QString& nom) {
    quand_modal([](QWidget* w) { return dialogue_fichier(w) != nullptr; },
                [nom](QWidget* w) {
                    auto* dialogue = dialogue_fichier(w);
                    auto* champ = dialogue->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_TRUE(champ);
                    attendre_liste(dialogue);
                    champ->clear();
                    for (const QChar c : nom) {
                        QWidget* clavier = QApplication::activePopupWidget();
                        QTest::keyClicks(clavier ? clavier : champ, QString(c));
                        QTest::qWait(2);
                    }
                    // The background file list learns of the file: the completer shows it.
                    QPointer<QFileDialog> garde(dialogue);
                    attendre([&] {
                        return !garde || (champ->completer() && champ->completer()->popup() &&
                                          champ->completer()->popup()->isVisible());
                    });
                    if (!garde) return;
                    QWidget* clavier = QApplication::activePopupWidget();
                    QTest::keyClick(clavier ? clavier : QApplication::focusWidget(), Qt::Key_Return);
                });
}

QStringList popups_visibles() {
    QStringList vus;
    if (QWidget* p = QApplication::activePopupWidget())
        vus << QStringLiteral("active: ") + p->metaObject()->className();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Popup) vus << QString::fromLatin1(w->metaObject()->className());
    return vus;
}

void repondre_boite(BoiteVue* vue) {
    quand_modal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                [vue](QWidget* w) {
                    auto* boite = qobject_cast<QMessageBox*>(w);
                    vue->titre = boite->windowTitle();
                    vue->texte = boite->text();
                    vue->icone = boite->icon();
                    vue->boutons = static_cast<int>(boite->buttons().size());
                    vue->vue = true;
                    QAbstractButton* ok = boite->button(QMessageBox::Ok);
                    ASSERT_NE(ok, nullptr);
                    QTest::mouseClick(ok, Qt::LeftButton);
                });
}

}  // namespace tests_qt

namespace {

// A responder armed for a dialog that never came (a test that expects none) must not answer a later test's,
// into that test's dead locals: each test's responders end with it.
class FinDesReponses : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        for (auto* m : qApp->findChildren<QTimer*>(QStringLiteral("quand_modal"), Qt::FindDirectChildrenOnly)) {
            m->stop();
            delete m;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    essais::EnvironnementEssai environnement;
    setenv("QTEST_FUNCTION_TIMEOUT", "60000", 0);
    tests_qt::g_dossier = QString::fromStdString(environnement.maison.chemin.string());

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FinDesReponses);
    return RUN_ALL_TESTS();
}
