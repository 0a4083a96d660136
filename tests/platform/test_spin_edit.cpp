// The spin edit under real keys and clicks: a typed integer stays while the
// field has the focus and is brought to the nearer bound on focus-out, Enter
// or an arrow; a text that is no integer reads 0.
#include "platform/spin_edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "qt_commun.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with a 0..1 spin edit (the month-tens selector) and a button.
class SpinEditFenetre : public testing::Test {
protected:
    void SetUp() override {
        fenetre_ = std::make_unique<QWidget>();
        fenetre_->resize(200, 80);
        spin_ = new plateforme::SpinEdit(fenetre_.get());
        spin_->setGeometry(10, 10, 33, 22);
        spin_->setMinValue(0);
        spin_->setMaxValue(1);
        spin_->setValue(0);
        bouton_ = new QPushButton(QStringLiteral("ok"), fenetre_.get());
        bouton_->setGeometry(60, 10, 80, 30);
        fenetre_->show();
        fenetre_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre_.get()));
    }

    QLineEdit* champ() const { return spin_->findChild<QLineEdit*>(); }

    // Click into the field, select its text and type `texte` (empty: erase).
    void taper(const QString& texte) {
        QTest::mouseClick(champ(), Qt::LeftButton, {}, QPoint(4, 10));
        ASSERT_TRUE(spin_->hasFocus());
        QTest::keyClick(champ(), Qt::Key_A, Qt::ControlModifier);
        if (texte.isEmpty())
            QTest::keyClick(champ(), Qt::Key_Backspace);
        else
            QTest::keyClicks(champ(), texte);
    }

    std::unique_ptr<QWidget> fenetre_;
    plateforme::SpinEdit* spin_ = nullptr;
    QPushButton* bouton_ = nullptr;
};

struct Saisie {
    const char* nom;
    const char* tape;
    const char* pendant;  // text while the field keeps the focus
    int valeur_pendant;
    const char* apres;  // text once the focus has left
    int valeur_apres;
};
void PrintTo(const Saisie& s, std::ostream* os) { *os << s.nom; }

class SpinEditSaisie : public SpinEditFenetre, public testing::WithParamInterface<Saisie> {};

TEST_P(SpinEditSaisie, LeTexteResteJusquALaPerteDuFocus) {
    const Saisie& s = GetParam();
    taper(QString::fromUtf8(s.tape));
    EXPECT_EQ(spin_->text(), QString::fromUtf8(s.pendant));
    EXPECT_EQ(spin_->Value(), s.valeur_pendant);

    QTest::mouseClick(bouton_, Qt::LeftButton);
    ASSERT_FALSE(spin_->hasFocus());
    EXPECT_EQ(spin_->text(), QString::fromUtf8(s.apres));
    EXPECT_EQ(spin_->Value(), s.valeur_apres);
}

INSTANTIATE_TEST_SUITE_P(Textes, SpinEditSaisie,
                         testing::Values(Saisie{"TropHaut", "7", "7", 7, "1", 1},
                                         Saisie{"DansLIntervalle", "1", "1", 1, "1", 1},
                                         Saisie{"Vide", "", "", 0, "0", 0}, Saisie{"SigneSeul", "-", "-", 0, "0", 0},
                                         Saisie{"Negatif", "-5", "-5", -5, "0", 0},
                                         Saisie{"SignePlus", "+1", "+1", 1, "1", 1},
                                         Saisie{"LettreRefusee", "a", "0", 0, "0", 0},  // refused keystroke
                                         Saisie{"SeulsLesChiffresRestent", "4a2", "42", 42, "1", 1},
                                         Saisie{"HorsEntierHaut", "99999999999", "99999999999", 0, "1", 1},
                                         Saisie{"HorsEntierBas", "-99999999999", "-99999999999", 0, "0", 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

// What else brings the text into range: Enter and the arrows, which correct
// an out-of-range text without stepping.
struct Correction {
    const char* nom;
    const char* tape;
    Qt::Key touche;
    const char* apres;
};
void PrintTo(const Correction& c, std::ostream* os) { *os << c.nom; }

class SpinEditCorrection : public SpinEditFenetre, public testing::WithParamInterface<Correction> {};

TEST_P(SpinEditCorrection, ToucheRameneDansLIntervalle) {
    const Correction& c = GetParam();
    taper(QString::fromUtf8(c.tape));
    QTest::keyClick(champ(), c.touche);
    EXPECT_TRUE(spin_->hasFocus());
    EXPECT_EQ(spin_->text(), QString::fromUtf8(c.apres));
    EXPECT_EQ(spin_->Value(), QString::fromUtf8(c.apres).toInt());
}

INSTANTIATE_TEST_SUITE_P(Touches, SpinEditCorrection,
                         testing::Values(Correction{"EntreeTropHaut", "7", Qt::Key_Return, "1"},
                                         Correction{"EntreeVide", "", Qt::Key_Return, "0"},
                                         Correction{"HautTropHaut", "7", Qt::Key_Up, "1"},
                                         Correction{"BasTropHaut", "7", Qt::Key_Down, "1"},
                                         Correction{"HautTropBas", "-3", Qt::Key_Up, "0"},
                                         Correction{"HautDansLIntervalle", "0", Qt::Key_Up, "1"},
                                         Correction{"HautAuMaximum", "1", Qt::Key_Up, "1"},
                                         Correction{"BasDansLIntervalle", "1", Qt::Key_Down, "0"},
                                         Correction{"BasAuMinimum", "0", Qt::Key_Down, "0"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(SpinEditFenetre, LesFlechesCliqueesCorrigentPuisAvancent) {
    taper(QStringLiteral("7"));
    // The up arrow sits in the right half of the upper half.
    const QPoint haut(spin_->width() - 4, 5);
    QTest::mouseClick(spin_, Qt::LeftButton, {}, haut);
    EXPECT_EQ(spin_->text(), QStringLiteral("1"));
    const QPoint bas(spin_->width() - 4, spin_->height() - 5);
    QTest::mouseClick(spin_, Qt::LeftButton, {}, bas);
    EXPECT_EQ(spin_->text(), QStringLiteral("0"));
    EXPECT_EQ(spin_->Value(), 0);
}

}  // namespace
