#include "onglet_plan.h"

#include "generator/plan/execution_plan.h"
#include "generator/plan/lecture_appareil.h"
#include "generator/plan/plan_type.h"
#include "generator/plan/rapport_plan.h"
#include "generator/plan/textes_plan.h"
#include "platform/boite_erreur.h"
#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/son.h"
#include "standards/ecriture_formats.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

namespace tavolin {

namespace t = plan::textes;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString q(const char* s) { return QString::fromUtf8(s); }

std::string attendu_texte(const plan::Etape& e) {
    if (e.attendu == plan::Attendu::rien) return t::rien_attendu;
    std::string r;
    for (char c : plan::lignes_modem(e.champs))
        if (c != '\r') r += c;
    if (!r.empty()) r.pop_back();
    return r;
}

const auto& colonnes = t::colonnes_envois;

void ecrire(const std::string& chemin, const std::string& texte) {
    plateforme::ecrire_fichier_atomique(chemin, std::vector<std::uint8_t>(texte.begin(), texte.end()));
}

}  // namespace

int ModeleEnvois::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(envois_.size());
}

int ModeleEnvois::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(colonnes));
}

QVariant ModeleEnvois::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    const auto& e = envois_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case 0:
        return e.etape;
    case 1:
        return e.essai;
    case 2:
        return q(plan::texte_vu(e.lecture.vu));
    case 3:
        return q(!e.reussi ? t::non_juge : *e.reussi ? t::passe : t::echoue);
    case 4:
        return q(e.lecture.note);
    case 5:
        return q(e.attendu == plan::Attendu::rien ? std::string(t::attendu_rien) : plan::resume(e.champs_attendus));
    case 6:
        return q(e.limite);
    default:
        return {};
    }
}

QVariant ModeleEnvois::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return q(colonnes[section]);
}

void ModeleEnvois::ajouter(const plan::Envoi& e) {
    const int n = rowCount();
    beginInsertRows({}, n, n);
    envois_.push_back(e);
    endInsertRows();
}

void ModeleEnvois::vider() {
    beginResetModel();
    envois_.clear();
    endResetModel();
}

