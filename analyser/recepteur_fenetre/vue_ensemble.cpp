#include "vue_ensemble.h"

#include "axe_temps.h"
#include "textes_fenetre_recepteur.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace fenetre_recepteur {

namespace {
constexpr int hauteur_axe = 16;
constexpr int tolerance_clic = 4;
}  // namespace

VueEnsemble::VueEnsemble(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(80);
    setAutoFillBackground(false);
}

void VueEnsemble::montrer(std::shared_ptr<EnveloppePartagee> enveloppe) {
    enveloppe_ = std::move(enveloppe);
    choisie_ = -1;
    visible_debut_ = visible_fin_ = 0;
    update();
}

QRect VueEnsemble::zone() const { return rect().adjusted(1, 1, -1, -hauteur_axe); }

double VueEnsemble::duree_s() const {
    if (!enveloppe_) return 0;
    std::lock_guard verrou(enveloppe_->verrou);
    const std::int64_t trames = enveloppe_->total > 0 ? enveloppe_->total : enveloppe_->enveloppe.trames;
    return enveloppe_->freq_ech > 0 ? double(trames) / enveloppe_->freq_ech : 0;
}

int VueEnsemble::x_de(double t) const {
    const double d = duree_s();
    const QRect z = zone();
    return d > 0 ? z.left() + static_cast<int>(std::lround(t / d * (z.width() - 1))) : z.left();
}

int VueEnsemble::bas_voie(int canal) const {
    const QRect z = zone();
    const int canaux = enveloppe_ ? std::max(enveloppe_->canaux(), 1) : 1;
    return z.top() + static_cast<int>(double(z.height()) * (canal + 1) / canaux) - 2;
}

int VueEnsemble::salve_en(int x) const {
    if (!salves_) return -1;
    int meilleure = -1, ecart = tolerance_clic + 1;
    for (std::size_t k = 0; k < salves_->size(); ++k) {
        const int e = std::abs(x_de((*salves_)[k].debut_s) - x);
        if (e < ecart) {
            ecart = e;
            meilleure = static_cast<int>(k);
        }
    }
    return meilleure;
}

void VueEnsemble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(250, 250, 246));
    const QRect z = zone();
    p.setPen(QColor(180, 180, 180));
    p.drawRect(z.adjusted(0, 0, -1, -1));
    if (!enveloppe_) {
        p.setPen(QColor(110, 110, 110));
        p.drawText(z, Qt::AlignCenter, QString::fromUtf8(textes::ensemble_vide));
        return;
    }
    const double d = duree_s();
    {
        std::lock_guard verrou(enveloppe_->verrou);
        const Enveloppe& e = enveloppe_->enveloppe;
        const std::int64_t total = enveloppe_->total > 0 ? enveloppe_->total : e.trames;
        const int canaux = std::max(e.canaux, 1);
        const double hauteur_voie = double(z.height()) / canaux;
        p.setPen(QColor(30, 70, 140));
        for (int c = 0; c < e.canaux && total > 0; ++c) {
            const double milieu = z.top() + hauteur_voie * (c + 0.5);
            const double demi = hauteur_voie / 2 - 2;
            for (int x = 0; x < z.width(); ++x) {
                const std::int64_t a = total * x / z.width(), b = total * (x + 1) / z.width();
                if (a >= e.trames) break;
                const auto [mn, mx] = etendue(e, c, a, std::max(b, a + 1));
                p.drawLine(QPointF(z.left() + x, milieu - double(mx) * demi),
                           QPointF(z.left() + x, milieu - double(mn) * demi));
            }
            if (c > 0) {
                p.setPen(QColor(200, 200, 200));
                p.drawLine(QPointF(z.left(), z.top() + hauteur_voie * c),
                           QPointF(z.right(), z.top() + hauteur_voie * c));
                p.setPen(QColor(30, 70, 140));
            }
        }
    }
    if (visible_fin_ > visible_debut_ && d > 0) {
        const int a = x_de(visible_debut_), b = std::max(x_de(visible_fin_), a + 2);
        p.fillRect(QRect(a, z.top(), b - a, z.height()), QColor(255, 200, 0, 60));
        p.setPen(QColor(200, 140, 0));
        p.drawRect(QRect(a, z.top(), b - a, z.height() - 1));
    }
    if (alertes_) {
        const QColor orange(230, 120, 0);
        p.setPen(QPen(orange, 1));
        p.setBrush(orange);
        for (const auto& a : *alertes_) {
            const int x = x_de(a.debut_s), bas = bas_voie(a.canal);
            const int largeur = std::max(x_de(a.debut_s + a.duree_s) - x, 3);
            p.drawRect(QRect(x, bas - 5, largeur, 5));
        }
    }
    // Each burst's marker in its own channel's lane: a head and a short stem, so that a long recording's
    // many bursts leave the envelope in view; the chosen one across its whole lane.
    if (salves_) {
        const int canaux = std::max(enveloppe_->canaux(), 1);
        const double hauteur_voie = double(z.height()) / canaux;
        for (std::size_t k = 0; k < salves_->size(); ++k) {
            const auto& s = (*salves_)[k];
            const int x = x_de(s.debut_s);
            const bool choisie = static_cast<int>(k) == choisie_;
            const int haut = z.top() + static_cast<int>(hauteur_voie * std::clamp(s.canal, 0, canaux - 1));
            const int bas = bas_voie(std::clamp(s.canal, 0, canaux - 1));
            const QColor couleur = s.controle_ok ? QColor(0, 150, 60) : QColor(210, 0, 0);
            p.setPen(QPen(couleur, choisie ? 3 : 1));
            p.drawLine(x, haut, x, choisie ? bas : haut + std::max(6, (bas - haut) / 4));
            QPolygon tete;
            tete << QPoint(x - 3, haut) << QPoint(x + 3, haut) << QPoint(x, haut + 5);
            p.setBrush(couleur);
            p.drawPolygon(tete);
        }
    }
    // The lanes' names, when there are several.
    if (const int canaux = enveloppe_->canaux(); canaux > 1) {
        QFont f = p.font();
        f.setPixelSize(10);
        p.setFont(f);
        for (int c = 0; c < canaux; ++c) {
            const QString nom = QString::fromUtf8(textes::canal) + QString::number(c + 1);
            const QRect r(z.left() + 3, z.top() + static_cast<int>(double(z.height()) * c / canaux) + 1,
                          QFontMetrics(f).horizontalAdvance(nom) + 6, QFontMetrics(f).height());
            p.fillRect(r, QColor(250, 250, 246, 210));
            p.setPen(QColor(60, 60, 60));
            p.drawText(r, Qt::AlignCenter, nom);
        }
    }
    dessiner_axe_temps(p, QRect(z.left(), z.bottom() + 1, z.width(), hauteur_axe - 1), 0, d);
}

void VueEnsemble::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !enveloppe_) return;
    const int x = static_cast<int>(e->position().x());
    const int k = salve_en(x);
    if (k >= 0) {
        emit salve_cliquee(k);
        return;
    }
    const double d = duree_s();
    const QRect z = zone();
    if (d > 0 && z.width() > 1) emit temps_clique(std::clamp(double(x - z.left()) / (z.width() - 1), 0.0, 1.0) * d);
}

}  // namespace fenetre_recepteur
