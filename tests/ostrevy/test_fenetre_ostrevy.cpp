// The Ostrevy window driven for real: the menu opened with the mouse, the real
// file dialog and error box answered from the test, the labels, caption and
// bar read back. The files are those the generator saves, or the generator's
// signal for a message of the test's choosing.
#include "analyser/fenetre_ostrevy.h"

#include "analyser/barre_progression.h"
#include "exemple.h"
#include "fichiers_essai.h"
#include "generator/generateur.h"
#include "platform/application.h"
#include "qt_commun.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }

namespace {

using ostrevy::TForm1;

using tests_qt::attendre;

QString chemin_test(const QString& nom) { return tests_qt::dossier_temporaire() + QStringLiteral("/") + nom; }

// The generator's signal for `message`, saved as the generator saves it.
QString fichier_message(const QString& nom, const std::vector<std::uint8_t>& message) {
    const QString chemin = chemin_test(nom);
    essais::ecrire_fichier(QFile::encodeName(chemin).toStdString(), essais::fichier_du_message(message));
    return chemin;
}

std::vector<std::uint8_t> message_de(const tavolin::Selecteurs& s) { return tavolin::construire_message(s); }

using essais::avec_controle;
using essais::selecteurs_exemple;
// 07 04 09 15 and 9876543210.
const tavolin::Selecteurs autre = {0, 7, 0, 4, 0, 9, 1, 5, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

QString fichier_tavolin(const QString& nom, const tavolin::Selecteurs& s) {
    const QString chemin = chemin_test(nom);
    essais::ecrire_fichier(QFile::encodeName(chemin).toStdString(), essais::fichier_generateur(s).octets);
    return chemin;
}

struct Vue {
    QString titre;
    QStringList labels;  // Label3, Label5 to Label9
    int maximum = 0, valeur = 0;
    bool operator==(const Vue&) const = default;
};

void PrintTo(const Vue& v, std::ostream* os) {
    *os << '"' << v.titre.toStdString() << "\" bar " << v.valeur << '/' << v.maximum;
    for (const auto& l : v.labels) *os << "\n  [" << l.toStdString() << ']';
}

class FenetreOstrevy : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool fait = false;
        if (!fait) plateforme::preparer_application(*qApp, "Ostrevy");
        fait = true;
    }

    void SetUp() override {
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override { form.reset(); }

    std::vector<QLabel*> resultats() const {
        return {form->Label3, form->Label5, form->Label6, form->Label7, form->Label8, form->Label9};
    }

    Vue vue() const {
        Vue v;
        v.titre = form->windowTitle();
        for (auto* l : resultats()) v.labels << l->text();
        v.maximum = form->ProgressBar1->maximum();
        v.valeur = form->ProgressBar1->value();
        return v;
    }

    // Fichier > Analyse with the mouse; returns when the command has ended.
    void cliquer_menu(QAction* action) {
        QMenuBar* barre = form->MainMenu1;
        QTest::mouseClick(barre, Qt::LeftButton, {}, barre->actionGeometry(form->fichier1->menuAction()).center());
        ASSERT_TRUE(attendre([&] { return form->fichier1->isVisible(); })) << "the Fichier menu did not open";
        const QPoint point = form->fichier1->actionGeometry(action).center();
        QTest::mouseMove(form->fichier1, point);
        QTest::mouseClick(form->fichier1, Qt::LeftButton, {}, point);
    }

    void analyser(const QString& nom_tape) {
        tests_qt::repondre_fichier(nom_tape);
        cliquer_menu(form->Analyse1);
        ASSERT_FALSE(QApplication::activeModalWidget()) << "a dialog is still open";
    }

    void analyser_avec_erreur(const QString& nom_tape, tests_qt::BoiteVue* boite) {
        tests_qt::repondre_boite(boite);
        analyser(nom_tape);
        ASSERT_TRUE(boite->vue) << "no error box";
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(FenetreOstrevy, AuDepart) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ostrevy "));
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Ostrevy"));
    EXPECT_EQ(form->Label3->text(), QString());
    for (auto* l : {form->Label5, form->Label6, form->Label7, form->Label8, form->Label9})
        EXPECT_EQ(l->text(), QStringLiteral(" ")) << l->objectName().toStdString();
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Données récupérées dans le fichier WAV"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Interprétation"));
    EXPECT_FALSE(form->Label10->text().isEmpty());
    EXPECT_EQ(form->ProgressBar1->minimum(), 0);
    EXPECT_EQ(form->ProgressBar1->maximum(), 100);
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    EXPECT_EQ(form->pos(), QPoint(247, 126));

