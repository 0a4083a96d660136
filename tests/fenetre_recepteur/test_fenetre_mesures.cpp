// The receiver window's measures, offscreen with real clicks and the real export dialog: a burst chosen in the
// table shows its measures under its detail, each out-of-limit line in red with its limit; the CSV export
// carries the measures as columns after the table's own. A screenshot goes to DOSSIER_CAPTURES.
#include "analyser/recepteur_fenetre/fenetre_recepteur.h"

#include "fichiers_essai.h"
#include "outils_recepteur.h"
#include "qt_commun.h"

#include "platform/application.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using fenetre_recepteur::FenetreRecepteur;
using tests_qt::attendre;

fs::path dossier() { return fs::path(tests_qt::dossier_temporaire().toStdString()); }

// The colour of the text at the start of the detail's line that starts with `debut`; false when none.
bool ligne_rouge(QPlainTextEdit* detail, const QString& debut, bool& trouvee) {
    trouvee = false;
    for (QTextBlock b = detail->document()->begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(debut)) {
            trouvee = true;
            QTextCursor c(b);
            c.movePosition(QTextCursor::NextCharacter);
            return c.charFormat().foreground().color().red() > 150 && c.charFormat().foreground().color().green() < 50;
        }
    return false;
}

TEST(FenetreMesures, DetailEnRougeEtColonnesCsv) {
    plateforme::preparer_application(*qApp, "Ostrevy");
    const auto f = dossier() / "deux.wav";
    // Telcordia's tones 1.2 % high (its limit ±1 %), then a clean burst.
    const auto a = dossier() / "a.wav", b = dossier() / "b.wav";
    ASSERT_EQ(essais::commande(std::string(CHEMIN_TAVOLIN_CLI) + " --norme bellcore --numero 5551234567 --ecart-freq 1.2 "
                               "--silence-avant 200 --silence-apres 500 -o " + essais::q(a)),
              0);
    ASSERT_EQ(essais::commande(std::string(CHEMIN_TAVOLIN_CLI) +
                               " --norme bellcore --numero 5551234567 --silence-apres 200 -o " + essais::q(b)),
              0);
    ASSERT_EQ(essais::commande("sox " + essais::q(a) + " " + essais::q(b) + " " + essais::q(f)), 0);

    FenetreRecepteur w;
    w.resize(1100, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.ouvrir(QString::fromStdString(f.string()));
    ASSERT_TRUE(attendre([&] { return !w.lecture_en_cours() && w.tableau()->model()->rowCount() == 2; }, 30000))
        << w.tableau()->model()->rowCount();
    QTest::qWait(50);

    auto cliquer = [&](int ligne) {
        const QRect r = w.tableau()->visualRect(w.tableau()->model()->index(ligne, 1));
        QTest::mouseClick(w.tableau()->viewport(), Qt::LeftButton, {}, r.center());
    };
    cliquer(0);
    const QString texte = w.detail()->toPlainText();
    EXPECT_TRUE(texte.contains(QStringLiteral("  mesures (bellcore) : hors limite"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral(" : hors limite (limite -1.0 à 1.0 %)")));
    bool trouvee = false;
    EXPECT_TRUE(ligne_rouge(w.detail(), QStringLiteral("    écart de la marque 1."), trouvee));
    EXPECT_TRUE(trouvee);
    // A conforming line stays in the text's colour.
    EXPECT_FALSE(ligne_rouge(w.detail(), QStringLiteral("    écart du débit"), trouvee));
    EXPECT_TRUE(trouvee);
    w.detail()->moveCursor(QTextCursor::End);
    w.detail()->ensureCursorVisible();
    fs::create_directories(DOSSIER_CAPTURES);
    w.grab().save(QString::fromStdString((fs::path(DOSSIER_CAPTURES) / "mesures_hors_limite.png").string()));

    cliquer(1);
    EXPECT_TRUE(w.detail()->toPlainText().contains(QStringLiteral("  mesures (bellcore) : conforme")))
        << w.detail()->toPlainText().toStdString();

    const auto csv = dossier() / "salves.csv";
    tests_qt::repondre_fichier(QString::fromStdString(csv.string()));
    w.exporter_dialogue(true);
    const auto octets = essais::lire_fichier(csv);
    ASSERT_TRUE(octets);
    std::istringstream flux(std::string(octets->begin(), octets->end()));
    std::vector<std::string> l;
    for (std::string x; std::getline(flux, x);) l.push_back(x);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].rfind("N°,Temps (s),Canal,Norme,", 0), 0u) << l[0];
    EXPECT_NE(l[0].find(",Mesures,Marque (Hz),Espace (Hz),Débit (bit/s),"), std::string::npos) << l[0];
    EXPECT_NE(l[1].find(",hors limite,121"), std::string::npos) << l[1];
    EXPECT_NE(l[2].find(",conforme,1"), std::string::npos) << l[2];
}

}  // namespace
