#include "dialogue_reglages.h"

#include "textes_veille.h"

#include "platform/boite_erreur.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veille {

namespace t = textes;

DialogueReglages::DialogueReglages(const QString& carnet, const QString& pays, const QString& mqtt, Appliquer appliquer,
                                   QWidget* parent)
    : QDialog(parent), appliquer_(std::move(appliquer)) {
    setObjectName("reglages");
    setWindowTitle(QString::fromUtf8(t::titre_reglages));
    carnet_ = new QLineEdit(carnet);
    pays_ = new QLineEdit(pays);
    mqtt_ = new QLineEdit(mqtt);
    carnet_->setObjectName("carnet");
    pays_->setObjectName("pays");
    mqtt_->setObjectName("mqtt");
    carnet_->setPlaceholderText(QString::fromUtf8(t::carnet_aucun));
    mqtt_->setPlaceholderText(QStringLiteral("mqtt://hôte:1883/ostrevy/appels"));
    pays_->setMaxLength(2);
    auto* parcourir = new QPushButton(QString::fromUtf8(t::parcourir));
    parcourir->setObjectName("parcourir");
    auto* ligne_carnet = new QHBoxLayout;
    ligne_carnet->addWidget(carnet_, 1);
    ligne_carnet->addWidget(parcourir);
    auto* formulaire = new QFormLayout;
    formulaire->addRow(QString::fromUtf8(t::etiquette_carnet), ligne_carnet);
    formulaire->addRow(QString::fromUtf8(t::etiquette_pays), pays_);
    formulaire->addRow(QString::fromUtf8(t::etiquette_mqtt), mqtt_);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(formulaire);
    v->addWidget(boutons);
    resize(560, sizeHint().height());

    choix_.nom_objet = "choix_carnet";
    choix_.fichiers = QFileDialog::ExistingFile;
    choix_.filtre = QString::fromUtf8(t::filtre_carnet);
    connect(parcourir, &QPushButton::clicked, this, [this] {
        if (const auto f = choix_.executer(this)) carnet_->setText(*f);
    });
    connect(boutons, &QDialogButtonBox::accepted, this, &DialogueReglages::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &DialogueReglages::reject);
}

void DialogueReglages::accept() {
    const std::string raison = appliquer_(carnet_->text().trimmed(), pays_->text().trimmed(), mqtt_->text().trimmed());
    if (!raison.empty()) {
        plateforme::montrer_erreur(this, raison);
        return;
    }
    QDialog::accept();
}

}  // namespace veille
