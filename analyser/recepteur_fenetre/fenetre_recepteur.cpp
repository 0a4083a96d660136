#include "fenetre_recepteur.h"

#include "detail_mesures.h"
#include "mesures_salves.h"

#include "modele_salves.h"
#include "recepteur/textes/textes_recepteur.h"
#include "tableau_salves.h"
#include "textes_fenetre_recepteur.h"

#include "analyser/textes_ostrevy.h"
#include "vue_ensemble.h"
#include "vue_signal.h"

#include "platform/boite_erreur.h"
#include "platform/capture.h"
#include "platform/erreur.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>

namespace fenetre_recepteur {

namespace {

namespace t = textes;

QString u(const char* s) { return QString::fromUtf8(s); }
QString u(const std::string& s) { return QString::fromStdString(s); }

constexpr int recents_max = 8;
// What a window manager takes of a title bar for its buttons and margins, about.
constexpr int largeur_boutons_titre = 180;
const char* const cle_recents = "recents";

// The open dialog's filters: every format together, then each one, then any file.
QString filtres_ouverture() {
    QStringList motifs, filtres;
    for (const auto& [nom, extension] : formats_lisibles()) {
        const QString motif = QStringLiteral("*.") + u(extension);
        if (!motifs.contains(motif)) motifs << motif;
        filtres << u(nom) + QStringLiteral(" (") + motif + QStringLiteral(")");
    }
    return u(t::tous_formats) + QStringLiteral(" (") + motifs.join(' ') + QStringLiteral(");;") +
           filtres.join(QStringLiteral(";;")) + QStringLiteral(";;") + u(t::tous_fichiers);
}

QSettings reglages() { return QSettings(QStringLiteral("clip-outils"), u(t::nom_application)); }

}  // namespace

FenetreRecepteur::FenetreRecepteur(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(u(t::titre));
    setAcceptDrops(true);
    // 1100 × 760, or nine tenths of a smaller screen.
    const QRect ecran = screen() ? screen()->availableGeometry() : QRect(0, 0, 1100, 760);
    resize(std::min(1100, ecran.width() * 9 / 10), std::min(760, ecran.height() * 9 / 10));
    dialogue_ouvrir_.nom_objet = QStringLiteral("dialogue_ouvrir");
    dialogue_ouvrir_.mode = QFileDialog::AcceptOpen;
    dialogue_ouvrir_.fichiers = QFileDialog::ExistingFile;
    dialogue_ouvrir_.filtre = filtres_ouverture();
    dialogue_exporter_.nom_objet = QStringLiteral("dialogue_exporter");
    dialogue_exporter_.mode = QFileDialog::AcceptSave;
    dialogue_ouvrir_.liste_francaise = dialogue_exporter_.liste_francaise = true;
    construire_vues();
    construire_menus();
    mettre_a_jour_actions();
}

FenetreRecepteur::~FenetreRecepteur() {
    if (lecture_) {
        lecture_->disconnect(this);
        lecture_->annuler();
        lecture_->wait();
    }
    if (directe_) {
        directe_->disconnect(this);
        directe_->arreter();
        directe_->wait();
    }
}

void FenetreRecepteur::construire_vues() {
    modele_ = new ModeleSalves(this);
    tri_ = new QSortFilterProxyModel(this);
    tri_->setSourceModel(modele_);
    tri_->setSortRole(Qt::UserRole);

    tableau_ = new QTableView;
    tableau_->setObjectName(QStringLiteral("tableau_salves"));
    tableau_->setModel(tri_);
    tableau_->setSortingEnabled(true);
    tableau_->sortByColumn(c_rang, Qt::AscendingOrder);
    tableau_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableau_->setSelectionMode(QAbstractItemView::SingleSelection);
    tableau_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableau_->verticalHeader()->hide();
    tableau_->horizontalHeader()->setStretchLastSection(true);
    tableau_->setAlternatingRowColors(true);
    tableau_->setWordWrap(false);
    connect(tableau_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FenetreRecepteur::selection_changee);
    connect(tableau_, &QTableView::doubleClicked, this, [this] { ecouter_salve(); });

    detail_ = new QPlainTextEdit;
    detail_->setObjectName(QStringLiteral("detail_salve"));
    detail_->setReadOnly(true);
    detail_->setPlainText(u(t::aucune_salve));
    QFont fixe(QStringLiteral("Monospace"));
    fixe.setStyleHint(QFont::TypeWriter);
    detail_->setFont(fixe);

    ensemble_ = new VueEnsemble;
    ensemble_->setObjectName(QStringLiteral("vue_ensemble"));
    ensemble_->fixer_salves(&modele_->salves());
    ensemble_->fixer_alertes(&resultat_.alertes);
    signal_ = new VueSignal;
    signal_->setObjectName(QStringLiteral("vue_signal"));
    connect(ensemble_, &VueEnsemble::salve_cliquee, this, &FenetreRecepteur::choisir_salve);
    connect(ensemble_, &VueEnsemble::temps_clique, this, [this](double t) {
        const double largeur = signal_->fin_s() > signal_->debut_s() ? signal_->fin_s() - signal_->debut_s() : 2.0;
        signal_->montrer_etendue(t - largeur / 2, t + largeur / 2);
    });
    connect(signal_, &VueSignal::etendue_changee, ensemble_, &VueEnsemble::fixer_visible);

    auto* bas = new QSplitter(Qt::Horizontal);
    bas->addWidget(tableau_);
    bas->addWidget(detail_);
    bas->setStretchFactor(0, 3);
    bas->setStretchFactor(1, 2);
    // The channel that the detailed view shows, chosen just above it.
    choix_canal_ = new QComboBox;
    choix_canal_->setObjectName(QStringLiteral("choix_canal"));
    choix_canal_->setEnabled(false);
    connect(choix_canal_, &QComboBox::currentIndexChanged, this, [this](int k) {
        if (k >= 0) signal_->fixer_canal(k);
    });
    barre_canal_ = new QWidget;
    auto* ligne_canal = new QHBoxLayout(barre_canal_);
    ligne_canal->setContentsMargins(4, 2, 4, 0);
    auto* etiquette_canal = new QLabel(u(t::canal_montre));
    etiquette_canal->setBuddy(choix_canal_);
    ligne_canal->addWidget(etiquette_canal);
    ligne_canal->addWidget(choix_canal_);
    ligne_canal->addStretch(1);
    barre_canal_->hide();
    auto* detaillee = new QWidget;
    auto* pile = new QVBoxLayout(detaillee);
    pile->setContentsMargins(0, 0, 0, 0);
    pile->setSpacing(0);
    pile->addWidget(barre_canal_);
    pile->addWidget(signal_, 1);
    auto* vertical = new QSplitter(Qt::Vertical);
    vertical->addWidget(ensemble_);
    vertical->addWidget(detaillee);
    vertical->addWidget(bas);
    vertical->setStretchFactor(0, 1);
    vertical->setStretchFactor(1, 3);
    vertical->setStretchFactor(2, 3);
    // Room in the detail pane for a whole burst's parameters.
    vertical->setSizes({90, 270, 360});
    setCentralWidget(vertical);

    barre_ = new QProgressBar;
    barre_->setObjectName(QStringLiteral("barre_lecture"));
    barre_->setRange(0, 1000);
    barre_->setTextVisible(false);
    barre_->setMaximumWidth(220);
    barre_->hide();
    niveau_ = new QProgressBar;
    niveau_->setObjectName(QStringLiteral("niveau"));
    niveau_->setRange(-60, 0);
    niveau_->setMinimumWidth(240);
    niveau_->hide();
    bouton_annuler_ = new QPushButton(u(t::annuler));
    bouton_annuler_->setObjectName(QStringLiteral("bouton_annuler"));
    bouton_annuler_->hide();
    connect(bouton_annuler_, &QPushButton::clicked, this, &FenetreRecepteur::annuler_lecture);
    etat_ = new QLabel;
    etat_->setObjectName(QStringLiteral("etat"));
    statusBar()->addWidget(etat_, 1);
    bouton_ecoute_ = new QPushButton(u(t::bouton_arreter_ecoute));
    bouton_ecoute_->setObjectName(QStringLiteral("arreter_ecoute"));
    bouton_ecoute_->hide();
    connect(bouton_ecoute_, &QPushButton::clicked, this, &FenetreRecepteur::arreter_ecoute);
    statusBar()->addPermanentWidget(bouton_ecoute_);
    suivi_ecoute_ = new QTimer(this);
    suivi_ecoute_->setInterval(30);
    connect(suivi_ecoute_, &QTimer::timeout, this, &FenetreRecepteur::suivre_ecoute);
    statusBar()->addPermanentWidget(barre_);
    statusBar()->addPermanentWidget(niveau_);
    statusBar()->addPermanentWidget(bouton_annuler_);
}

void FenetreRecepteur::construire_menus() {
    QMenu* fichier = menuBar()->addMenu(u(t::menu_fichier));
    QAction* ouvrir = fichier->addAction(u(t::ouvrir), this, &FenetreRecepteur::ouvrir_dialogue);
    ouvrir->setShortcut(QKeySequence::Open);
    fichier->addAction(u(t::ecoute_directe), this, &FenetreRecepteur::ecoute_directe_dialogue);
    menu_recents_ = fichier->addMenu(u(t::recents));
    remplir_recents();
    fichier->addSeparator();
    action_jsonl_ = fichier->addAction(u(t::exporter_jsonl), this, [this] { exporter_dialogue(false); });
    action_jsonl_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    action_csv_ = fichier->addAction(u(t::exporter_csv), this, [this] { exporter_dialogue(true); });
    action_csv_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    action_enregistrer_ecoute_ =
        fichier->addAction(u(t::enregistrer_ecoute), this, &FenetreRecepteur::enregistrer_ecoute_dialogue);
    fichier->addSeparator();
    QAction* quitter = fichier->addAction(u(t::quitter), this, &QWidget::close);
    quitter->setShortcut(QKeySequence::Quit);

    QMenu* edition = menuBar()->addMenu(u(t::menu_edition));
    action_copier_ = edition->addAction(u(t::copier_ligne), this, &FenetreRecepteur::copier_ligne);
    action_copier_->setShortcut(QKeySequence::Copy);

    QMenu* ecoute = menuBar()->addMenu(u(t::menu_ecoute));
    action_salve_ = ecoute->addAction(u(t::ecouter_salve), this, &FenetreRecepteur::ecouter_salve);
    action_salve_->setShortcut(QKeySequence(Qt::Key_Space));
    action_visible_ = ecoute->addAction(u(t::ecouter_visible), this, &FenetreRecepteur::ecouter_visible);
    action_visible_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Space));
    action_arret_ecoute_ = ecoute->addAction(u(t::arreter_ecoute), this, &FenetreRecepteur::arreter_ecoute);
    action_arret_ecoute_->setShortcut(QKeySequence(Qt::Key_Escape));
    action_arret_ecoute_->setEnabled(false);

    QMenu* affichage = menuBar()->addMenu(u(t::menu_affichage));
    affichage->addAction(u(t::zoom_avant), QKeySequence::ZoomIn, this,
                         [this] { signal_->zoomer(0.5, (signal_->debut_s() + signal_->fin_s()) / 2); });
    affichage->addAction(u(t::zoom_arriere), QKeySequence::ZoomOut, this,
                         [this] { signal_->zoomer(2, (signal_->debut_s() + signal_->fin_s()) / 2); });
    affichage->addAction(u(t::tout_voir), this, [this] { signal_->montrer_etendue(0, signal_->duree_totale_s()); });
}