    const QList<QAction*> commandes = form->fichier1->actions();
    ASSERT_EQ(commandes.size(), 2);
    EXPECT_EQ(form->fichier1->title(), QStringLiteral("Fichier"));
    EXPECT_EQ(commandes[0]->text(), QStringLiteral("Analyse"));
    EXPECT_EQ(commandes[1]->text(), QStringLiteral("Quitter"));
    EXPECT_EQ(form->MainMenu1->actions().size(), 1);
}

TEST_F(FenetreOstrevy, Disposition) {
    QWidget* client = form->centralWidget();
    EXPECT_EQ(client->size(), QSize(632, 394));
    EXPECT_EQ(client->y(), form->MainMenu1->height());
    struct Place {
        QWidget* w;
        QRect attendu;  // width or height 0: sized to its text
        int police;
        bool rouge;
    };
    const Place places[] = {
        {form->ProgressBar1, {16, 8, 609, 9}, 0, false}, {form->Label1, {16, 48, 285, 16}, 13, false},
        {form->Label3, {72, 80, 0, 0}, 11, true},        {form->Label2, {16, 136, 92, 16}, 13, false},
        {form->Label5, {72, 184, 0, 0}, 11, true},       {form->Label6, {72, 208, 0, 0}, 11, true},
        {form->Label7, {72, 232, 0, 0}, 11, true},       {form->Label8, {72, 264, 0, 0}, 11, true},
        {form->Label9, {72, 288, 0, 0}, 13, true},       {form->Image1, {32, 344, 137, 33}, 0, false},
        {form->Label10, {480, 352, 115, 16}, 13, false},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.w->objectName().toStdString());
        EXPECT_EQ(p.w->parentWidget(), client);
        EXPECT_EQ(p.w->pos(), p.attendu.topLeft());
        if (p.attendu.width() > 0) {
            EXPECT_EQ(p.w->size(), p.attendu.size());
        }
        if (p.police > 0) {
            EXPECT_EQ(p.w->font().pixelSize(), p.police);
            EXPECT_TRUE(p.w->font().bold());
            const QColor couleur = p.w->palette().color(QPalette::WindowText);
            EXPECT_EQ(couleur == QColor(Qt::red), p.rouge) << couleur.name().toStdString();
        }
    }
    // The fixed-size labels hold their whole text.
    for (auto* l : {form->Label1, form->Label2, form->Label10})
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
    // The logo at its own size, cut by the control.
    const QPixmap logo = form->Image1->pixmap();
    EXPECT_EQ(logo.size(), QSize(133, 36));
    EXPECT_FALSE(form->Image1->hasScaledContents());
}

TEST_F(FenetreOstrevy, GardeSaTaille) {
    const QSize taille = form->size();
    EXPECT_EQ(taille, QSize(632, form->MainMenu1->height() + 394));
    form->resize(800, 600);
    QTest::qWait(20);
    EXPECT_EQ(form->size(), taille);
    form->resize(300, 200);
    QTest::qWait(20);
    EXPECT_EQ(form->size(), taille);
    // A size change coming from the system, as a dragged border gives.
    form->windowHandle()->resize(900, 700);
    QTest::qWait(20);
    EXPECT_EQ(form->size(), taille);
    EXPECT_EQ(form->windowHandle()->size(), taille);
    EXPECT_EQ(form->centralWidget()->size(), QSize(632, 394));
}

