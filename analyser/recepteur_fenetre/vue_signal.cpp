#include "vue_signal.h"

#include "axe_temps.h"
#include "textes_fenetre_recepteur.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace fenetre_recepteur {

namespace {

constexpr int hauteur_axe = 16;
constexpr int marge_gauche = 48;
constexpr int marge_droite = 46;  // the dB scale
constexpr float db_bas = -100, db_haut = 0;

// Dark blue through red to yellow, for db_bas .. db_haut.
QRgb couleur_db(float db) {
    const double v = std::clamp(double(db - db_bas) / double(db_haut - db_bas), 0.0, 1.0);
    const int r = static_cast<int>(255 * std::clamp(v * 2 - 0.4, 0.0, 1.0));
    const int g = static_cast<int>(255 * std::clamp(v * 2 - 1.1, 0.0, 1.0));
    const int b = static_cast<int>(255 * std::clamp(v < 0.5 ? 0.15 + v : 1.15 - v * 1.6, 0.0, 1.0));
    return qRgb(r, g, b);
}

// About 32 ms of signal, a power of two.
int taille_fft(int freq_ech) {
    int n = 64;
    while (n < freq_ech / 32) n *= 2;
    return n;
}

}  // namespace

VueSignal::VueSignal(QWidget* parent) : QWidget(parent), relecture_(new QTimer(this)) {
    setMinimumHeight(200);
    relecture_->setSingleShot(true);
    relecture_->setInterval(20);
    connect(relecture_, &QTimer::timeout, this, &VueSignal::relire);
}

void VueSignal::ouvrir(const std::string& chemin, std::shared_ptr<EnveloppePartagee> enveloppe) {
    chemin_ = chemin;
    brut_.clear();
    enveloppe_ = std::move(enveloppe);
    debut_s_ = fin_s_ = 0;
    canal_ = 0;
    effacer_marques();
    extrait_ = Extrait{};
    voie_.clear();
    image_ = QImage();
    erreur_.clear();
    update();
}

void VueSignal::fixer_enregistrement(const std::string& brut) {
    brut_ = brut;
    relecture_->start();
}

plateforme::Resultat<> VueSignal::lire(std::int64_t premiere, std::int64_t trames, Extrait& x) {
    if (!chemin_.empty()) return lire_extrait(chemin_, premiere, trames, x);
    if (!brut_.empty() && enveloppe_)
        return lire_extrait_brut(brut_, enveloppe_->frequence(), std::max(enveloppe_->canaux(), 1), premiere, trames,
                                 x);
    copier_recents(premiere, trames, x);
    return plateforme::reussite();
}

double VueSignal::duree_totale_s() const {
    if (!enveloppe_) return 0;
    std::lock_guard verrou(enveloppe_->verrou);
    const std::int64_t trames = enveloppe_->total > 0 ? enveloppe_->total : enveloppe_->enveloppe.trames;
    return enveloppe_->freq_ech > 0 ? double(trames) / enveloppe_->freq_ech : 0;
}

void VueSignal::fixer(double debut_s, double fin_s) {
    const double total = duree_totale_s();
    double largeur = std::max(fin_s - debut_s, secondes_min);
    if (total > 0) largeur = std::min(largeur, total);
    debut_s = std::clamp(debut_s, 0.0, std::max(0.0, total - largeur));
    debut_s_ = debut_s;
    fin_s_ = debut_s + largeur;
    relecture_->start();
    update();
    emit etendue_changee(debut_s_, fin_s_);
}

void VueSignal::montrer_etendue(double debut_s, double fin_s) { fixer(debut_s, fin_s); }

void VueSignal::fixer_canal(int canal) {
    if (canal == canal_) return;
    canal_ = canal;
    relecture_->start();
}

void VueSignal::marquer(std::pair<double, double> tons, double salve_debut_s, double salve_fin_s) {
    tons_ = tons;
    salve_debut_s_ = salve_debut_s;
    salve_fin_s_ = salve_fin_s;
    update();
}

void VueSignal::effacer_marques() {
    tons_ = {0, 0};
    salve_debut_s_ = salve_fin_s_ = 0;
    update();
}

void VueSignal::zoomer(double facteur, double autour_s) {
    if (fin_s_ <= debut_s_) return;
    const double largeur = (fin_s_ - debut_s_) * facteur;
    const double part = (autour_s - debut_s_) / (fin_s_ - debut_s_);
    fixer(autour_s - part * largeur, autour_s + (1 - part) * largeur);
}