void FenetreRecepteur::mettre_a_jour_actions() {
    const bool salves = !modele_->salves().empty();
    action_jsonl_->setEnabled(salves);
    action_csv_->setEnabled(salves);
    action_copier_->setEnabled(choisie_ >= 0);
    action_salve_->setEnabled(choisie_ >= 0);
    action_visible_->setEnabled((!chemin_.isEmpty() || !brut_direct_.empty()) && signal_->fin_s() > signal_->debut_s());
    action_enregistrer_ecoute_->setEnabled(!brut_direct_.empty() && !ecoute_directe_en_cours());
}

bool FenetreRecepteur::lecture_en_cours() const {
    return (lecture_ && !lecture_->isFinished()) || ecoute_directe_en_cours();
}

void FenetreRecepteur::vider(const QString& titre) {
    if (lecture_) {
        lecture_->disconnect(this);
        lecture_->annuler();
        lecture_->wait();
        lecture_.reset();
    }
    if (directe_) {
        directe_->disconnect(this);
        directe_->arreter();
        directe_->wait();
        directe_.reset();
    }
    // Nothing of the previous file (or listening) stays on the screen.
    brut_direct_.clear();
    dossier_direct_.reset();
    resultat_ = recepteur::ResultatRecepteur{};
    choisie_ = -1;
    modele_->vider();
    detail_->setPlainText(u(t::aucune_salve));
    enveloppe_ = std::make_shared<EnveloppePartagee>();
    ensemble_->montrer(enveloppe_);
    choix_canal_->clear();
    choix_canal_->setEnabled(false);
    barre_canal_->hide();
    signal_->ouvrir(QFile::encodeName(chemin_).toStdString(), enveloppe_);
    setWindowTitle(u(t::titre) + u(t::separateur_titre) + titre);
    barre_->setRange(0, 1000);
    barre_->setValue(0);
    niveau_->hide();
    bouton_annuler_->show();
}