// The file Tavolin saves, analysed twice: the six texts, the same both times,
// and the bar ends both times where the analysis set it last.
TEST_F(FenetreOstrevy, FichierDeTavolinDeuxFois) {
    fichier_tavolin(QStringLiteral("essai.wav"), selecteurs_exemple);
    analyser(chemin_test(QStringLiteral("essai.wav")));
    const Vue premiere = vue();
    EXPECT_EQ(premiere.titre, QStringLiteral("Ostrevy     essai.wav"));
    ASSERT_EQ(premiere.labels.size(), 6);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(premiere.labels[k], QString::fromUtf8(essais::labels_exemple[k])) << k;
    for (auto* l : resultats())
        EXPECT_EQ(l->size(), l->sizeHint()) << "sized to its text: " << l->objectName().toStdString();

    ostrevy::Progression seule;  // the core alone, no window
    const auto r = ostrevy::analyser_fichier(chemin_test(QStringLiteral("essai.wav")).toStdString(), seule);
    ASSERT_FALSE(r.erreur);
    EXPECT_EQ(premiere.maximum, 14678);
    EXPECT_EQ(premiere.valeur, seule.position);
    EXPECT_GT(premiere.valeur, 14000);

    QTest::qWait(20);
    const QString png = QDir::currentPath() + QStringLiteral("/ostrevy_fenetre.png");
    EXPECT_TRUE(form->grab().save(png));

    analyser(chemin_test(QStringLiteral("essai.wav")));
    EXPECT_EQ(vue(), premiere);
}

