#include "ecoute_veille.h"

#include "platform/capture.h"
#include "recepteur/commande/commande_recepteur.h"

namespace veille {

EcouteVeille::EcouteVeille(QString entree, QObject* parent) : QThread(parent), entree_(std::move(entree)) {}

EcouteVeille::~EcouteVeille() {
    arreter();
    wait();
}

void EcouteVeille::run() {
    plateforme::CaptureSon capture;
    const std::string nom = entree_.toStdString();
    bool annonce = false;
    auto attendre = [&] {
        for (int k = 0; k < 20 && !arret_; ++k) msleep(50);
    };
    while (!arret_) {
        std::string raison;
        if (!capture.ouvrir(nom, 0, raison)) {
            if (!annonce) emit etat(false, QString::fromStdString(raison));
            annonce = true;
            attendre();
            continue;
        }
        annonce = false;
        emit etat(true, {});
        recepteur::SourceDirecte source;
        source.freq_ech = capture.freq_ech();
        source.canaux = capture.canaux();
        source.lire = [&](std::vector<float>& dest) -> std::size_t {
            while (!arret_) {
                if (std::size_t n = capture.lire(dest, 100)) return n;
                if (capture.perdue()) return 0;
            }
            return 0;
        };
        recepteur::OptionsCommande options;
        options.forme = recepteur::Forme::jsonl;
        recepteur::SortiesCommande sorties;
        sorties.appel = [&](const nlohmann::ordered_json& a) {
            const std::string l = a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            emit appel(QByteArray::fromStdString(l));
        };
        sorties.continuer = [&] { return !arret_.load(); };
        recepteur::ResultatRecepteur r;
        recepteur::recevoir_source(nom.empty() ? "entree-son" : nom, source, options, sorties, r);
        capture.fermer();
        if (!arret_) {
            emit etat(false, {});
            annonce = true;
            attendre();
        }
    }
}

}  // namespace veille
