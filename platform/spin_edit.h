// The spin edit: an integer field with up and down arrows, MinValue and
// MaxValue. Unlike a plain QSpinBox, any integer may be typed and stays on
// screen while editing; it is brought to the nearer bound when the field
// loses the focus, on Enter, or when an arrow is used. Value() reads the text
// as a decimal integer, 0 when the text is no integer (empty, a lone sign).
#pragma once

#include <QSpinBox>

namespace plateforme {

class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return minimum(); }
    int MaxValue() const { return maximum(); }
    void setMinValue(int v) { setMinimum(v); }
    void setMaxValue(int v) { setMaximum(v); }
    int Value() const;
    void setValue(int v) { QSpinBox::setValue(v); }

    QValidator::State validate(QString& texte, int& position) const override;
    void fixup(QString& texte) const override;

protected:
    StepEnabled stepEnabled() const override;
    int valueFromText(const QString& texte) const override;
    QString textFromValue(int valeur) const override;
};

}  // namespace plateforme
