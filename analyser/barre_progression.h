// The analyser's progress bar: minimum 0, a maximum and a position, as the
// analysis sets them. It listens to the analysis's Progression and moves the
// drawn bar only when the position leaves the band of positions that draw the
// same pixel, so a scan of millions of samples costs a few hundred updates.
// A position above the maximum draws as the maximum, and a maximum of 0 draws
// an empty bar (a QProgressBar whose range is empty would turn busy). The bar
// paints itself flat: the style's bar costs some 70 microseconds a repaint,
// more than the whole analysis spends per pixel of a long file.
#pragma once

#include "progression.h"

#include <QProgressBar>

#include <cstdint>

namespace ostrevy {

class BarreProgression : public QProgressBar, public ObservateurProgression {
    Q_OBJECT
public:
    explicit BarreProgression(QWidget* parent = nullptr);

    // The range and position last handed to the bar.
    std::int32_t maximum_barre() const { return etat_.maximum; }
    std::int32_t position_barre() const { return etat_.position; }

    // Draws p's position exactly; the end of every analysis calls it.
    void afficher(Progression& p);

    void maximum_change(Progression& p) override;
    void position_changee(Progression& p) override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Etat {
        std::int32_t maximum = 100;
        std::int32_t position = 0;
    };
    Etat etat_;

    // Filled width in pixels of a position, as the style draws it.
    std::int64_t pixel(std::int32_t position) const;
    void dessiner();
    void fixer_bande(Progression& p) const;
};

}  // namespace ostrevy
