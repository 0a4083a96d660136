#include "fenetre_historique.h"

#include "textes_veille.h"

#include "analyser/appels/carnet.h"
#include "platform/boite_erreur.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace veille {

namespace t = textes;

FenetreHistorique::FenetreHistorique(appels::Historique& historique, std::string pays, QWidget* parent)
    : QWidget(parent), pays_(pays) {
    setObjectName("historique");
    setWindowTitle(QString::fromUtf8(t::titre_historique));
    modele_ = new ModeleHistorique(historique, std::move(pays), this);
    auto* haut = new QHBoxLayout;
    haut->addWidget(new QLabel(QString::fromUtf8(t::chercher)));
    recherche_ = new QLineEdit;
    recherche_->setObjectName("recherche");
    recherche_->setClearButtonEnabled(true);
    haut->addWidget(recherche_, 1);
    compte_ = new QLabel;
    haut->addWidget(compte_);
    table_ = new QTableView;
    table_->setObjectName("appels");
    table_->setModel(modele_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setAlternatingRowColors(true);
    auto* bas = new QHBoxLayout;
    copier_ = new QPushButton(QString::fromUtf8(t::copier));
    exporter_ = new QPushButton(QString::fromUtf8(t::exporter));
    rappeler_ = new QPushButton(QString::fromUtf8(t::rappeler));
    importer_ = new QPushButton(QString::fromUtf8(t::importer));
    importer_->setObjectName("importer");
    auto* fermer = new QPushButton(QString::fromUtf8(t::fermer));
    copier_->setObjectName("copier");
    exporter_->setObjectName("exporter");
    rappeler_->setObjectName("rappeler");
    for (auto* b : {copier_, exporter_, rappeler_, importer_}) bas->addWidget(b);
    bas->addStretch(1);
    bas->addWidget(fermer);
    auto* v = new QVBoxLayout(this);
    v->addLayout(haut);
    v->addWidget(table_, 1);
    v->addLayout(bas);
    resize(820, 420);

    dialogue_.nom_objet = "export_historique";
    dialogue_.mode = QFileDialog::AcceptSave;
    dialogue_.filtre = QString::fromUtf8(t::filtre_csv);
    dialogue_.suffixe = "csv";
    dialogue_journal_.nom_objet = "import_journal";
    dialogue_journal_.fichiers = QFileDialog::ExistingFile;
    dialogue_journal_.filtre = QString::fromUtf8(t::filtre_journal);

    connect(recherche_, &QLineEdit::textChanged, this, [this] { recharger(); });
    connect(copier_, &QPushButton::clicked, this, &FenetreHistorique::copier);
    connect(exporter_, &QPushButton::clicked, this, &FenetreHistorique::exporter);
    connect(rappeler_, &QPushButton::clicked, this, &FenetreHistorique::rappeler);
    connect(importer_, &QPushButton::clicked, this, &FenetreHistorique::importer_journal);
    connect(table_, &QTableView::doubleClicked, this, &FenetreHistorique::rappeler);
    connect(fermer, &QPushButton::clicked, this, &QWidget::close);
    auto* raccourci = new QShortcut(QKeySequence::Copy, table_);
    connect(raccourci, &QShortcut::activated, this, &FenetreHistorique::copier);
    recharger();
}

void FenetreHistorique::recharger() {
    modele_->recharger(recherche_->text());
    table_->resizeColumnsToContents();
    compte_->setText(QString::number(modele_->rowCount()) + QString::fromUtf8(t::nombre_appels));
}

std::vector<int> FenetreHistorique::lignes_choisies() const {
    std::vector<int> l;
    for (const auto& i : table_->selectionModel()->selectedRows()) l.push_back(i.row());
    std::sort(l.begin(), l.end());
    return l;
}

void FenetreHistorique::copier() {
    QString s;
    for (int l : lignes_choisies()) {
        QStringList champs;
        for (int k = 0; k < nombre_colonnes; ++k) champs << modele_->texte(l, static_cast<Colonne>(k));
        s += champs.join('\t') + '\n';
    }
    if (!s.isEmpty()) QApplication::clipboard()->setText(s);
}

void FenetreHistorique::exporter() {
    const auto nom = dialogue_.executer(this);
    if (!nom) return;
    std::vector<int> lignes = lignes_choisies();
    if (lignes.empty())
        for (int l = 0; l < modele_->rowCount(); ++l) lignes.push_back(l);
    QFile f(*nom);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(modele_->csv(lignes).toUtf8()) < 0 ||
        !f.flush()) {
        plateforme::montrer_erreur(
            this, (QString::fromUtf8(t::export_impossible) + *nom + " : " + f.errorString()).toStdString());
        return;
    }
}

void FenetreHistorique::importer_journal() {
    const auto nom = dialogue_journal_.executer(this);
    if (!nom || !importer) return;
    if (const std::string raison = importer(*nom); !raison.empty()) plateforme::montrer_erreur(this, raison);
    recharger();
}

void FenetreHistorique::rappeler() {
    const auto l = lignes_choisies();
    const int ligne = l.empty() ? table_->currentIndex().row() : l.front();
    if (ligne < 0) return;
    const auto& a = modele_->appel(ligne);
    if (a.numero.empty()) return;
    const auto e164 = appels::cle_numero(a.numero, pays_);
    QDesktopServices::openUrl(QUrl(QStringLiteral("tel:") + QString::fromStdString(e164 ? *e164 : a.numero)));
}

}  // namespace veille
