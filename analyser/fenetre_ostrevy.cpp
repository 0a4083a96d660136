#include "fenetre_ostrevy.h"

#include "barre_progression.h"
#include "platform/boite_erreur.h"
#include "platform/erreur.h"
#include "platform/etiquette.h"
#include "resources/ressources.h"
#include "textes_ostrevy.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>

#include <optional>
#include <string>
#include <utility>

namespace ostrevy {

namespace txt = textes_ostrevy;

namespace {

QString q(const char* texte) { return QString::fromUtf8(texte); }
QString q(const std::string& texte) { return QString::fromStdString(texte); }

// A label sized to its text, as the result labels are.
void ecrire(QLabel* l, const std::string& texte) {
    l->setText(q(texte));
    l->adjustSize();
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(q(txt::legende));

    MainMenu1 = menuBar();
    MainMenu1->setNativeMenuBar(false);  // the layout counts on the bar inside the window
    fichier1 = MainMenu1->addMenu(q(txt::fichier));
    Analyse1 = fichier1->addAction(q(txt::analyse));
    Quitter1 = fichier1->addAction(q(txt::quitter));
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    fichier1->setObjectName(QStringLiteral("fichier1"));
    Analyse1->setObjectName(QStringLiteral("Analyse1"));
    Quitter1->setObjectName(QStringLiteral("Quitter1"));
    connect(Analyse1, &QAction::triggered, this, &TForm1::Analyse1Click);
    connect(Quitter1, &QAction::triggered, this, &TForm1::Quitter1Click);

    auto* client = new QWidget(this);
    etat_.client = client;
    client->setFixedSize(largeur_client, hauteur_client);
    client->setAutoFillBackground(true);
    QPalette fond = client->palette();
    fond.setColor(QPalette::Window, fond.color(QPalette::Button));
    client->setPalette(fond);
    setCentralWidget(client);

    ProgressBar1 = new BarreProgression(client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 8, 609, 9);

    Label1 = plateforme::creer_etiquette(client, "Label1", q(txt::donnees), 16, 48, 13, plateforme::Couleur::texte);
    Label1->resize(285, 16);
    Label3 = plateforme::creer_etiquette(client, "Label3", QString(), 72, 80, 11, plateforme::Couleur::rouge);
    Label2 =
        plateforme::creer_etiquette(client, "Label2", q(txt::interpretation), 16, 136, 13, plateforme::Couleur::texte);
    Label2->resize(92, 16);
    Label5 = plateforme::creer_etiquette(client, "Label5", q(" "), 72, 184, 11, plateforme::Couleur::rouge);
    Label6 = plateforme::creer_etiquette(client, "Label6", q(" "), 72, 208, 11, plateforme::Couleur::rouge);
    Label7 = plateforme::creer_etiquette(client, "Label7", q(" "), 72, 232, 11, plateforme::Couleur::rouge);
    Label8 = plateforme::creer_etiquette(client, "Label8", q(" "), 72, 264, 11, plateforme::Couleur::rouge);
    Label9 = plateforme::creer_etiquette(client, "Label9", q(" "), 72, 288, 13, plateforme::Couleur::rouge);
    Label10 = plateforme::creer_etiquette(client, "Label10", q(txt::credit), 480, 352, 13, plateforme::Couleur::texte);
    Label10->resize(115, 16);

    Image1 = new QLabel(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(32, 344, 137, 33);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);

    // No filter, and a typed name need not exist: the analysis reports it.
    OpenDialog1.nom_objet = QStringLiteral("OpenDialog1");
    OpenDialog1.fichiers = QFileDialog::AnyFile;
    OpenDialog1.mode = QFileDialog::AcceptOpen;
    OpenDialog1.options = QFileDialog::DontUseNativeDialog;

    etat_.taille_fixe = QSize(largeur_client, MainMenu1->sizeHint().height() + hauteur_client);
    setFixedSize(etat_.taille_fixe);
    move(gauche_fenetre, haut_fenetre);

    etat_.progression.observateur = ProgressBar1;
    ProgressBar1->afficher(etat_.progression);

    FormCreate();
}

void TForm1::FormCreate() {
    Label3->setText(QString());
    Label3->adjustSize();
    Image1->setPixmap(ressources::charger_bitmap(ressources::korba));
}

void TForm1::FormResize() {
    if (size() != etat_.taille_fixe) resize(etat_.taille_fixe);
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TForm1::appliquer(const Libelles& l) {
    const std::pair<const std::optional<std::string>*, QLabel*> paires[] = {
        {&l.Label3, Label3}, {&l.Label5, Label5}, {&l.Label6, Label6},
        {&l.Label7, Label7}, {&l.Label8, Label8}, {&l.Label9, Label9},
    };
    for (const auto& [texte, label] : paires)
        if (*texte) ecrire(label, **texte);
}

void TForm1::Analyse1Click() {
    if (const auto choisi = OpenDialog1.executer(this)) ouvrir(*choisi);
}

void TForm1::ouvrir(const QString& chemin) {
    plateforme::executer_commande(this, [&] { analyser_chemin(chemin); });
}

void TForm1::analyser_chemin(const QString& choisi) {
    const std::string chemin = QFile::encodeName(choisi).toStdString();
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(legende_analyse(chemin))));

    ResultatAnalyse r;
    try {
        r = analyser_fichier(chemin, etat_.progression);
    } catch (...) {
        ProgressBar1->afficher(etat_.progression);
        throw;
    }
    ProgressBar1->afficher(etat_.progression);
    appliquer(r.libelles);
    if (r.erreur) throw plateforme::Erreur(*r.erreur);
}

void TForm1::Quitter1Click() { close(); }

}  // namespace ostrevy