// A name typed for a file that does not exist: the caption names it, the
// box says so, labels and bar stay.
TEST_F(FenetreOstrevy, FichierAbsent) {
    fichier_tavolin(QStringLiteral("bon.wav"), selecteurs_exemple);
    analyser(chemin_test(QStringLiteral("bon.wav")));
    const Vue avant = vue();

    tests_qt::BoiteVue boite;
    analyser_avec_erreur(chemin_test(QStringLiteral("absent.wav")), &boite);
    EXPECT_EQ(boite.texte, QStringLiteral("Fichier introuvable."));
    EXPECT_EQ(boite.titre, QStringLiteral("Ostrevy"));
    EXPECT_EQ(boite.icone, QMessageBox::Critical);
    EXPECT_EQ(boite.boutons, 1);
    Vue attendu = avant;
    attendu.titre = QStringLiteral("Ostrevy     absent.wav");
    EXPECT_EQ(vue(), attendu);

    // The window goes on: the next analysis runs normally.
    fichier_tavolin(QStringLiteral("autre.wav"), autre);
    analyser(chemin_test(QStringLiteral("autre.wav")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ostrevy     autre.wav"));
    EXPECT_NE(form->Label9->text(), avant.labels[5]);
}

// A file named on the command line runs what the dialog's choice runs: the
// same caption, labels and bar, and the same error box.
TEST_F(FenetreOstrevy, FichierDonneCommeChoisi) {
    fichier_tavolin(QStringLiteral("essai.wav"), selecteurs_exemple);
    analyser(chemin_test(QStringLiteral("essai.wav")));
    const Vue choisie = vue();

    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->ouvrir(chemin_test(QStringLiteral("essai.wav")));
    EXPECT_EQ(vue(), choisie);
    for (auto* l : resultats()) EXPECT_EQ(l->size(), l->sizeHint()) << l->objectName().toStdString();

    tests_qt::BoiteVue boite;
    tests_qt::repondre_boite(&boite);
    form->ouvrir(chemin_test(QStringLiteral("absent.wav")));
    ASSERT_TRUE(boite.vue) << "no error box";
    EXPECT_EQ(boite.texte, QStringLiteral("Fichier introuvable."));
    EXPECT_EQ(boite.titre, QStringLiteral("Ostrevy"));
    Vue attendu = choisie;
    attendu.titre = QStringLiteral("Ostrevy     absent.wav");
    EXPECT_EQ(vue(), attendu);
}

TEST_F(FenetreOstrevy, AnnulerNeChangeRien) {
    const Vue depart = vue();
    tests_qt::annuler_fichier();
    cliquer_menu(form->Analyse1);
    EXPECT_EQ(vue(), depart);

    fichier_tavolin(QStringLiteral("bon.wav"), selecteurs_exemple);
    analyser(chemin_test(QStringLiteral("bon.wav")));
    const Vue apres = vue();
    tests_qt::annuler_fichier();
    cliquer_menu(form->Analyse1);
    EXPECT_EQ(vue(), apres);
}

// A second analysis whose message rewrites only some labels: the others keep
// the first analysis's texts.
struct CasSuite {
    const char* nom;
    void (*modifier)(std::vector<std::uint8_t>&);
    const char* label5;
    bool date_reecrite, identite_reecrite;
};
void PrintTo(const CasSuite& c, std::ostream* os) { *os << c.nom; }

const CasSuite cas_suite[] = {
    {"type4", [](std::vector<std::uint8_t>& m) { m[0] = 4; }, "4: ?", false, false},
    {"sans_date", [](std::vector<std::uint8_t>& m) { m[2] = 3; }, essais::labels_exemple[1], false, true},
    {"sans_identite", [](std::vector<std::uint8_t>& m) { m[12] = 5; }, essais::labels_exemple[1], true, false},
    {"complet", [](std::vector<std::uint8_t>&) {}, essais::labels_exemple[1], true, true},
};

class SuiteOstrevy : public FenetreOstrevy, public testing::WithParamInterface<CasSuite> {};

TEST_P(SuiteOstrevy, GardeLesLabelsNonEcrits) {
    const CasSuite& c = GetParam();
    fichier_tavolin(QStringLiteral("bon.wav"), selecteurs_exemple);
    analyser(chemin_test(QStringLiteral("bon.wav")));
    const Vue premiere = vue();

    // Other digits and other parameter lengths, so that every rewritten label differs.
    std::vector<std::uint8_t> m = message_de(autre);
    m[3] = 7;
    m[13] = 9;
    c.modifier(m);
    fichier_message(QStringLiteral("suite.wav"), avec_controle(m));
    analyser(chemin_test(QStringLiteral("suite.wav")));
    const Vue seconde = vue();

    EXPECT_EQ(seconde.titre, QStringLiteral("Ostrevy     suite.wav"));
    EXPECT_NE(seconde.labels[0], premiere.labels[0]);  // Label3 always rewritten
    EXPECT_EQ(seconde.labels[1], QString::fromUtf8(c.label5));
    EXPECT_EQ(seconde.labels[2] == premiere.labels[2], !c.date_reecrite) << "Label6";
    EXPECT_EQ(seconde.labels[3] == premiere.labels[3], !c.date_reecrite) << "Label7";
    EXPECT_EQ(seconde.labels[4] == premiere.labels[4], !c.identite_reecrite) << "Label8";
    EXPECT_EQ(seconde.labels[5] == premiere.labels[5], !c.identite_reecrite) << "Label9";
    if (c.date_reecrite) {
        EXPECT_EQ(seconde.labels[2],
                  QStringLiteral("1 7: parametre \"Date-heure\" (format MMJJhhmm) les 7 octets suivants"));
        EXPECT_EQ(seconde.labels[3], QStringLiteral("  48 55 48 52 48 57 49 53:     0  7  0  4  0  9  1  5"));
    }
    if (c.identite_reecrite) {
        EXPECT_EQ(seconde.labels[4], QStringLiteral("2 9: parametre \"Identité du demandeur\" les 9 octets suivants"));
        EXPECT_EQ(seconde.labels[5],
                  QStringLiteral("  57 56 55 54 53 52 51 50 49 48:     9  8  7  6  5  4  3  2  1  0"));
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, SuiteOstrevy, testing::ValuesIn(cas_suite),
                         [](const auto& info) { return std::string(info.param.nom); });

// An empty file: the bar's maximum goes to 0 and it draws empty, not busy;
// the labels stay and the box tells why.
TEST_F(FenetreOstrevy, FichierVide) {
    fichier_tavolin(QStringLiteral("bon.wav"), selecteurs_exemple);
    analyser(chemin_test(QStringLiteral("bon.wav")));
    const Vue avant = vue();
    { std::ofstream(chemin_test(QStringLiteral("vide.wav")).toStdString()); }

    tests_qt::BoiteVue boite;
    analyser_avec_erreur(chemin_test(QStringLiteral("vide.wav")), &boite);
    EXPECT_EQ(boite.titre, QStringLiteral("Ostrevy"));
    EXPECT_TRUE(boite.texte.endsWith(QLatin1Char('.')));
    EXPECT_EQ(form->ProgressBar1->maximum_barre(), 0);
    EXPECT_GT(form->ProgressBar1->maximum(), form->ProgressBar1->minimum());
    EXPECT_EQ(form->ProgressBar1->value(), form->ProgressBar1->minimum());
    EXPECT_EQ(vue().labels, avant.labels);
}

// A length byte above 100: the listing stops at 100 entries and the range
// error ends the command; Label3 shows the entries, the others stay.
TEST_F(FenetreOstrevy, LongueurAuDelaDeCent) {
    fichier_tavolin(QStringLiteral("bon.wav"), selecteurs_exemple);
    analyser(chemin_test(QStringLiteral("bon.wav")));
    const Vue avant = vue();

    std::vector<std::uint8_t> m = message_de(autre);
    m[1] = 120;
    fichier_message(QStringLiteral("long.wav"), avec_controle(m));
    tests_qt::BoiteVue boite;
    analyser_avec_erreur(chemin_test(QStringLiteral("long.wav")), &boite);
    EXPECT_EQ(boite.texte, QStringLiteral("Erreur de vérification d'étendue."));
    EXPECT_EQ(boite.titre, QStringLiteral("Ostrevy"));
    const Vue apres = vue();
    EXPECT_EQ(apres.titre, QStringLiteral("Ostrevy     long.wav"));
    EXPECT_EQ(apres.labels[0].split(QStringLiteral("  "), Qt::SkipEmptyParts).size(), 100);
    EXPECT_TRUE(apres.labels[0].startsWith(QStringLiteral("128  120  1  8  48  55  ")));
    EXPECT_EQ(apres.labels.mid(1), avant.labels.mid(1));
    EXPECT_EQ(apres.maximum, 14678);
}

// The name typed key by key through the completer, then Return: the
// analysis runs, no list is left on the screen, and the next click on the
// menu bar opens Fichier.
TEST_F(FenetreOstrevy, NomTapeAuClavierPuisFichierSOuvre) {
    const QString chemin = fichier_tavolin(QStringLiteral("tape.wav"), selecteurs_exemple);
    for (int tour = 0; tour < 3; ++tour) {
        SCOPED_TRACE(tour);
        tests_qt::taper_fichier(chemin);
        cliquer_menu(form->Analyse1);
        ASSERT_TRUE(attendre([] { return !QApplication::activeModalWidget(); })) << "the dialog is still open";
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Ostrevy     tape.wav"));
        EXPECT_EQ(form->Label9->text(), QString::fromUtf8(essais::labels_exemple[5]));
        QTest::qWait(50);
        EXPECT_EQ(tests_qt::popups_visibles(), QStringList());

        QMenuBar* barre = form->MainMenu1;
        QTest::mouseClick(barre, Qt::LeftButton, {}, barre->actionGeometry(form->fichier1->menuAction()).center());
        ASSERT_TRUE(attendre([&] { return form->fichier1->isVisible(); })) << "the Fichier menu did not open";
        form->fichier1->hide();
        ASSERT_TRUE(attendre([&] { return !form->fichier1->isVisible(); }));
    }
}

// A FIFO with no writer is read as empty at once: the window does not wait.
TEST_F(FenetreOstrevy, FifoSansEcrivainNeBloquePas) {
    const QString tube = chemin_test(QStringLiteral("tube.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tube).constData(), 0644), 0);
    tests_qt::BoiteVue boite;
    analyser_avec_erreur(tube, &boite);
    EXPECT_EQ(boite.texte, QStringLiteral("Tonalité de marque introuvable."));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ostrevy     tube.wav"));
    EXPECT_EQ(form->ProgressBar1->maximum_barre(), 0);
    QFile::remove(tube);
}

// Quitter closes the window and ends the event loop, also right after an analysis.
TEST_F(FenetreOstrevy, QuitterTermineLeProgramme) {
    for (bool apres_analyse : {false, true}) {
        SCOPED_TRACE(apres_analyse);
        if (!form) SetUp();
        if (apres_analyse) {
            fichier_tavolin(QStringLiteral("bon.wav"), selecteurs_exemple);
            analyser(chemin_test(QStringLiteral("bon.wav")));
        }
        QTimer::singleShot(0, form.get(), [this] { cliquer_menu(form->Quitter1); });
        QTimer garde;
        garde.setSingleShot(true);
        QObject::connect(&garde, &QTimer::timeout, [] { QApplication::exit(3); });
        garde.start(10000);
        EXPECT_EQ(QApplication::exec(), 0) << "the event loop did not end with the window";
        EXPECT_FALSE(form->isVisible());
        form.reset();
    }
}

}  // namespace