QRect VueSignal::zone_onde() const {
    const int h = (height() - hauteur_axe) * 2 / 5;
    return QRect(marge_gauche, 1, width() - marge_gauche - marge_droite, h - 2);
}

QRect VueSignal::zone_spectre() const {
    const QRect o = zone_onde();
    return QRect(marge_gauche, o.bottom() + 3, o.width(), height() - hauteur_axe - o.bottom() - 4);
}

double VueSignal::frequence_haute() const {
    const int f = enveloppe_ ? enveloppe_->frequence() : 0;
    return std::min(4000.0, f > 0 ? f / 2.0 : 4000.0);
}

int VueSignal::y_de_frequence(double hz) const {
    const QRect z = zone_spectre();
    return z.bottom() - static_cast<int>(std::lround(hz / frequence_haute() * (z.height() - 1)));
}

int VueSignal::x_de_temps(double t_s) const {
    const QRect z = zone_onde();
    if (fin_s_ <= debut_s_) return z.left();
    return z.left() + static_cast<int>(std::lround((t_s - debut_s_) / (fin_s_ - debut_s_) * (z.width() - 1)));
}

double VueSignal::temps_en(int x) const {
    const QRect z = zone_onde();
    return debut_s_ + (fin_s_ - debut_s_) * double(x - z.left()) / std::max(1, z.width() - 1);
}

bool VueSignal::etendue_lisible() const {
    if (!enveloppe_ || fin_s_ <= debut_s_ || fin_s_ - debut_s_ > secondes_detail) return false;
    return (fin_s_ - debut_s_) * enveloppe_->frequence() * std::max(enveloppe_->canaux(), 1) <= valeurs_detail;
}

bool VueSignal::spectrogramme_montre() const { return !image_.isNull() && !relecture_->isActive(); }

void VueSignal::resizeEvent(QResizeEvent*) { relecture_->start(); }

void VueSignal::relire() {
    extrait_ = Extrait{};
    voie_.clear();
    image_ = QImage();
    erreur_.clear();
    const int freq = enveloppe_ ? enveloppe_->frequence() : 0;
    const bool large = enveloppe_ && fin_s_ > debut_s_ && !etendue_lisible();
    if ((chemin_.empty() && !enveloppe_) || freq <= 0 || fin_s_ <= debut_s_ ||
        (large && chemin_.empty() && brut_.empty())) {
        update();
        return;
    }
    const QRect z = zone_spectre();
    const int n = taille_fft(freq);
    Spectrogramme s;
    if (!etendue_lisible()) {
        // Too wide to be read whole: one window under each column, the waveform from the envelope.
        s = spectre_large(freq, n, std::max(z.width() / 2, 1));
        image_debut_s_ = debut_s_;
        image_fin_s_ = fin_s_;
    } else {
        // Half a window more on either side, so that the columns reach the span's edges.
        const auto premiere = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(debut_s_ * freq)) - n / 2);
        const auto trames = static_cast<std::int64_t>(std::ceil(fin_s_ * freq)) + n / 2 + 1 - premiere;
        if (const auto lu = lire(premiere, trames, extrait_); !lu) erreur_ = QString::fromStdString(lu.raison());
        voie_ = extrait_.voie(std::min(canal_, std::max(extrait_.canaux - 1, 0)));
        s = calculer_spectrogramme(voie_, freq, n, static_cast<std::size_t>(std::max(z.width(), 1)));
        // Column c covers frames c × pas .. c × pas + taille_fft of the span read.
        image_debut_s_ = (double(extrait_.premiere) + s.taille_fft / 2.0 - s.pas / 2.0) / freq;
        image_fin_s_ = image_debut_s_ + double(s.colonnes) * s.pas / freq;
    }
    if (s.colonnes > 0 && z.height() > 0) {
        // One image row per pixel, from the highest frequency down.
        image_ = QImage(s.colonnes, z.height(), QImage::Format_RGB32);
        for (int y = 0; y < z.height(); ++y) {
            const double hz = frequence_haute() * (z.height() - 1 - y) / std::max(1, z.height() - 1);
            const int ligne = std::min(s.lignes - 1, static_cast<int>(std::lround(hz / s.hz_par_ligne)));
            auto* pixels = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int c = 0; c < s.colonnes; ++c)
                pixels[c] = couleur_db(s.db[static_cast<std::size_t>(c) * static_cast<std::size_t>(s.lignes) +
                                            static_cast<std::size_t>(ligne)]);
        }
    }
    update();
}

