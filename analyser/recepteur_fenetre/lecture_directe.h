// Listening to a sound input live ("Écoute en direct"), in a thread of its own: the input (platform/capture.h)
// is read block by block into the receiver's detectors (recepteur::FluxRecepteur), the overview envelope and a
// window of the last seconds heard (for the scrolling detailed view); each burst is forwarded the moment it is
// decided (each alert signal too), with the level of the input (peak and RMS, about ten times a second) for the meter.
// Stopping keeps what was heard; a lost input ends the listening with its reason. The whole listening is
// written to a file as it comes, so that every burst heard can be looked at and played again.
#pragma once

#include "lecture_fond.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace fenetre_recepteur {

inline constexpr double secondes_recentes = 10;

class LectureDirecte : public QThread {
    Q_OBJECT
public:
    // `entree` empty: the default input; `freq` 0: the input's own rate. Everything heard is also written to
    // `enregistrement` (extrait.h's raw floats) when it is named; `recentes_s` of it stay in memory.
    LectureDirecte(QString entree, int freq, std::shared_ptr<EnveloppePartagee> enveloppe,
                   std::string enregistrement = {}, double recentes_s = secondes_recentes, QObject* parent = nullptr);
    ~LectureDirecte() override;

    void arreter() { arret_ = true; }
    // Valid once finished() has been emitted: why the listening ended, when not stopped.
    const std::optional<std::string>& erreur() const { return erreur_; }

signals:
    void salve_trouvee(const recepteur::Salve& s);
    void alerte_trouvee(const recepteur::Alerte& a);
    void enveloppe_changee();
    void niveau(double crete_dbfs, double rms_dbfs);

protected:
    void run() override;

private:
    QString entree_;
    int freq_;
    std::shared_ptr<EnveloppePartagee> enveloppe_;
    std::string enregistrement_;
    double recentes_s_;
    std::atomic<bool> arret_{false};
    std::optional<std::string> erreur_;
};

}  // namespace fenetre_recepteur
