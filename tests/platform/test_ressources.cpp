// The pictures compiled into both programs: found by name, real 16-colour
// bitmaps of the sizes the windows expect.
#include "resources/ressources.h"

#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct Image {
    const char* nom;
    int largeur, hauteur;
};
void PrintTo(const Image& c, std::ostream* os) { *os << c.nom; }

class Ressource : public testing::TestWithParam<Image> {};

TEST_P(Ressource, BitmapSeizeCouleursALaBonneTaille) {
    const Image& i = GetParam();
    QFile f(QStringLiteral(":/") + QString::fromLatin1(i.nom));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    ASSERT_GE(octets.size(), 54);
    EXPECT_EQ(octets.left(2), QByteArray("BM"));
    EXPECT_EQ(static_cast<unsigned char>(octets[28]), 4u) << "bits per pixel";

    const QPixmap p = ressources::charger_bitmap(i.nom);
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p.width(), i.largeur);
    EXPECT_EQ(p.height(), i.hauteur);
    const QImage img = p.toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> couleurs;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) couleurs.insert(img.pixel(x, y));
    EXPECT_LE(couleurs.size(), 16);
    EXPECT_GE(couleurs.size(), 3) << "a picture, not a blank";
}

INSTANTIATE_TEST_SUITE_P(Images, Ressource,
                         testing::Values(Image{"korba", 133, 36}, Image{"melvir", 117, 74}, Image{"tavolin", 32, 32},
                                         Image{"ostrevy", 32, 32}, Image{"ostrevy-recepteur", 32, 32}),
                         [](const auto& info) {
                             std::string nom = info.param.nom;
                             for (auto& c : nom)
                                 if (c == '-') c = '_';
                             return nom;
                         });

TEST(Ressource, NomInconnu) { EXPECT_TRUE(ressources::charger_bitmap("inconnu").isNull()); }

}  // namespace