void FenetreRecepteur::ouvrir(const QString& chemin) {
    chemin_ = QFileInfo(chemin).absoluteFilePath();
    vider(QFileInfo(chemin_).fileName());
    etat_->setText(u(t::lecture) + QFileInfo(chemin_).fileName() + u(t::points));
    bouton_annuler_->setText(u(t::annuler));
    barre_->show();
    retenir_recent(chemin_);
    mettre_a_jour_actions();

    lecture_ = std::make_unique<LectureFond>(chemin_, enveloppe_);
    connect(lecture_.get(), &LectureFond::progression, this, &FenetreRecepteur::progression);
    connect(lecture_.get(), &LectureFond::salve_trouvee, this, &FenetreRecepteur::salve_trouvee);
    connect(lecture_.get(), &LectureFond::enveloppe_changee, ensemble_, qOverload<>(&QWidget::update));
    connect(lecture_.get(), &QThread::finished, this, &FenetreRecepteur::lecture_terminee);
    lecture_->start();
}

void FenetreRecepteur::annuler_lecture() {
    if (lecture_) lecture_->annuler();
    if (directe_) directe_->arreter();
}

bool FenetreRecepteur::ecoute_directe_en_cours() const { return directe_ && !directe_->isFinished(); }

void FenetreRecepteur::ecouter_en_direct(const QString& entree, int freq, double recentes_s) {
    chemin_.clear();
    vider(u(t::en_direct));
    // The whole listening on disk, in a folder of the window's own, gone with it or with the next file.
    dossier_direct_ = std::make_unique<QTemporaryDir>();
    brut_direct_ = dossier_direct_->isValid()
                       ? QFile::encodeName(dossier_direct_->filePath(QStringLiteral("ecoute.f32"))).toStdString()
                       : std::string();
    signal_->fixer_enregistrement(brut_direct_);
    etat_->setText(u(t::en_direct) + u(t::points));
    bouton_annuler_->setText(u(t::arreter));
    barre_->hide();
    niveau_->setValue(niveau_->minimum());
    niveau_->show();
    mettre_a_jour_actions();
    nom_entree_ = entree.isEmpty() ? QString::fromUtf8(ostrevy::textes_cli_recepteur::entree_son) : entree;
    debut_direct_ = std::chrono::system_clock::now();
    directe_ = std::make_unique<LectureDirecte>(entree, freq, enveloppe_, brut_direct_, recentes_s);
    connect(directe_.get(), &LectureDirecte::salve_trouvee, this, &FenetreRecepteur::salve_trouvee);
    // Heard live, the alerts are linked to the rows as they come.
    connect(directe_.get(), &LectureDirecte::alerte_trouvee, this, [this](const recepteur::Alerte& a) {
        resultat_.alertes.push_back(a);
        lier_en_direct();
    });
    connect(directe_.get(), &LectureDirecte::niveau, this, &FenetreRecepteur::montrer_niveau);
    connect(directe_.get(), &LectureDirecte::enveloppe_changee, this, [this] {
        remplir_canaux();
        ensemble_->update();
        // The detailed view follows the last seconds heard, until a burst is chosen.
        const double fin = signal_->duree_totale_s();
        if (fin > 0 && choisie_ < 0) signal_->montrer_etendue(fin - secondes_recentes, fin);
    });
    connect(directe_.get(), &QThread::finished, this, &FenetreRecepteur::directe_terminee);
    directe_->start();
}