OngletPlan::OngletPlan(QWidget* parent) : QWidget(parent) {
    setObjectName("onglet_plan");
    auto* l = new QVBoxLayout(this);

    auto* haut = new QHBoxLayout;
    auto* charger = new QPushButton(q(t::charger));
    charger->setObjectName("charger_plan");
    auto* enregistrer = new QPushButton(q(t::enregistrer));
    enregistrer->setObjectName("enregistrer_plan");
    norme_ = new QComboBox;
    norme_->setObjectName("norme_plan");
    for (auto n : plan::normes_avec_plan()) norme_->addItem(q(std::string(n)));
    auto* type = new QPushButton(q(t::creer));
    type->setObjectName("plan_type");
    for (QWidget* w : {static_cast<QWidget*>(charger), static_cast<QWidget*>(enregistrer),
                       static_cast<QWidget*>(norme_), static_cast<QWidget*>(type)})
        haut->addWidget(w);
    haut->addStretch(1);
    l->addLayout(haut);

    texte_ = new QPlainTextEdit;
    texte_->setObjectName("plan_texte");
    texte_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixe("Monospace");
    fixe.setStyleHint(QFont::TypeWriter);
    texte_->setFont(fixe);
    l->addWidget(texte_, 2);

    auto* commandes = new QHBoxLayout;
    lancer_ = new QPushButton(q(t::lancer));
    lancer_->setObjectName("lancer_plan");
    reprendre_ = new QPushButton(q(t::reprendre_journal));
    reprendre_->setObjectName("reprendre_plan");
    pause_ = new QPushButton(q(t::pause));
    pause_->setObjectName("pause_plan");
    arreter_ = new QPushButton(q(t::arreter));
    arreter_->setObjectName("arreter_plan");
    rapport_ = new QPushButton(q(t::rapport));
    rapport_->setObjectName("rapport_plan");
    // Two rows, so that the tab is no wider than the window's other pages.
    for (auto* b : {lancer_, pause_, arreter_}) commandes->addWidget(b);
    commandes->addStretch(1);
    l->addLayout(commandes);
    auto* commandes2 = new QHBoxLayout;
    for (auto* b : {reprendre_, rapport_}) commandes2->addWidget(b);
    commandes2->addStretch(1);
    l->addLayout(commandes2);
    etat_texte_ = new QLabel;
    etat_texte_->setObjectName("etat_plan");
    etat_texte_->setWordWrap(true);
    l->addWidget(etat_texte_);

    auto* boite = new QGroupBox(q(t::attendu));
    auto* lb = new QVBoxLayout(boite);
    attendu_ = new QLabel;
    attendu_->setObjectName("attendu_plan");
    QFont grand = attendu_->font();
    grand.setPointSizeF(grand.pointSizeF() * 1.4);
    grand.setBold(true);
    attendu_->setFont(grand);
    attendu_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lb->addWidget(attendu_);
    auto* reponses = new QHBoxLayout;
    correct_ = new QPushButton(q(t::vu_correct) + " (V)");
    correct_->setObjectName("vu_correct");
    faux_ = new QPushButton(q(t::vu_faux) + " (F)");
    faux_->setObjectName("vu_faux");
    rien_ = new QPushButton(q(t::vu_rien) + " (R)");
    rien_->setObjectName("vu_rien");
    for (auto* b : {correct_, faux_, rien_}) reponses->addWidget(b);
    lb->addLayout(reponses);
    auto* ln = new QHBoxLayout;
    ln->addWidget(new QLabel(q(t::note)));
    note_ = new QLineEdit;
    note_->setObjectName("note_plan");
    ln->addWidget(note_, 1);
    lb->addLayout(ln);
    l->addWidget(boite);

    table_ = new QTableView;
    table_->setObjectName("envois_plan");
    table_->setModel(&modele_);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    l->addWidget(table_, 3);

    // One key each; a text field that has the keyboard keeps its letters.
    const std::pair<const char*, plan::Vu> touches[] = {{"V", plan::Vu::correct}, {"F", plan::Vu::faux},
                                                        {"R", plan::Vu::rien}};
    for (const auto& [touche, vu] : touches) {
        auto* raccourci = new QShortcut(QKeySequence(touche), this);
        raccourci->setContext(Qt::WindowShortcut);
        connect(raccourci, &QShortcut::activated, this, [this, vu = vu] { repondre(vu); });
    }
    connect(correct_, &QPushButton::clicked, this, [this] { repondre(plan::Vu::correct); });
    connect(faux_, &QPushButton::clicked, this, [this] { repondre(plan::Vu::faux); });
    connect(rien_, &QPushButton::clicked, this, [this] { repondre(plan::Vu::rien); });
    connect(charger, &QPushButton::clicked, this, &OngletPlan::charger);
    connect(enregistrer, &QPushButton::clicked, this, &OngletPlan::enregistrer);
    connect(type, &QPushButton::clicked, this, &OngletPlan::plan_type);
    connect(lancer_, &QPushButton::clicked, this, &OngletPlan::lancer);
    connect(reprendre_, &QPushButton::clicked, this, &OngletPlan::reprendre_journal);
    connect(pause_, &QPushButton::clicked, this, &OngletPlan::basculer_pause);
    connect(arreter_, &QPushButton::clicked, this, &OngletPlan::arreter);
    connect(rapport_, &QPushButton::clicked, this, &OngletPlan::rapport);
    suivi_.setInterval(20);
    connect(&suivi_, &QTimer::timeout, this, &OngletPlan::avancer);

    dialogue_charger_.nom_objet = "dialogue_charger_plan";
    dialogue_charger_.fichiers = QFileDialog::ExistingFile;
    dialogue_charger_.filtre = q(t::filtre_plan);
    dialogue_enregistrer_.nom_objet = "dialogue_enregistrer_plan";
    dialogue_enregistrer_.mode = QFileDialog::AcceptSave;
    dialogue_enregistrer_.filtre = q(t::filtre_plan);
    dialogue_enregistrer_.suffixe = "plan";
    dialogue_rapport_.nom_objet = "dialogue_rapport_plan";
    dialogue_rapport_.mode = QFileDialog::AcceptSave;
    dialogue_rapport_.filtre = q(t::filtre_rapport);
    dialogue_rapport_.suffixe = "html";
    dialogue_journal_.nom_objet = "dialogue_journal_plan";
    dialogue_journal_.fichiers = QFileDialog::ExistingFile;
    dialogue_journal_.filtre = q(t::filtre_journal);
    mettre_a_jour();
}

OngletPlan::~OngletPlan() = default;

std::string OngletPlan::sortie_son() const {
    // The window's own choice of output, when the tab sits in the bench window.
    if (auto* c = window()->findChild<QComboBox*>("sortie_son")) return c->currentData().toString().toStdString();
    return {};
}

