#include "lecture_fond.h"

#include "recepteur/lecture/lecteur_audio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace fenetre_recepteur {

LectureFond::LectureFond(QString chemin, std::shared_ptr<EnveloppePartagee> enveloppe, QObject* parent)
    : QThread(parent), chemin_(std::move(chemin)), enveloppe_(std::move(enveloppe)) {
    qRegisterMetaType<recepteur::Salve>();
}

LectureFond::~LectureFond() {
    annuler();
    wait();
}

void LectureFond::run() {
    const std::string chemin = QFile::encodeName(chemin_).toStdString();
    // The rate and length from the header first, so that the overview has its time axis from the start; a
    // pipe is read once only.
    if (QFileInfo(chemin_).isFile()) {
        recepteur::LecteurAudio l;
        if (recepteur::ouvrir_chemin(l, chemin)) {
            std::lock_guard verrou(enveloppe_->verrou);
            enveloppe_->freq_ech = l.info.samplerate;
            enveloppe_->total = l.trames_annoncees;
        }
    }
    QElapsedTimer horloge;
    horloge.start();
    qint64 dernier_dessin = -1000;
    int dernier_pas = -1;
    bool premier = true;

    recepteur::Observateur obs;
    obs.salve = [this](const recepteur::Salve& s) { emit salve_trouvee(s); };
    obs.bloc = [&](const float* x, std::size_t trames, int canaux, std::int64_t) {
        if (annulee_) return false;
        {
            std::lock_guard verrou(enveloppe_->verrou);
            if (premier) {
                commencer(enveloppe_->enveloppe, canaux);
                premier = false;
            }
            ajouter(enveloppe_->enveloppe, x, trames);
        }
        // About ten redraws a second.
        if (horloge.elapsed() - dernier_dessin >= 100) {
            dernier_dessin = horloge.elapsed();
            emit enveloppe_changee();
        }
        return !annulee_;
    };
    obs.progression = [&](std::int64_t lues, std::int64_t total) {
        // A thousandth of the file, or every million frames when the length is unknown.
        const int pas = total > 0 ? static_cast<int>(lues * 1000 / total) : static_cast<int>(lues >> 20);
        if (pas == dernier_pas) return;
        dernier_pas = pas;
        emit progression(lues, total);
    };
    resultat_ = recepteur::recevoir_chemin(chemin, obs);
    {
        std::lock_guard verrou(enveloppe_->verrou);
        enveloppe_->freq_ech = resultat_.freq_ech;
        if (enveloppe_->total < 0 || (!annulee_ && !resultat_.erreur)) enveloppe_->total = resultat_.trames;
    }
    emit enveloppe_changee();
}

}  // namespace fenetre_recepteur
