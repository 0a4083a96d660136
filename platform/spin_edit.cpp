#include "spin_edit.h"

#include <QLineEdit>

#include <algorithm>
#include <climits>
#include <optional>

namespace plateforme {

namespace {

struct Lecture {
    bool entier = false;        // an optional sign then at least one digit
    std::optional<int> valeur;  // when it fits a 32-bit integer
    bool negatif = false;
};

Lecture lire(const QString& texte) {
    Lecture l;
    qsizetype i = 0;
    if (i < texte.size() && (texte[i] == u'-' || texte[i] == u'+')) {
        l.negatif = texte[i] == u'-';
        ++i;
    }
    if (i == texte.size()) return l;
    long long v = 0;
    bool deborde = false;
    for (; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (c < u'0' || c > u'9') return l;
        if (!deborde) {
            v = v * 10 + (c.unicode() - u'0');
            if (v > static_cast<long long>(INT_MAX) + 1) deborde = true;
        }
    }
    l.entier = true;
    if (l.negatif) v = -v;
    if (!deborde && v >= INT_MIN && v <= INT_MAX) l.valeur = static_cast<int>(v);
    return l;
}

}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setRange(0, 100);
    setSingleStep(1);
}

int SpinEdit::Value() const {
    const Lecture l = lire(lineEdit()->text());
    return l.valeur.value_or(0);
}

QValidator::State SpinEdit::validate(QString& texte, int&) const {
    const Lecture l = lire(texte);
    if (!l.entier) {
        // Empty or a lone sign: may still become an integer.
        const bool signe_seul = texte.size() == 1 && (texte[0] == u'-' || texte[0] == u'+');
        return texte.isEmpty() || signe_seul ? QValidator::Intermediate : QValidator::Invalid;
    }
    if (l.valeur && *l.valeur >= minimum() && *l.valeur <= maximum()) return QValidator::Acceptable;
    return QValidator::Intermediate;
}

void SpinEdit::fixup(QString& texte) const {
    const Lecture l = lire(texte);
    int v = 0;
    if (l.valeur)
        v = *l.valeur;
    else if (l.entier)
        v = l.negatif ? INT_MIN : INT_MAX;
    texte = textFromValue(std::clamp(v, minimum(), maximum()));
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    // A text being edited out of range: either arrow brings it into range.
    QString texte = lineEdit()->text();
    int position = 0;
    if (validate(texte, position) != QValidator::Acceptable) return StepUpEnabled | StepDownEnabled;
    return QSpinBox::stepEnabled();
}

int SpinEdit::valueFromText(const QString& texte) const {
    const Lecture l = lire(texte);
    return l.valeur.value_or(0);
}

QString SpinEdit::textFromValue(int valeur) const { return QString::number(valeur); }

}  // namespace plateforme
