// The overview of the whole recording: one lane per channel with the min/max envelope per pixel column, a
// marker per burst (green when its check holds, amber when doubtful, red when it fails, the chosen one thicker),
// the span shown in the detailed view as a frame, an orange mark at the foot of its channel's lane for each alert
// signal, and a time axis in seconds. A click on a marker chooses that burst; a click elsewhere centres the
// detailed view there.
#pragma once

#include "lecture_fond.h"

#include "recepteur/alerte/alerte.h"
#include "recepteur/salve/salve.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace fenetre_recepteur {

class VueEnsemble : public QWidget {
    Q_OBJECT
public:
    explicit VueEnsemble(QWidget* parent = nullptr);

    void montrer(std::shared_ptr<EnveloppePartagee> enveloppe);  // nullptr: empty
    void fixer_salves(const std::vector<recepteur::Salve>* salves) {
        salves_ = salves;
        update();
    }
    void fixer_alertes(const std::vector<recepteur::Alerte>* alertes) {
        alertes_ = alertes;
        update();
    }
    void choisir(int rang) {
        choisie_ = rang;
        update();
    }
    void fixer_visible(double debut_s, double fin_s) {
        visible_debut_ = debut_s;
        visible_fin_ = fin_s;
        update();
    }

    // The x of a time, and the burst whose marker is at x (-1 none), for the tests as for the clicks.
    int x_de(double t) const;
    // The lowest y of a channel's lane.
    int bas_voie(int canal) const;
    int salve_en(int x) const;

    QSize sizeHint() const override { return {800, 110}; }

signals:
    void salve_cliquee(int indice);
    void temps_clique(double t);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    double duree_s() const;
    QRect zone() const;

    std::shared_ptr<EnveloppePartagee> enveloppe_;
    const std::vector<recepteur::Salve>* salves_ = nullptr;
    const std::vector<recepteur::Alerte>* alertes_ = nullptr;
    int choisie_ = -1;
    double visible_debut_ = 0, visible_fin_ = 0;
};

}  // namespace fenetre_recepteur
