// The detailed view of a span of one channel: the waveform above, the spectrogram below (0 to 4 kHz, or the
// Nyquist frequency when lower), the two tones of the chosen burst's standard marked across it, the burst's
// own span shaded, and a time axis in seconds. Spans up to `secondes_detail` (and `valeurs_detail` samples
// over all channels) are read again from the file
// (extrait.h); wider spans draw the overview's envelope and no spectrogram. The wheel zooms about the
// pointer, a drag moves the span. With no file (live input) the span comes from the last seconds heard.
#pragma once

#include "extrait.h"
#include "lecture_fond.h"
#include "spectrogramme.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <utility>

class QTimer;

namespace fenetre_recepteur {

inline constexpr double secondes_detail = 30;
inline constexpr double valeurs_detail = 8e6;
inline constexpr double secondes_min = 0.01;

class VueSignal : public QWidget {
    Q_OBJECT
public:
    explicit VueSignal(QWidget* parent = nullptr);

    // A new recording (empty path: nothing shown). The span starts empty until montrer_etendue.
    void ouvrir(const std::string& chemin, std::shared_ptr<EnveloppePartagee> enveloppe);
    // Live input: the recording of the whole listening (extrait.h's raw floats), read like a file.
    void fixer_enregistrement(const std::string& brut);
    // Frames of the recording shown, from its file, the live recording or the last seconds heard.
    plateforme::Resultat<> lire(std::int64_t premiere, std::int64_t trames, Extrait& x);
    void montrer_etendue(double debut_s, double fin_s);
    void fixer_canal(int canal);
    void marquer(std::pair<double, double> tons, double salve_debut_s, double salve_fin_s);
    void effacer_marques();
    // Where the sound being heard is (a line across both views), or none.
    void fixer_tete(std::optional<double> t_s);
    std::optional<double> tete() const { return tete_s_; }
    void zoomer(double facteur, double autour_s);

    double debut_s() const { return debut_s_; }
    double fin_s() const { return fin_s_; }
    int canal() const { return canal_; }
    double duree_totale_s() const;
    // True when the span is narrow enough to be read again from the file.
    bool etendue_lisible() const;
    // True once the spectrogram of the current span is drawn.
    bool spectrogramme_montre() const;
    std::pair<double, double> tons() const { return tons_; }
    // The y of a frequency in the spectrogram, the x of a time, and the spectrogram's place, for the tests.
    int y_de_frequence(double hz) const;
    int x_de_temps(double t_s) const;
    QRect zone_spectrogramme() const { return zone_spectre(); }

    QSize sizeHint() const override { return {800, 320}; }

signals:
    void etendue_changee(double debut_s, double fin_s);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void relire();
    // Live input: the span's frames still among the last heard.
    void copier_recents(std::int64_t premiere, std::int64_t trames, Extrait& x);
    // A span too wide to read whole: `colonnes` windows of `n` frames across it.
    Spectrogramme spectre_large(int freq, int n, int colonnes);
    void fixer(double debut_s, double fin_s);
    QRect zone_onde() const;
    QRect zone_spectre() const;
    double frequence_haute() const;
    double temps_en(int x) const;

    std::string chemin_;
    std::string brut_;
    std::shared_ptr<EnveloppePartagee> enveloppe_;
    double debut_s_ = 0, fin_s_ = 0;
    int canal_ = 0;
    std::pair<double, double> tons_{0, 0};
    double salve_debut_s_ = 0, salve_fin_s_ = 0;
    std::optional<double> tete_s_;
    Extrait extrait_;
    std::vector<float> voie_;
    QImage image_;
    double image_debut_s_ = 0, image_fin_s_ = 0;
    QString erreur_;
    QTimer* relecture_;
    int x_appui_ = -1;
    double debut_appui_ = 0;
};

}  // namespace fenetre_recepteur