void FenetreRecepteur::ecoute_directe_dialogue() {
    QStringList entrees{u(t::entree_defaut)};
    for (const auto& nom : plateforme::entrees_son()) entrees << QString::fromStdString(nom);
    QInputDialog dialogue(this);
    dialogue.setObjectName(QStringLiteral("dialogue_entree"));
    dialogue.setWindowTitle(u(t::titre_entree));
    dialogue.setLabelText(u(t::choisir_entree));
    dialogue.setComboBoxItems(entrees);
    dialogue.setComboBoxEditable(false);
    // Wide enough for its whole title beside the title bar's buttons (the dialog's layout sets its own
    // minimum size from its widgets').
    const QFont titre = QApplication::font("QMdiSubWindowTitleBar");
    for (auto* liste : dialogue.findChildren<QComboBox*>())
        liste->setMinimumWidth(QFontMetrics(titre).horizontalAdvance(dialogue.windowTitle()) + largeur_boutons_titre);
    if (dialogue.exec() != QDialog::Accepted) return;
    const QString choix = dialogue.textValue();
    ecouter_en_direct(choix == entrees.first() ? QString() : choix);
}

void FenetreRecepteur::montrer_niveau(double crete_dbfs, double rms_dbfs) {
    niveau_->setValue(static_cast<int>(std::clamp(crete_dbfs, -60.0, 0.0)));
    QString texte = u(t::crete) + QString::number(crete_dbfs, 'f', 0) + u(recepteur::textes::dbfs);
    const bool ecrete = crete_dbfs > -0.1, muet = rms_dbfs < -60;
    if (ecrete) texte += u(t::ecretage);
    if (muet) texte += u(t::silence);
    niveau_->setFormat(texte);
    niveau_->setStyleSheet(ecrete ? QStringLiteral("QProgressBar::chunk { background: #d00000; }") : QString());
}