Spectrogramme VueSignal::spectre_large(int freq, int n, int colonnes) {
    if (chemin_.empty() && brut_.empty()) return {};
    const double largeur = fin_s_ - debut_s_;
    std::vector<std::int64_t> premieres;
    for (int c = 0; c < colonnes; ++c)
        premieres.push_back(std::max<std::int64_t>(
            0, static_cast<std::int64_t>((debut_s_ + largeur * (c + 0.5) / colonnes) * freq) - n / 2));
    std::vector<float> fenetres;
    if (!chemin_.empty()) {
        // The file opened once for all the columns.
        if (const auto lu = lire_fenetres(chemin_, premieres, n, canal_, fenetres); !lu) {
            erreur_ = QString::fromStdString(lu.raison());
            return {};
        }
    } else {
        for (const auto premiere : premieres) {
            Extrait x;
            if (const auto lu = lire(premiere, n, x); !lu) {
                erreur_ = QString::fromStdString(lu.raison());
                return {};
            }
            auto v = x.voie(std::min(canal_, std::max(x.canaux - 1, 0)));
            v.resize(static_cast<std::size_t>(n), 0.0f);
            fenetres.insert(fenetres.end(), v.begin(), v.end());
        }
    }
    return spectre_des_fenetres(fenetres, freq, n);
}

void VueSignal::copier_recents(std::int64_t premiere, std::int64_t trames, Extrait& x) {
    x = Extrait{};
    std::lock_guard verrou(enveloppe_->verrou);
    const int canaux = enveloppe_->enveloppe.canaux;
    if (canaux <= 0) return;
    const auto c = static_cast<std::int64_t>(canaux);
    const auto& r = enveloppe_->recents;
    const std::int64_t debut = std::max(premiere, enveloppe_->premiere_recente);
    const std::int64_t fin =
        std::min(premiere + trames, enveloppe_->premiere_recente + static_cast<std::int64_t>(r.size()) / c);
    x.freq_ech = enveloppe_->freq_ech;
    x.canaux = canaux;
    x.premiere = debut;
    if (fin > debut)
        x.echantillons.assign(r.begin() + (debut - enveloppe_->premiere_recente) * c,
                              r.begin() + (fin - enveloppe_->premiere_recente) * c);
}

