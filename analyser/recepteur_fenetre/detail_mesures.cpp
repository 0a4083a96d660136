#include "analyser/recepteur_fenetre/detail_mesures.h"

#include "recepteur/mesures/releveur.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>

namespace fenetre_recepteur {

void ajouter_mesures(QPlainTextEdit* detail, const recepteur::Mesures& m) {
    QTextCursor c(detail->document());
    c.movePosition(QTextCursor::End);
    const QTextCharFormat normal;
    QTextCharFormat rouge;
    rouge.setForeground(QColor(0xc0, 0x00, 0x00));
    for (const auto& [ligne, verdict] : recepteur::lignes_mesures(m)) {
        c.insertText(QStringLiteral("\n"), normal);
        c.insertText(QString::fromStdString(ligne), verdict == recepteur::Verdict::hors_limite ? rouge : normal);
    }
}

}  // namespace fenetre_recepteur