void FenetreRecepteur::directe_terminee() {
    if (!directe_) return;
    const auto erreur = directe_->erreur();
    resultat_.freq_ech = enveloppe_->frequence();
    resultat_.canaux = enveloppe_->canaux();
    resultat_.salves = modele_->salves();  // the alerts are linked to them already
    bouton_annuler_->hide();
    niveau_->hide();
    remplir_canaux();
    tableau_->resizeColumnsToContents();
    etat_->setText(erreur ? u(t::erreur) + u(*erreur)
                          : u(t::arretee) + QString::number(modele_->salves().size()) + u(t::entendues) +
                                compte_alertes());
    mettre_a_jour_actions();
    action_enregistrer_ecoute_->setEnabled(!brut_direct_.empty());
    if (erreur) signaler_erreur(std::string(t::impossible_ecouter) + *erreur);
    emit lecture_finie();
}

void FenetreRecepteur::remplir_canaux() {
    const int canaux = enveloppe_ ? enveloppe_->canaux() : 0;
    if (choix_canal_->count() == canaux) return;
    const QSignalBlocker garde(choix_canal_);
    choix_canal_->clear();
    for (int c = 0; c < canaux; ++c) choix_canal_->addItem(u(t::canal) + QString::number(c + 1));
    choix_canal_->setEnabled(canaux > 1);
    barre_canal_->setVisible(canaux > 1);
}

void FenetreRecepteur::progression(qint64 lues, qint64 total) {
    remplir_canaux();
    if (total > 0) {
        if (barre_->maximum() == 0) barre_->setRange(0, 1000);
        barre_->setValue(static_cast<int>(std::min<qint64>(1000, lues * 1000 / total)));
    } else {
        barre_->setRange(0, 0);  // busy: the length is unknown
    }
    // The overview shows the first seconds in the detailed view once they are read.
    if (signal_->fin_s() <= signal_->debut_s() && signal_->duree_totale_s() > 0)
        signal_->montrer_etendue(0, std::min(10.0, signal_->duree_totale_s()));
}

QString FenetreRecepteur::compte_alertes() const {
    if (resultat_.alertes.empty()) return {};
    return QStringLiteral(", ") + QString::number(resultat_.alertes.size()) + u(t::alertes_trouvees);
}

void FenetreRecepteur::lier_en_direct() {
    recepteur::lier_alertes(resultat_.alertes, modele_->salves());
    ensemble_->update();
    montrer_texte_detail();
}

void FenetreRecepteur::salve_trouvee(const recepteur::Salve& s) {
    modele_->ajouter(s);
    if (directe_) lier_en_direct();
    ensemble_->update();
    mettre_a_jour_actions();
}