void OngletPlan::charger() {
    const auto nom = dialogue_charger_.executer(this);
    if (!nom) return;
    QFile f(*nom);
    if (!f.open(QIODevice::ReadOnly)) {
        plateforme::montrer_erreur(this, t::plan_illisible + nom->toStdString());
        return;
    }
    texte_->setPlainText(QString::fromUtf8(f.readAll()));
}

void OngletPlan::enregistrer() {
    const auto nom = dialogue_enregistrer_.executer(this);
    if (!nom) return;
    try {
        ecrire(nom->toStdString(), texte_->toPlainText().toStdString());
    } catch (const plateforme::Erreur& e) {
        plateforme::montrer_erreur(this, nom->toStdString() + " : " + e.texte());
    }
}

void OngletPlan::plan_type() {
    if (const auto texte = plan::plan_type(norme_->currentText().toStdString())) texte_->setPlainText(q(*texte));
}

void OngletPlan::lancer() {
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/plans";
    QDir().mkpath(dossier);
    demarrer(dossier + "/" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss-zzz") + ".jsonl", {});
}

void OngletPlan::reprendre_journal() {
    const auto nom = dialogue_journal_.executer(this);
    if (!nom) return;
    std::vector<plan::Envoi> faits;
    try {
        const auto p = plan::lire_plan(texte_->toPlainText().toStdString());
        plan::couper_ligne_entamee(nom->toStdString());
        faits = plan::lire_journal(nom->toStdString(), p);
    } catch (const plan::ErreurPlan& e) {
        etat_texte_->setText(q(plan::texte_erreur(e)));
        return;
    }
    demarrer(*nom, std::move(faits));
}

bool OngletPlan::demarrer(const QString& journal, std::vector<plan::Envoi> faits) {
    try {
        plan_ = plan::lire_plan(texte_->toPlainText().toStdString());
        journal_ = std::make_unique<plan::Journal>(journal.toStdString());
    } catch (const plan::ErreurPlan& e) {
        plan_.reset();
        journal_.reset();
        etat_texte_->setText(q(plan::texte_erreur(e)));
        return false;
    }
    chemin_journal_ = journal;
    modele_.vider();
    faits_ = plan::envois_faits(faits);
    for (const auto& e : faits) modele_.ajouter(e);
    table_->resizeColumnsToContents();
    etape_ = 0;
    essai_ = 0;
    emission_ = std::make_unique<plateforme::EmissionSon>(sortie_son());
    envoyer_suivant();
    return true;
}

void OngletPlan::envoyer_suivant() {
    if (!plan_) return;
    // The next trial that the resumed log does not hold.
    do {
        ++essai_;
        if (essai_ > plan_->etapes[etape_].fois) {
            essai_ = 1;
            ++etape_;
        }
    } while (etape_ < plan_->etapes.size() && faits_.count({static_cast<int>(etape_) + 1, essai_}));
    if (etape_ >= plan_->etapes.size()) {
        suivi_.stop();
        etat_ = Etat::arrete;
        emission_.reset();
        journal_.reset();
        const auto r = plan::faire_rapport(*plan_, modele_.envois());
        etat_texte_->setText(q(t::termine) + q(plan::texte_verdict(r.verdict)));
        attendu_->clear();
        mettre_a_jour();
        return;
    }
    const auto& e = plan_->etapes[etape_];
    const auto c = plan::commande_essai(e, essai_);
    en_cours_ = plan::preparer_envoi(e, static_cast<int>(etape_) + 1, essai_);
    const auto image = plan::image_essai(c);
    plan::marquer_envoi(*en_cours_);
    if (!emission_->envoyer(image.data(), 0)) {
        etat_ = Etat::arrete;
        suivi_.stop();
        etat_texte_->setText(q(t::son_indisponible));
        mettre_a_jour();
        return;
    }
    etat_ = Etat::envoi;
    etat_texte_->setText(q(t::en_envoi) + QString::number(etape_ + 1) + " (" + q(t::ligne) +
                         QString::number(e.ligne) + "), " + QString::number(essai_) + "/" + QString::number(e.fois));
    montrer_attendu();
    suivi_.start();
    mettre_a_jour();
}

void OngletPlan::montrer_attendu() {
    const auto& e = plan_->etapes[etape_];
    attendu_->setText(q(attendu_texte(e)) + (e.limite.empty() ? QString() : "\n" + q(e.limite)));
}

void OngletPlan::avancer() {
    switch (etat_) {
    case Etat::envoi:
        if (emission_->en_attente_s() > 0) return;
        depuis_envoi_.start();
        etat_ = Etat::reponse;
        etat_texte_->setText(q(t::en_attente) + QString::number(etape_ + 1) + ", " + QString::number(essai_) + "/" +
                             QString::number(plan_->etapes[etape_].fois));
        mettre_a_jour();
        // The keyboard on the answers, unless the tester is writing the note.
        if (!(note_->hasFocus() && !note_->text().isEmpty())) correct_->setFocus();
        return;
    case Etat::attente:
        // The pause after the sending, counted from its end.
        if (depuis_envoi_.elapsed() < static_cast<qint64>(plan_->etapes[etape_].pause_s * 1000)) return;
        envoyer_suivant();
        return;
    case Etat::reponse:
    case Etat::en_pause:
    case Etat::arrete:
        return;
    }
}

void OngletPlan::repondre(plan::Vu vu) {
    if (etat_ != Etat::reponse && !(etat_ == Etat::en_pause && avant_pause_ == Etat::reponse)) return;
    if (!en_cours_) return;
    en_cours_->lecture.vu = vu;
    en_cours_->lecture.note = note_->text().toStdString();
    plan::conclure(*en_cours_, plan_->etapes[etape_]);
    try {
        if (journal_) journal_->ecrire(*en_cours_);
    } catch (const plan::ErreurPlan& e) {
        plateforme::montrer_erreur(this, plan::texte_erreur(e));
    }
    modele_.ajouter(*en_cours_);
    table_->resizeColumnsToContents();
    table_->scrollToBottom();
    en_cours_.reset();
    note_->clear();
    if (etat_ == Etat::en_pause) {
        avant_pause_ = Etat::attente;
    } else {
        etat_ = Etat::attente;
        avancer();
    }
    mettre_a_jour();
}

void OngletPlan::basculer_pause() {
    if (etat_ == Etat::en_pause) {
        etat_ = avant_pause_;
        pause_->setText(q(t::pause));
        avancer();
    } else if (etat_ != Etat::arrete) {
        avant_pause_ = etat_;
        etat_ = Etat::en_pause;
        pause_->setText(q(t::reprendre));
        etat_texte_->setText(q(t::en_pause));
    }
    mettre_a_jour();
}

void OngletPlan::arreter() {
    suivi_.stop();
    if (emission_) emission_->arreter();
    emission_.reset();
    en_cours_.reset();
    journal_.reset();
    etat_ = Etat::arrete;
    pause_->setText(q(t::pause));
    etat_texte_->setText(q(t::arrete));
    attendu_->clear();
    mettre_a_jour();
}

void OngletPlan::rapport() {
    if (!plan_) return;
    const auto nom = dialogue_rapport_.executer(this);
    if (!nom) return;
    std::string base = nom->toStdString();
    if (base.size() > 5 && base.substr(base.size() - 5) == ".html") base.resize(base.size() - 5);
    const auto r = plan::faire_rapport(*plan_, modele_.envois());
    try {
        ecrire(base + ".html", plan::html_rapport(r, t::titre_rapport));
        ecrire(base + ".csv", plan::csv_envois(r));
        ecrire(base + "-bilan.csv", plan::csv_bilan(r));
    } catch (const plateforme::Erreur& e) {
        plateforme::montrer_erreur(this, base + " : " + e.texte());
    }
}

void OngletPlan::mettre_a_jour() {
    // A button that goes grey hands the keyboard to the next field, the note, which would then take the next
    // answer's letter: the keyboard goes to the table instead.
    auto* bouton = qobject_cast<QPushButton*>(QApplication::focusWidget());
    const bool marche = etat_ != Etat::arrete;
    const bool question = etat_ == Etat::reponse || (etat_ == Etat::en_pause && avant_pause_ == Etat::reponse);
    lancer_->setEnabled(!marche);
    reprendre_->setEnabled(!marche);
    texte_->setReadOnly(marche);
    pause_->setEnabled(marche);
    arreter_->setEnabled(marche);
    rapport_->setEnabled(plan_.has_value() && !modele_.envois().empty());
    for (auto* b : {correct_, faux_, rien_}) b->setEnabled(question);
    if (bouton && isAncestorOf(bouton) && !bouton->isEnabled()) table_->setFocus();
}

}  // namespace tavolin
