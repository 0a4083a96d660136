// The reading of one recording in a thread of its own, so that the window stays responsive whatever the
// length: the receiver command runs there with an observer that feeds the shared overview envelope block by
// block, forwards each burst and the progress (only when the shown step changes), and stops at the next block
// once cancelled. The result, the bursts found before an error or a cancel included, is read after finished().
#pragma once

#include "enveloppe.h"

#include "recepteur/noyau/recepteur.h"

#include <QMetaType>
#include <QString>
#include <QThread>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

Q_DECLARE_METATYPE(recepteur::Salve)
Q_DECLARE_METATYPE(recepteur::Alerte)

namespace fenetre_recepteur {

// The overview as the thread builds it and the window draws it.
struct EnveloppePartagee {
    mutable std::mutex verrou;
    Enveloppe enveloppe;
    std::int64_t total = -1;  // frames the file announces; -1 unknown
    int freq_ech = 0;

    int frequence() const {
        std::lock_guard v(verrou);
        return freq_ech;
    }
    int canaux() const {
        std::lock_guard v(verrou);
        return enveloppe.canaux;
    }

    // Live input only: the last frames heard (interleaved), for the detailed view, which has no file to read.
    std::deque<float> recents;  // the oldest dropped at the front as blocks come
    std::int64_t premiere_recente = 0;
};

class LectureFond : public QThread {
    Q_OBJECT
public:
    LectureFond(QString chemin, std::shared_ptr<EnveloppePartagee> enveloppe, QObject* parent = nullptr);
    ~LectureFond() override;

    void annuler() { annulee_ = true; }
    bool annulee() const { return annulee_; }
    // Valid once finished() has been emitted.
    const recepteur::ResultatRecepteur& resultat() const { return resultat_; }

signals:
    void progression(qint64 lues, qint64 total);
    void salve_trouvee(const recepteur::Salve& s);
    void enveloppe_changee();

protected:
    void run() override;

private:
    QString chemin_;
    std::shared_ptr<EnveloppePartagee> enveloppe_;
    std::atomic<bool> annulee_{false};
    recepteur::ResultatRecepteur resultat_;
};

}  // namespace fenetre_recepteur