void FenetreRecepteur::lecture_terminee() {
    if (!lecture_) return;
    resultat_ = lecture_->resultat();
    const bool annulee = lecture_->annulee();
    // The bursts as the receiver sorted them, unless the rows already are those.
    const auto& lignes = modele_->salves();
    bool memes = lignes.size() == resultat_.salves.size();
    for (std::size_t k = 0; memes && k < lignes.size(); ++k)
        memes = lignes[k].debut_s == resultat_.salves[k].debut_s && lignes[k].canal == resultat_.salves[k].canal;
    if (!memes) modele_->remplacer(resultat_.salves);
    tableau_->resizeColumnsToContents();
    barre_->hide();
    bouton_annuler_->hide();
    remplir_canaux();
    const QString nom = QFileInfo(chemin_).fileName();
    const QString nombre = QString::number(resultat_.salves.size());
    if (annulee) {
        etat_->setText(u(t::annulee) + nombre + u(t::avant_arret));
    } else if (resultat_.erreur) {
        etat_->setText(u(t::erreur) + u(*resultat_.erreur) + QStringLiteral(" — ") + nombre + u(t::salves_trouvees));
    } else {
        const double duree = resultat_.freq_ech > 0 ? double(resultat_.trames) / resultat_.freq_ech : 0;
        etat_->setText(nom + QStringLiteral(" : ") + QString::number(resultat_.freq_ech) + QStringLiteral(" Hz, ") +
                       QString::number(resultat_.canaux) +
                       (resultat_.canaux > 1 ? QStringLiteral(" canaux, ") : QStringLiteral(" canal, ")) +
                       (duree >= 60 ? u(temps_lisible(duree)) : QString::number(duree, 'f', 1) + u(t::secondes)) +
                       QStringLiteral(", ") + nombre + u(t::salves_trouvees) + compte_alertes());
    }
    if (signal_->fin_s() <= signal_->debut_s() && signal_->duree_totale_s() > 0)
        signal_->montrer_etendue(0, std::min(10.0, signal_->duree_totale_s()));
    ensemble_->update();
    mettre_a_jour_actions();
    if (!modele_->salves().empty() && choisie_ < 0) choisir_salve(0);
    montrer_texte_detail();  // a row chosen while reading gains its alert
    if (resultat_.erreur && !annulee)
        signaler_erreur(std::string(t::impossible_lire) + QFile::encodeName(nom).toStdString() + t::guillemet_fin +
                        *resultat_.erreur);
    emit lecture_finie();
}

void FenetreRecepteur::signaler_erreur(const std::string& texte) {
    if (erreurs_differees_)
        emit erreur(QString::fromStdString(texte));
    else
        plateforme::montrer_erreur(this, texte);
}

void FenetreRecepteur::choisir_ligne(int ligne) {
    if (ligne < 0 || ligne >= tri_->rowCount()) return;
    tableau_->selectRow(ligne);
}

void FenetreRecepteur::choisir_salve(int indice) {
    if (indice < 0 || indice >= modele_->rowCount()) return;
    const QModelIndex vue = tri_->mapFromSource(modele_->index(indice, 0));
    tableau_->selectRow(vue.row());
    tableau_->scrollTo(vue);
}

void FenetreRecepteur::selection_changee() {
    const auto lignes = tableau_->selectionModel()->selectedRows();
    choisie_ = lignes.isEmpty() ? -1 : tri_->mapToSource(lignes.first()).row();
    montrer_detail();
    mettre_a_jour_actions();
}

void FenetreRecepteur::montrer_texte_detail() {
    if (choisie_ < 0) return;
    const auto ligne = static_cast<std::size_t>(choisie_);
    // The alerts are linked to the rows: once a file's reading has ended (none before), or as they are heard.
    const auto& s = modele_->salves()[ligne];
    const auto* alerte = recepteur::alerte_de_salve(resultat_.alertes, choisie_);
    detail_->setPlainText(u(detail_salve(s, modele_->message(ligne), choisie_ + 1, alerte)));
    // Its measures, from the file (a live input has none to read again).
    const std::string chemin = QFile::encodeName(chemin_).toStdString();
    if (const auto m = mesurer_salve(chemin, enveloppe_ ? enveloppe_->frequence() : 0, s, alerte))
        ajouter_mesures(detail_, *m);
}

void FenetreRecepteur::montrer_detail() {
    ensemble_->choisir(choisie_);
    if (choisie_ < 0) {
        detail_->setPlainText(u(t::aucune_salve));
        signal_->effacer_marques();
        return;
    }
    const auto& s = modele_->salves()[static_cast<std::size_t>(choisie_)];
    montrer_texte_detail();
    // The burst with a tenth of its length either side.
    const double marge = std::max(0.05, s.duree_s * 0.1);
    signal_->fixer_canal(s.canal);
    {
        const QSignalBlocker garde(choix_canal_);
        choix_canal_->setCurrentIndex(s.canal);
    }
    signal_->marquer(tons_salve(s), s.debut_s, s.debut_s + s.duree_s);
    signal_->montrer_etendue(s.debut_s - marge, s.debut_s + s.duree_s + marge);
}

