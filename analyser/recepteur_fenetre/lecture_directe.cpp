#include "lecture_directe.h"

#include "textes_fenetre_recepteur.h"

#include "platform/capture.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace fenetre_recepteur {

LectureDirecte::LectureDirecte(QString entree, int freq, std::shared_ptr<EnveloppePartagee> enveloppe,
                               std::string enregistrement, double recentes_s, QObject* parent)
    : QThread(parent),
      entree_(std::move(entree)),
      freq_(freq),
      enveloppe_(std::move(enveloppe)),
      enregistrement_(std::move(enregistrement)),
      recentes_s_(recentes_s) {
    qRegisterMetaType<recepteur::Salve>();
    qRegisterMetaType<recepteur::Alerte>();
}

LectureDirecte::~LectureDirecte() {
    arreter();
    wait();
}

void LectureDirecte::run() {
    plateforme::CaptureSon capture;
    std::string raison;
    if (!capture.ouvrir(entree_.toStdString(), freq_, raison)) {
        erreur_ = std::string(textes::entree_indisponible) + raison;
        return;
    }
    const int canaux = capture.canaux();
    {
        std::lock_guard verrou(enveloppe_->verrou);
        commencer(enveloppe_->enveloppe, canaux);
        enveloppe_->freq_ech = capture.freq_ech();
        enveloppe_->total = -1;
    }
    recepteur::FluxRecepteur flux(
        capture.freq_ech(), canaux, [this](const recepteur::Salve& s) { emit salve_trouvee(s); },
        [this](const recepteur::Alerte& a) { emit alerte_trouvee(a); });
    const auto garde = static_cast<std::size_t>(recentes_s_ * capture.freq_ech()) * static_cast<std::size_t>(canaux);
    std::ofstream enregistrement;
    if (!enregistrement_.empty()) enregistrement.open(enregistrement_, std::ios::binary | std::ios::trunc);
    QElapsedTimer horloge;
    horloge.start();
    qint64 dernier = 0;
    float crete = 0;
    double energie = 0;
    std::int64_t valeurs = 0;
    std::vector<float> bloc;
    while (!arret_) {
        const std::size_t n = capture.lire(bloc, 100);
        if (n == 0) {
            if (capture.perdue()) {
                erreur_ = textes::entree_perdue;
                break;
            }
            continue;
        }
        const std::size_t k = n * static_cast<std::size_t>(canaux);
        // On the disk before the views are told of it.
        if (enregistrement.is_open()) {
            enregistrement.write(reinterpret_cast<const char*>(bloc.data()),
                                 static_cast<std::streamsize>(k * sizeof(float)));
            enregistrement.flush();
        }
        flux.pousser(bloc.data(), n);
        {
            std::lock_guard verrou(enveloppe_->verrou);
            ajouter(enveloppe_->enveloppe, bloc.data(), n);
            auto& r = enveloppe_->recents;
            r.insert(r.end(), bloc.begin(), bloc.begin() + static_cast<std::ptrdiff_t>(k));
            if (r.size() > garde) {
                const std::size_t retire =
                    (r.size() - garde) / static_cast<std::size_t>(canaux) * static_cast<std::size_t>(canaux);
                r.erase(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(retire));
                enveloppe_->premiere_recente += static_cast<std::int64_t>(retire) / canaux;
            }
        }
        for (std::size_t i = 0; i < k; ++i) {
            crete = std::max(crete, std::abs(bloc[i]));
            energie += double(bloc[i]) * bloc[i];
        }
        valeurs += static_cast<std::int64_t>(k);
        if (horloge.elapsed() - dernier >= 100) {
            dernier = horloge.elapsed();
            auto db = [](double v) { return 20 * std::log10(std::max(v, 1e-6)); };
            emit niveau(db(crete), db(std::sqrt(energie / double(std::max<std::int64_t>(valeurs, 1)))));
            emit enveloppe_changee();
            crete = 0;
            energie = 0;
            valeurs = 0;
        }
    }
    flux.terminer();
    emit enveloppe_changee();
}

}  // namespace fenetre_recepteur
