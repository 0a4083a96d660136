#include "barre_progression.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace ostrevy {

namespace {
constexpr std::int32_t tout_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t tout_max = std::numeric_limits<std::int32_t>::max();

// Smallest position whose pixel is k: ceil(k * maximum / largeur).
std::int64_t premiere_position(std::int64_t k, std::int64_t maximum, std::int64_t largeur) {
    return (k * maximum + largeur - 1) / largeur;
}
}  // namespace

BarreProgression::BarreProgression(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setAttribute(Qt::WA_OpaquePaintEvent);  // paintEvent covers every pixel
    dessiner();
}

std::int64_t BarreProgression::pixel(std::int32_t position) const {
    if (etat_.maximum <= 0) return 0;
    const std::int64_t largeur = std::max(width(), 1);
    const std::int64_t p = std::clamp<std::int64_t>(position, 0, etat_.maximum);
    return p * largeur / etat_.maximum;
}

// QProgressBar repaints by itself only past a style-dependent step; this bar
// repaints once, at once, for every pixel it is told of.
void BarreProgression::dessiner() {
    setUpdatesEnabled(false);
    if (etat_.maximum <= 0) {
        setRange(0, 1);
        setValue(0);
    } else {
        setRange(0, etat_.maximum);
        setValue(std::clamp(etat_.position, 0, etat_.maximum));
    }
    setUpdatesEnabled(true);
    repaint();
}

void BarreProgression::fixer_bande(Progression& p) const {
    if (etat_.maximum <= 0) {
        p.bande_min = tout_min;
        p.bande_max = tout_max;
        return;
    }
    const std::int64_t largeur = std::max(width(), 1);
    const std::int64_t k = pixel(etat_.position);
    p.bande_min = k == 0 ? tout_min : static_cast<std::int32_t>(premiere_position(k, etat_.maximum, largeur));
    p.bande_max =
        k >= largeur ? tout_max : static_cast<std::int32_t>(premiere_position(k + 1, etat_.maximum, largeur) - 1);
}

void BarreProgression::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect cadre = rect();
    p.fillRect(cadre, palette().color(QPalette::Base));
    p.fillRect(QRect(0, 0, static_cast<int>(pixel(etat_.position)), height()), palette().color(QPalette::Highlight));
    // The border as four fills: a stroked rectangle takes the slow path.
    const QColor bord = palette().color(QPalette::Mid);
    const int l = width(), h = height();
    p.fillRect(0, 0, l, 1, bord);
    p.fillRect(0, h - 1, l, 1, bord);
    p.fillRect(0, 0, 1, h, bord);
    p.fillRect(l - 1, 0, 1, h, bord);
}

void BarreProgression::afficher(Progression& p) {
    etat_.maximum = p.maximum;
    etat_.position = p.position;
    dessiner();
    fixer_bande(p);
}

void BarreProgression::maximum_change(Progression& p) { afficher(p); }

void BarreProgression::position_changee(Progression& p) {
    etat_.position = p.position;
    dessiner();
    fixer_bande(p);
}

}  // namespace ostrevy