void FenetreRecepteur::copier_ligne() {
    if (choisie_ < 0) return;
    const auto ligne = static_cast<std::size_t>(choisie_);
    QApplication::clipboard()->setText(
        u(ligne_tabulee(modele_->salves()[ligne], modele_->message(ligne), choisie_ + 1)));
    etat_->setText(u(t::copie));
}

bool FenetreRecepteur::exporter(const QString& chemin) {
    recepteur::ResultatRecepteur r = resultat_;
    r.salves = modele_->salves();
    std::string texte;
    if (chemin.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        // The measures as columns after the table's (a live input has no file to measure again).
        std::vector<std::optional<recepteur::Mesures>> mesures;
        for (std::size_t k = 0; k < r.salves.size(); ++k)
            mesures.push_back(mesurer_salve(QFile::encodeName(chemin_).toStdString(),
                                            enveloppe_ ? enveloppe_->frequence() : 0, r.salves[k],
                                            recepteur::alerte_de_salve(resultat_.alertes, static_cast<int>(k))));
        texte = csv_avec_mesures(en_csv(r.salves), mesures);
    } else {
        texte = chemin_.isEmpty() ? en_json_lines(nom_entree_.toStdString(), r, debut_direct_)
                                  : en_json_lines(QFile::encodeName(chemin_).toStdString(), r);
    }
    std::ofstream sortie(QFile::encodeName(chemin).toStdString(), std::ios::binary | std::ios::trunc);
    sortie << texte;
    sortie.close();
    if (!sortie) {
        signaler_erreur(std::string(t::impossible_ecrire) + QFile::encodeName(chemin).toStdString() + t::guillemet_fin +
                        t::erreur_ecriture);
        return false;
    }
    etat_->setText(u(t::exporte) + chemin);
    return true;
}

void FenetreRecepteur::exporter_dialogue(bool csv) {
    dialogue_exporter_.filtre = u(csv ? t::filtre_csv : t::filtre_jsonl);
    dialogue_exporter_.suffixe = csv ? QStringLiteral("csv") : QStringLiteral("jsonl");
    // The recording's own name, beside it, with the format's extension.
    const QFileInfo lu(chemin_);
    dialogue_exporter_.propose =
        chemin_.isEmpty() ? QStringLiteral("ecoute.") + dialogue_exporter_.suffixe
                          : lu.absolutePath() + "/" + lu.completeBaseName() + "." + dialogue_exporter_.suffixe;
    if (auto chemin = dialogue_exporter_.executer(this)) exporter(*chemin);
}

void FenetreRecepteur::ouvrir_dialogue() {
    if (auto chemin = dialogue_ouvrir_.executer(this)) ouvrir(*chemin);
}

bool FenetreRecepteur::ecouter_salve() {
    if (choisie_ < 0 || (chemin_.isEmpty() && brut_direct_.empty())) return false;
    const auto& s = modele_->salves()[static_cast<std::size_t>(choisie_)];
    const int freq = enveloppe_ ? enveloppe_->frequence() : 0;
    if (freq <= 0) return false;
    Extrait x;
    const auto premiere = static_cast<std::int64_t>(std::floor(s.debut_s * freq));
    const auto trames = static_cast<std::int64_t>(std::ceil(s.duree_s * freq));
    if (const auto lu = signal_->lire(premiere, trames, x); !lu) {
        signaler_erreur(std::string(t::impossible_lire) + QFile::encodeName(chemin_).toStdString() + t::guillemet_fin +
                        lu.raison());
        return false;
    }
    return commencer_ecoute(x.voie(s.canal), freq, double(premiere) / freq);
}

bool FenetreRecepteur::ecouter_visible() {
    const int freq = enveloppe_ ? enveloppe_->frequence() : 0;
    if ((chemin_.isEmpty() && brut_direct_.empty()) || freq <= 0 || signal_->fin_s() <= signal_->debut_s())
        return false;
    // As much as the detailed view would read.
    const int canaux = std::max(enveloppe_->canaux(), 1);
    const double fin = std::min({signal_->fin_s(), signal_->debut_s() + secondes_detail,
                                 signal_->debut_s() + valeurs_detail / (double(freq) * canaux)});
    Extrait x;
    const auto premiere = static_cast<std::int64_t>(std::floor(signal_->debut_s() * freq));
    const auto trames = static_cast<std::int64_t>(std::ceil((fin - signal_->debut_s()) * freq));
    if (const auto lu = signal_->lire(premiere, trames, x); !lu) {
        signaler_erreur(std::string(t::impossible_lire) + QFile::encodeName(chemin_).toStdString() + t::guillemet_fin +
                        lu.raison());
        return false;
    }
    return commencer_ecoute(x.voie(signal_->canal()), freq, double(premiere) / freq);
}