void VueSignal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(250, 250, 246));
    const QRect o = zone_onde(), sp = zone_spectre();
    p.fillRect(o, Qt::white);
    p.fillRect(sp, QColor(10, 10, 40));
    p.setPen(QColor(180, 180, 180));
    p.drawRect(o.adjusted(0, 0, -1, -1));
    if (fin_s_ <= debut_s_) return;
    const double largeur = fin_s_ - debut_s_;
    auto x_de = [&](double t) { return o.left() + (t - debut_s_) / largeur * (o.width() - 1); };

    if (salve_fin_s_ > salve_debut_s_) {
        const double a = std::max(x_de(salve_debut_s_), double(o.left())),
                     b = std::min(x_de(salve_fin_s_), double(o.right()));
        if (b > a) p.fillRect(QRectF(a, o.top(), b - a, o.height()), QColor(255, 220, 120, 110));
    }
    // Waveform: min and max of the samples under each column, or of the envelope for wide spans.
    const double milieu = o.center().y(), demi = o.height() / 2.0 - 2;
    p.setPen(QColor(200, 200, 200));
    p.drawLine(QPointF(o.left(), milieu), QPointF(o.right(), milieu));
    p.setPen(QColor(30, 70, 140));
    const int freq = enveloppe_ ? enveloppe_->frequence() : 0;
    if (!voie_.empty() && freq > 0) {
        const double trame0 = double(extrait_.premiere);
        for (int x = 0; x < o.width(); ++x) {
            const double t0 = debut_s_ + largeur * x / o.width(), t1 = debut_s_ + largeur * (x + 1) / o.width();
            auto a = static_cast<std::int64_t>(std::floor(t0 * freq - trame0));
            auto b = static_cast<std::int64_t>(std::ceil(t1 * freq - trame0));
            a = std::clamp<std::int64_t>(a, 0, static_cast<std::int64_t>(voie_.size()));
            b = std::clamp<std::int64_t>(b, a, static_cast<std::int64_t>(voie_.size()));
            if (a == b) continue;
            const auto [mn, mx] = std::minmax_element(voie_.begin() + a, voie_.begin() + b);
            p.drawLine(QPointF(o.left() + x, milieu - double(*mx) * demi),
                       QPointF(o.left() + x, milieu - double(*mn) * demi));
        }
    } else if (enveloppe_ && freq > 0) {
        std::lock_guard verrou(enveloppe_->verrou);
        for (int x = 0; x < o.width(); ++x) {
            const auto a = static_cast<std::int64_t>((debut_s_ + largeur * x / o.width()) * freq);
            const auto b = static_cast<std::int64_t>((debut_s_ + largeur * (x + 1) / o.width()) * freq);
            const auto [mn, mx] = etendue(enveloppe_->enveloppe, canal_, a, std::max(b, a + 1));
            p.drawLine(QPointF(o.left() + x, milieu - double(mx) * demi),
                       QPointF(o.left() + x, milieu - double(mn) * demi));
        }
    }
    // Spectrogram, its frequency scale and the two tones.
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    if (!image_.isNull()) {
        // Until the span is read again, the last image where its own span falls.
        p.save();
        p.setClipRect(sp);
        p.drawImage(QRectF(x_de(image_debut_s_), sp.top(), x_de(image_fin_s_) - x_de(image_debut_s_), sp.height()),
                    image_);
        p.restore();
        p.setPen(QColor(80, 80, 80));
        for (double hz = 0; hz <= frequence_haute() + 1; hz += 1000) {
            const int y = y_de_frequence(hz);
            p.drawLine(sp.left() - 4, y, sp.left() - 1, y);
            p.drawText(QRect(0, y - 6, marge_gauche - 6, 12), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(hz, 'f', 0) + QString::fromUtf8(textes::hz));
        }
        // The colours' scale in dB, right of the spectrogram.
        const QRect echelle(sp.right() + 5, sp.top(), 8, sp.height());
        for (int y = 0; y < echelle.height(); ++y) {
            const float db = db_haut - (db_haut - db_bas) * float(y) / float(std::max(1, echelle.height() - 1));
            p.setPen(QColor(couleur_db(db)));
            p.drawLine(echelle.left(), echelle.top() + y, echelle.right(), echelle.top() + y);
        }
        p.setPen(QColor(80, 80, 80));
        for (float db = db_haut; db >= db_bas; db -= 20) {
            const int y = echelle.top() +
                          static_cast<int>(std::lround((db_haut - db) / (db_haut - db_bas) * (echelle.height() - 1)));
            p.drawText(QRect(echelle.right() + 2, y - 6, marge_droite - 15, 12), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(db, 'f', 0));
        }
        p.drawText(QRect(echelle.left() - 4, echelle.bottom() + 1, marge_droite, hauteur_axe - 1),
                   Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(textes::db));
        for (double ton : {tons_.first, tons_.second}) {
            if (ton <= 0 || ton > frequence_haute()) continue;
            const int y = y_de_frequence(ton);
            p.setPen(QPen(QColor(120, 255, 120), 1, Qt::DashLine));
            p.drawLine(sp.left(), y, sp.right(), y);
            p.setPen(QColor(160, 255, 160));
            p.drawText(QRect(sp.right() - 80, y - 13, 76, 12), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(ton, 'f', 0) + QString::fromUtf8(textes::hz));
        }
    } else {
        p.setPen(QColor(200, 200, 200));
        // Nothing while the span waits to be read.
        const QString texte = !erreur_.isEmpty()   ? erreur_
                              : !etendue_lisible() ? QString::fromUtf8(textes::detail_trop_large)
                                                   : QString();
        p.drawText(sp, Qt::AlignCenter, texte);
    }
    if (tete_s_ && *tete_s_ >= debut_s_ && *tete_s_ <= fin_s_) {
        p.setPen(QPen(QColor(230, 0, 120), 2));
        p.drawLine(QPointF(x_de(*tete_s_), o.top()), QPointF(x_de(*tete_s_), sp.bottom()));
    }
    dessiner_axe_temps(p, QRect(o.left(), sp.bottom() + 1, o.width(), hauteur_axe - 1), debut_s_, fin_s_);
}

void VueSignal::fixer_tete(std::optional<double> t_s) {
    if (t_s == tete_s_) return;
    tete_s_ = t_s;
    update();
}

void VueSignal::wheelEvent(QWheelEvent* e) {
    const double crans = e->angleDelta().y() / 120.0;
    if (crans == 0) return;
    zoomer(std::pow(0.8, crans), temps_en(static_cast<int>(e->position().x())));
    e->accept();
}

void VueSignal::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    x_appui_ = static_cast<int>(e->position().x());
    debut_appui_ = debut_s_;
}

void VueSignal::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || x_appui_ < 0 || fin_s_ <= debut_s_) return;
    const double largeur = fin_s_ - debut_s_;
    const double decalage = (x_appui_ - e->position().x()) * largeur / std::max(1, zone_onde().width());
    fixer(debut_appui_ + decalage, debut_appui_ + decalage + largeur);
}

}  // namespace fenetre_recepteur
