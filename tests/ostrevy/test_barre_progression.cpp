// The progress bar as the analysis drives it: the drawn pixel follows every
// position, a position past the maximum draws full, a maximum of 0 draws an
// empty bar, and only pixel changes reach QProgressBar.
#include "analyser/barre_progression.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Filled width the style would draw for the bar's current range and value.
std::int64_t pixel_dessine(const QProgressBar& b) {
    const std::int64_t etendue = std::int64_t{b.maximum()} - b.minimum();
    if (etendue <= 0) return -1;  // busy indicator
    return (std::int64_t{b.value()} - b.minimum()) * b.width() / etendue;
}

struct Barre : testing::Test {
    ostrevy::BarreProgression barre;
    ostrevy::Progression p;
    void SetUp() override {
        barre.setGeometry(16, 8, 609, 9);
        p.observateur = &barre;
        barre.afficher(p);
    }
};

TEST_F(Barre, DepartAZeroSurCent) {
    EXPECT_EQ(barre.minimum(), 0);
    EXPECT_EQ(barre.maximum(), 100);
    EXPECT_EQ(barre.value(), 0);
    EXPECT_FALSE(barre.isTextVisible());
}

class BarreMaximum : public Barre, public testing::WithParamInterface<std::int32_t> {};

// Every position from 0 to past the maximum: the drawn pixel is the exact
// one after each step, and the real bar hears of no more than its pixels.
TEST_P(BarreMaximum, LePixelSuitChaquePosition) {
    const std::int32_t maximum = GetParam();
    QSignalSpy valeurs(&barre, &QProgressBar::valueChanged);
    p.fixer_maximum(maximum);
    ASSERT_EQ(barre.maximum(), maximum);
    for (std::int32_t pos = 100; pos <= maximum + 50; ++pos) {
        p.fixer_position(pos);
        const std::int64_t exact = std::int64_t{std::min(pos, maximum)} * barre.width() / maximum;
        ASSERT_EQ(pixel_dessine(barre), exact) << "position " << pos;
    }
    EXPECT_LE(valeurs.count(), barre.width() + 2);
    barre.afficher(p);
    EXPECT_EQ(barre.value(), maximum);
    EXPECT_EQ(barre.position_barre(), maximum + 50);
}

INSTANTIATE_TEST_SUITE_P(Tailles, BarreMaximum, testing::Values(101, 608, 609, 610, 14678, 2'000'003),
                         [](const auto& info) { return "maximum_" + std::to_string(info.param); });

TEST_F(Barre, LaFinAfficheLaPositionExacte) {
    p.fixer_maximum(14678);
    for (std::int32_t pos = 100; pos <= 9733; ++pos) p.fixer_position(pos);
    EXPECT_NE(barre.value(), 9733);  // inside a pixel's band: not forwarded yet
    barre.afficher(p);
    EXPECT_EQ(barre.value(), 9733);

    // Drawn: filled up to the pixel of 9733, empty after it.
    const QImage image = barre.grab().toImage();
    EXPECT_TRUE(image.save(QDir::currentPath() + QStringLiteral("/barre_progression.png")));
    const int fin = static_cast<int>(std::int64_t{9733} * barre.width() / 14678);
    const QColor plein = barre.palette().color(QPalette::Highlight);
    const QColor vide = barre.palette().color(QPalette::Base);
    EXPECT_EQ(image.pixelColor(fin - 1, 4), plein);
    EXPECT_EQ(image.pixelColor(fin, 4), vide);
    EXPECT_EQ(image.pixelColor(1, 4), plein);
    EXPECT_EQ(image.pixelColor(barre.width() - 2, 4), vide);
}

// On screen, every pixel change is painted at once, inside the analysis,
// as the handler never returns to the event loop before its end.
TEST_F(Barre, ChaqueChangementSePeintAussitot) {
    struct Compteur : QObject {
        int peintures = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++peintures;
            return false;
        }
    } compteur;
    barre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&barre));
    p.fixer_maximum(14678);
    barre.installEventFilter(&compteur);
    QSignalSpy valeurs(&barre, &QProgressBar::valueChanged);
    for (std::int32_t pos = 100; pos <= 14677; ++pos) p.fixer_position(pos);
    EXPECT_GT(valeurs.count(), 500);
    EXPECT_EQ(compteur.peintures, valeurs.count());
}

TEST_F(Barre, MaximumNulDessineUneBarreVide) {
    p.fixer_position(60);
    barre.afficher(p);
    p.fixer_maximum(0);
    barre.afficher(p);
    EXPECT_EQ(barre.maximum_barre(), 0);
    EXPECT_GT(barre.maximum(), barre.minimum()) << "an empty range turns the bar busy";
    EXPECT_EQ(barre.value(), barre.minimum());
    // And back to a real range: the kept position draws again.
    p.fixer_maximum(100);
    EXPECT_EQ(barre.value(), 60);
}

TEST_F(Barre, UnNouveauMaximumGardeLaPosition) {
    p.fixer_maximum(1000);
    p.fixer_position(700);
    barre.afficher(p);
    p.fixer_maximum(500);  // the position now lies past the end
    EXPECT_EQ(barre.value(), 500);
    EXPECT_EQ(barre.position_barre(), 700);
}

}  // namespace