bool FenetreRecepteur::commencer_ecoute(const std::vector<float>& voie, int freq, double debut_s) {
    if (!jouer(ecoute_, voie, freq)) return false;
    if (!suivi_ecoute_->isActive()) etat_avant_ecoute_ = etat_->text();
    etat_->setText(u(t::lecture_son));
    debut_ecoute_s_ = debut_s;
    duree_ecoute_s_ = double(voie.size()) / freq;
    montre_ecoute_.start();
    bouton_ecoute_->show();
    action_arret_ecoute_->setEnabled(true);
    signal_->fixer_tete(debut_s);
    suivi_ecoute_->start();
    return true;
}

// The playhead follows the sound as the clock goes; once it has ended (or was
// stopped), the status says again what it said before.
void FenetreRecepteur::suivre_ecoute() {
    if (ecoute_.en_cours) {
        signal_->fixer_tete(debut_ecoute_s_ + std::min(montre_ecoute_.elapsed() / 1000.0, duree_ecoute_s_));
        return;
    }
    suivi_ecoute_->stop();
    signal_->fixer_tete(std::nullopt);
    bouton_ecoute_->hide();
    action_arret_ecoute_->setEnabled(false);
    if (etat_->text() == u(t::lecture_son)) etat_->setText(etat_avant_ecoute_);
}

void FenetreRecepteur::arreter_ecoute() {
    arreter(ecoute_);
    suivre_ecoute();
}

bool FenetreRecepteur::enregistrer_ecoute(const QString& chemin) {
    if (brut_direct_.empty()) return false;
    if (const auto ecrit = ecrire_wav_du_brut(brut_direct_, enveloppe_->frequence(), std::max(enveloppe_->canaux(), 1),
                                              QFile::encodeName(chemin).toStdString());
        !ecrit) {
        signaler_erreur(std::string(t::impossible_ecrire) + QFile::encodeName(chemin).toStdString() + t::guillemet_fin +
                        ecrit.raison());
        return false;
    }
    etat_->setText(u(t::ecoute_enregistree) + chemin);
    return true;
}

void FenetreRecepteur::enregistrer_ecoute_dialogue() {
    dialogue_exporter_.filtre = u(t::filtre_wav);
    dialogue_exporter_.suffixe = QStringLiteral("wav");
    dialogue_exporter_.propose = QStringLiteral("ecoute.wav");
    if (auto chemin = dialogue_exporter_.executer(this)) enregistrer_ecoute(*chemin);
}

void FenetreRecepteur::retenir_recent(const QString& chemin) {
    auto r = reglages();
    QStringList liste = r.value(cle_recents).toStringList();
    liste.removeAll(chemin);
    liste.prepend(chemin);
    while (liste.size() > recents_max) liste.removeLast();
    r.setValue(cle_recents, liste);
    remplir_recents();
}

void FenetreRecepteur::remplir_recents() {
    menu_recents_->clear();
    const QStringList liste = reglages().value(cle_recents).toStringList();
    if (liste.isEmpty()) menu_recents_->addAction(u(t::aucun_recent))->setEnabled(false);
    // Opening rebuilds this menu: not from inside the action's own signal.
    for (const QString& chemin : liste)
        menu_recents_->addAction(chemin, this, [this, chemin] {
            QMetaObject::invokeMethod(
                this, [this, chemin] { ouvrir(chemin); }, Qt::QueuedConnection);
        });
}

void FenetreRecepteur::dragEnterEvent(QDragEnterEvent* e) {
    const auto urls = e->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) e->acceptProposedAction();
}

void FenetreRecepteur::dropEvent(QDropEvent* e) {
    const auto urls = e->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    e->acceptProposedAction();
    ouvrir(urls.first().toLocalFile());
}

void FenetreRecepteur::closeEvent(QCloseEvent* e) {
    annuler_lecture();
    arreter(ecoute_);
    QMainWindow::closeEvent(e);
}

}  // namespace fenetre_recepteur
