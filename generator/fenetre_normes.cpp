#include "fenetre_normes.h"

#include "onglet_plan.h"
#include "textes_tavolin.h"

#include "faits/descripteurs.h"
#include "generator/plan/textes_plan.h"

#include "platform/boite_erreur.h"
#include "platform/dialogue_fichier.h"
#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/son.h"
#include "recepteur/message/message_recu.h"
#include "recepteur/noyau/recepteur.h"
#include "recepteur/sorties/sortie_recepteur.h"
#include "recepteur/textes/textes_recepteur.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <span>

namespace tavolin {

namespace t = textes_fenetre_normes;

namespace {

QString q(const char* texte) { return QString::fromUtf8(texte); }
QString q(const std::string& texte) { return QString::fromStdString(texte); }

// A list's entries from the words that the table of options gives the
// option, each shown by its label when it has one.
std::vector<std::pair<QString, QString>> mots_de(const char* option,
                                                 const std::map<std::string, const char*>& libelles) {
    std::vector<std::pair<QString, QString>> r;
    const auto* o = normes::option_nommee(option);
    for (const auto& mot : normes::mots_de_ligne(o ? o->mots : "").value_or(std::vector<std::string>{})) {
        const auto l = libelles.find(mot);
        r.emplace_back(l == libelles.end() ? q(mot) : q(l->second), q(mot));
    }
    return r;
}

const char* const cle_reglage = "normes/arguments";
const char* const cle_avec_date = "normes/avec_date";
const char* const style_refus = "border: 2px solid #c00000; background: #fff0f0;";

// The bytes in hex, twelve a line, the check after them: one sum byte, or
// NTT's CRC-16 on two bytes, low then high (faits/trame_ntt.h).
QString texte_octets(const normes::Contenu& c, normes::NormeEmission norme) {
    if (c.trame.empty()) return q(t::chiffres) + q(c.chiffres);
    const bool crc = norme == normes::NormeEmission::ntt;
    const std::size_t controle = crc ? 2 : 1;
    std::vector<std::uint8_t> message(c.trame.begin(), c.trame.end() - static_cast<long>(controle));
    QString r;
    for (std::size_t i = 0; i < message.size(); i += 12) {
        const std::vector<std::uint8_t> ligne(message.begin() + static_cast<long>(i),
                                              message.begin() + static_cast<long>(std::min(message.size(), i + 12)));
        r += q(recepteur::en_hex(ligne)) + "\n";
    }
    const std::vector<std::uint8_t> fin(c.trame.end() - static_cast<long>(controle), c.trame.end());
    return r + q(crc ? t::crc16 : t::controle) + q(recepteur::en_hex(fin));
}

// One decimal convention in the window, the French one: "45.45" shown "45,45".
QString decimales_fr(QString texte) {
    static const QRegularExpression point(QStringLiteral("(\\d)\\.(\\d)"));
    return texte.replace(point, QStringLiteral("\\1,\\2"));
}

// Each burst that the receiver finds in the image, with its fields.
QString texte_recu(const std::vector<std::uint8_t>& image) {
    const auto resultat = recepteur::recevoir_memoire(image);
    if (resultat.salves.empty()) return q(t::aucune_salve);
    QString r;
    // The alert signals heard before the data (a line sequence's), with what was measured of them.
    for (const auto& a : resultat.alertes)
        r += q(t::alerte_lue) + QString::number(a.debut_s, 'f', 3) + " s : " + q(recepteur::mesures_alerte(a)) + "\n";
    for (const auto& s : resultat.salves) {
        const auto m = recepteur::interpreter(s);
        if (!r.isEmpty()) r += "\n";
        namespace tr = recepteur::textes;
        r += q(recepteur::nom_norme(s)) + " — " + q(tr::controle) +
             q(s.controle_ok ? tr::controle_ok : tr::controle_echec) + "\n";
        if (!m.libelle.empty()) r += q(m.libelle) + "\n";
        for (const auto& c : m.champs) r += "  " + q(c.libelle) + " : " + q(c.valeur) + "\n";
    }
    return decimales_fr(r.trimmed());
}

// Date-heure as a person types it: a digit typed into a part (day, month,
// hour, minute) that was just entered replaces it, instead of being refused
// because the part is full; the next digit completes it.
class ChampDateHeure : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const QString texte = e->text();
        if (texte.size() == 1 && texte[0].isDigit()) {
            if (currentSection() != section_tapee_ || lineEdit()->hasSelectedText())
                setSelectedSection(currentSection());
            section_tapee_ = currentSection();
        } else {
            section_tapee_ = NoSection;
        }
        QDateTimeEdit::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        section_tapee_ = NoSection;
        QDateTimeEdit::mousePressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        section_tapee_ = NoSection;
        QDateTimeEdit::focusInEvent(e);
    }

private:
    Section section_tapee_ = NoSection;
};

}  // namespace

namespace {

constexpr int hauteur_parties = 16, hauteur_axe = 14;

QString nom_partie(normes::PartieLigne p) {
    switch (p) {
    case normes::PartieLigne::sonneries: return q(t::partie_sonneries);
    case normes::PartieLigne::alerte: return q(t::partie_alerte);
    case normes::PartieLigne::attente_acquittement: return q(t::partie_attente);
    case normes::PartieLigne::donnees: return q(t::partie_donnees);
    }
    return {};
}

QColor couleur_partie(normes::PartieLigne p) {
    switch (p) {
    case normes::PartieLigne::sonneries: return QColor(150, 150, 220);
    case normes::PartieLigne::alerte: return QColor(240, 150, 40);
    case normes::PartieLigne::attente_acquittement: return QColor(230, 220, 120);
    case normes::PartieLigne::donnees: return QColor(110, 190, 120);
    }
    return Qt::gray;
}

}  // namespace

FormeOnde::FormeOnde(QWidget* parent) : QWidget(parent) {
    setMinimumSize(360, 140 + hauteur_parties + hauteur_axe);
    setObjectName("onde");
}

void FormeOnde::montrer(const std::vector<float>& signal, const std::vector<normes::Partie>& parties, int freq_ech) {
    parties_.clear();
    duree_s_ = freq_ech > 0 ? double(signal.size()) / freq_ech : 0;
    for (const auto& p : parties)
        if (freq_ech > 0)
            parties_.push_back({nom_partie(p.quoi), double(p.debut) / freq_ech, double(p.fin) / freq_ech});
    couleurs_.clear();
    for (const auto& p : parties) couleurs_.push_back(couleur_partie(p.quoi));
    colonnes_.clear();
    const std::size_t n = 600;
    if (!signal.empty())
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t a = signal.size() * k / n, b = std::max(a + 1, signal.size() * (k + 1) / n);
            const auto [min, max] = std::minmax_element(signal.begin() + static_cast<long>(a),
                                                        signal.begin() + static_cast<long>(std::min(b, signal.size())));
            colonnes_.emplace_back(*min, *max);
        }
    update();
}

void FormeOnde::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int haut_onde = height() - hauteur_parties - hauteur_axe;
    const double milieu = haut_onde / 2.0, echelle = haut_onde / 2.0 - 2;
    p.setPen(QColor(200, 200, 200));
    p.drawLine(0, int(milieu), width(), int(milieu));
    p.setPen(QColor(0, 70, 160));
    const int n = static_cast<int>(colonnes_.size());
    for (int x = 0; x < width() && n > 0; ++x) {
        const auto& [min, max] = colonnes_[static_cast<std::size_t>(x * n / width())];
        p.drawLine(x, int(milieu - max * echelle), x, int(milieu - min * echelle));
    }
    if (duree_s_ <= 0) return;
    auto x_de = [&](double t) { return int(std::lround(t / duree_s_ * (width() - 1))); };
    // The parts, each named where it has room.
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    for (std::size_t k = 0; k < parties_.size(); ++k) {
        const QRect r(x_de(parties_[k].debut_s), haut_onde + 1,
                      std::max(2, x_de(parties_[k].fin_s) - x_de(parties_[k].debut_s)), hauteur_parties - 2);
        p.fillRect(r, couleurs_[k]);
        p.setPen(Qt::black);
        if (p.fontMetrics().horizontalAdvance(parties_[k].nom) + 4 <= r.width())
            p.drawText(r, Qt::AlignCenter, parties_[k].nom);
    }
    // The time axis, at a round step, with the window's decimal comma.
    const int y = haut_onde + hauteur_parties;
    p.setPen(QColor(80, 80, 80));
    p.drawLine(0, y, width(), y);
    double pas = std::pow(10, std::floor(std::log10(duree_s_ * 80 / std::max(1, width()))));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * pas >= duree_s_ * 80 / std::max(1, width())) {
            pas *= m;
            break;
        }
    const int decimales = std::max(0, int(-std::floor(std::log10(pas) + 1e-9)));
    for (double t = 0; t <= duree_s_ + pas * 1e-6; t += pas) {
        const int x = x_de(t);
        p.drawLine(x, y, x, y + 3);
        const QString texte = QLocale().toString(t, 'f', decimales) + " s";
        p.drawText(QRect(std::clamp(x - 30, 0, width() - 60), y + 2, 60, hauteur_axe - 2), Qt::AlignCenter, texte);
    }
}

FenetreNormes::FenetreNormes(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(q(t::titre));
    setObjectName("FenetreNormes");
    auto* centre = new QWidget(this);
    auto* colonnes = new QHBoxLayout(centre);
    auto* pages = new QTabWidget(centre);
    auto* page_message = new QWidget;
    auto* page_signal = new QWidget;
    auto* page_sequence = new QWidget;
    construire_message(page_message);
    construire_signal(page_signal);
    construire_sequence(page_sequence);
    pages->addTab(page_message, q(t::page_message));
    pages->addTab(page_signal, q(t::page_signal));
    pages->addTab(page_sequence, q(t::page_sequence));
    pages->addTab(new OngletPlan, q(plan::textes::onglet));
    colonnes->addWidget(pages, 0);
    auto* droite = new QVBoxLayout;
    droite->addWidget(construire_apercu(), 1);
    droite->addWidget(construire_envoi(), 0);
    colonnes->addLayout(droite, 1);
    setCentralWidget(centre);
    resize(1060, 720);

    dialogue_signal_.nom_objet = "dialogue_enregistrer";
    dialogue_signal_.mode = QFileDialog::AcceptSave;
    dialogue_signal_.filtre = q(t::filtre_wav);
    dialogue_signal_.suffixe = "wav";
    // As tavolin-cli -o: an existing file is replaced, once the new one is whole.
    dialogue_signal_.options |= QFileDialog::DontConfirmOverwrite;
    dialogue_reglage_.nom_objet = "dialogue_reglage";
    dialogue_reglage_.mode = QFileDialog::AcceptSave;
    dialogue_reglage_.filtre = q(t::filtre_reglage);
    dialogue_reglage_.suffixe = "tavolin";
    dialogue_charger_.nom_objet = "dialogue_charger";
    dialogue_charger_.fichiers = QFileDialog::ExistingFile;
    dialogue_charger_.filtre = q(t::filtre_reglage);
    for (auto* d : {&dialogue_signal_, &dialogue_reglage_, &dialogue_charger_}) d->liste_francaise = true;

    delai_.setSingleShot(true);
    delai_.setInterval(120);
    connect(&delai_, &QTimer::timeout, this, &FenetreNormes::actualiser);
    suivi_.setInterval(50);
    suivi_.setTimerType(Qt::PreciseTimer);
    connect(&suivi_, &QTimer::timeout, this, &FenetreNormes::suivre_envoi);

    // Kept settings that a settings file of today would not be read from are left out.
    QSettings reglages(organisation_reglages, application_reglages);
    if (reglages.contains(cle_reglage)) {
        const auto gardes = lire_reglage(reglages.value(cle_reglage).toStringList().join('\n').toUtf8());
        if (const auto* a = std::get_if<QStringList>(&gardes)) appliquer(*a);
    }
    avec_date_->setChecked(reglages.value(cle_avec_date, true).toBool());
    relier();
    donner_aides();
    activer_selon_norme();
    actualiser();
    controle_de("--numero")->setFocus();
}

FenetreNormes::~FenetreNormes() = default;

QLineEdit* FenetreNormes::ligne(const char* option, const QString& defaut) {
    auto* l = new QLineEdit(defaut);
    l->setObjectName(option);
    simples_.push_back({option, l, defaut});
    return l;
}

QComboBox* FenetreNormes::liste(const char* option, const std::vector<std::pair<QString, QString>>& choix) {
    auto* c = new QComboBox;
    c->setObjectName(option);
    for (const auto& [texte, valeur] : choix) c->addItem(texte, valeur);
    return c;
}

void FenetreNormes::construire_message(QWidget* page) {
    auto* f = new QFormLayout(page);
    auto normes = mots_de("--norme", {{"etsi", t::etsi},
                                      {"bellcore", t::bellcore},
                                      {"dtmf", t::dtmf},
                                      {"tdd", t::tdd},
                                      {"bt", t::bt},
                                      {"aclip", t::aclip},
                                      {"ntt", t::ntt}});
    // jclip is another name of ntt.
    std::erase_if(normes, [](const auto& n) { return n.second == "jclip"; });
    norme_ = liste("--norme", normes);
    f->addRow(q(t::norme), norme_);
    f->addRow(q(t::texte_tdd), ligne("--texte"));
    auto debits = mots_de("--debit-tdd", {});
    for (auto& [texte, valeur] : debits) texte = decimales_fr(texte);
    auto* debit = liste("--debit-tdd", debits);
    simples_.push_back({"--debit-tdd", debit, "45.45"});
    f->addRow(q(t::debit_tdd), debit);
    message_ = liste("--message", {{q(t::appel), "appel"}, {q(t::attente), "attente"}, {q(t::autre_type), ""}});
    f->addRow(q(t::message), message_);
    type_brut_ = new QLineEdit("0x80");
    type_brut_->setObjectName("type_brut");
    f->addRow(q(t::type_brut), type_brut_);
    trame_ = liste("--trame", {{"MDMF", "mdmf"}, {"SDMF", "sdmf"}});
    f->addRow(q(t::trame), trame_);

    auto* date = new QHBoxLayout;
    avec_date_ = new QCheckBox;
    avec_date_->setObjectName("--sans-date");
    avec_date_->setChecked(true);
    date_ = new ChampDateHeure(QDateTime::currentDateTime());
    date_->setObjectName("--date");
    date_->setDisplayFormat("dd/MM HH:mm");
    date->addWidget(avec_date_);
    date->addWidget(date_, 1);
    f->addRow(q(t::date), date);
    f->addRow(q(t::numero), ligne("--numero"));
    const std::vector<std::pair<QString, QString>> absences = {
        {q(t::aucune), ""}, {q(t::indisponible), "O"}, {q(t::secret), "P"}};
    auto* absence_numero = liste("--absence-numero", absences);
    simples_.push_back({"--absence-numero", absence_numero, ""});
    f->addRow(q(t::absence_numero), absence_numero);
    f->addRow(q(t::numero_appele), ligne("--numero-appele"));
    f->addRow(q(t::nom), ligne("--nom"));
    auto* absence_nom = liste("--absence-nom", absences);
    simples_.push_back({"--absence-nom", absence_nom, ""});
    f->addRow(q(t::absence_nom), absence_nom);
    f->addRow(q(t::type_appel), ligne("--type-appel"));
    indicateur_ = liste("--indicateur", {{q(t::actif), "actif"}, {q(t::inactif), "inactif"}});
    f->addRow(q(t::indicateur), indicateur_);
    f->addRow(q(t::nb_messages), ligne("--nb-messages"));
    f->addRow(q(t::param), ligne("--param"));
    auto formes = mots_de("--variante", {});
    formes.insert(formes.begin(), {q(t::aucune), ""});
    auto* variante = liste("--variante", formes);
    simples_.push_back({"--variante", variante, ""});
    f->addRow(q(t::variante), variante);
    f->addRow(q(t::debut), ligne("--debut", "A"));
    f->addRow(q(t::fin), ligne("--fin", "C"));
    f->addRow(q(t::renvoi), ligne("--renvoi"));

    defauts_ = new QGroupBox(q(t::defauts));
    auto* fd = new QFormLayout(defauts_);
    fd->addRow(q(t::longueur), ligne("--longueur"));
    somme_fausse_ = new QCheckBox(q(t::somme_fausse));
    somme_fausse_->setObjectName("--somme-fausse");
    fd->addRow(somme_fausse_);
    f->addRow(defauts_);
}

void FenetreNormes::construire_signal(QWidget* page) {
    auto* f = new QFormLayout(page);
    f->addRow(q(t::frequence), ligne("--freq", "8000"));
    format_ = liste("--format", mots_de("--format", {}));
    format_->setCurrentIndex(format_->findData("s16"));
    f->addRow(q(t::format), format_);
    auto* niveau = new QHBoxLayout;
    niveau_ = new QLineEdit("-10");
    niveau_->setObjectName("--niveau");
    unite_niveau_ = liste("unite_niveau", {{"dBFS", "--niveau"}, {"dBm0", "--niveau-dbm0"}});
    niveau->addWidget(niveau_, 1);
    niveau->addWidget(unite_niveau_);
    f->addRow(q(t::niveau), niveau);
    f->addRow(q(t::prise), ligne("--prise", "300"));
    f->addRow(q(t::marque), ligne("--marque", "180"));
    f->addRow(q(t::silence_avant), ligne("--silence-avant", "0"));
    f->addRow(q(t::silence_apres), ligne("--silence-apres", "0"));
    f->addRow(q(t::nombre), ligne("--nombre", "1"));
    f->addRow(q(t::intervalle), ligne("--intervalle", "500"));
    f->addRow(q(t::duree_tonalite), ligne("--duree-tonalite", "70"));
    f->addRow(q(t::duree_pause), ligne("--duree-pause", "70"));
    auto* alterations = new QGroupBox(q(t::alterations));
    auto* fa = new QFormLayout(alterations);
    fa->addRow(q(t::bruit), ligne("--bruit"));
    fa->addRow(q(t::graine), ligne("--graine", "1"));
    fa->addRow(q(t::ecart_freq), ligne("--ecart-freq", "0"));
    fa->addRow(q(t::ecart_debit), ligne("--ecart-debit", "0"));
    fa->addRow(q(t::continu), ligne("--continu", "0"));
    fa->addRow(q(t::gain), ligne("--gain", "0"));
    f->addRow(alterations);
    // Any other option of tavolin-cli --norme, as typed on its command line.
    autres_ = new QLineEdit;
    autres_->setObjectName("autres_options");
    f->addRow(q(t::autres_options), autres_);
}

// What is on the line around the data: the call-waiting or BT sequence, its alert, the rings.
void FenetreNormes::construire_sequence(QWidget* page) {
    auto* f = new QFormLayout(page);
    auto* sequence =
        liste("--sequence", {{q(t::sans_sequence), ""}, {q(t::type2), "type2"}, {q(t::sequence_bt), "bt"}});
    simples_.push_back({"--sequence", sequence, ""});
    f->addRow(q(t::sequence), sequence);
    auto* acquittement = liste("--acquittement", {{"D", "D"}, {"A", "A"}, {q(t::aucun), "aucun"}});
    simples_.push_back({"--acquittement", acquittement, "D"});
    f->addRow(q(t::acquittement), acquittement);
    f->addRow(q(t::duree_alerte), ligne("--duree-alerte"));
    f->addRow(q(t::niveau_alerte), ligne("--niveau-alerte"));
    f->addRow(q(t::torsion_alerte), ligne("--torsion-alerte", "0"));
    f->addRow(q(t::ecart_alerte), ligne("--ecart-alerte", "0"));
    inversion_ = new QCheckBox(q(t::inversion));
    inversion_->setObjectName("--inversion");
    f->addRow(inversion_);
    f->addRow(q(t::sonneries_avant), ligne("--sonneries-avant", "0"));
    f->addRow(q(t::sonneries_apres), ligne("--sonneries-apres", "0"));
    f->addRow(q(t::cadence), ligne("--cadence"));
    f->addRow(q(t::freq_sonnerie), ligne("--freq-sonnerie"));
    f->addRow(q(t::niveau_sonnerie), ligne("--niveau-sonnerie", "-6"));
    f->addRow(q(t::apres_sonnerie), ligne("--apres-sonnerie", "500"));
}

QWidget* FenetreNormes::construire_apercu() {
    auto* boite = new QGroupBox(q(t::apercu));
    auto* v = new QVBoxLayout(boite);
    const QFont fixe = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* haut = new QHBoxLayout;
    auto* g1 = new QVBoxLayout;
    g1->addWidget(new QLabel(q(t::octets)));
    octets_ = new QPlainTextEdit;
    octets_->setObjectName("octets");
    octets_->setReadOnly(true);
    octets_->setFont(fixe);
    octets_->setMinimumHeight(110);
    g1->addWidget(octets_);
    auto* g2 = new QVBoxLayout;
    g2->addWidget(new QLabel(q(t::champs_lus)));
    champs_lus_ = new QPlainTextEdit;
    champs_lus_->setObjectName("champs_lus");
    champs_lus_->setReadOnly(true);
    g2->addWidget(champs_lus_);
    haut->addLayout(g1, 1);
    haut->addLayout(g2, 1);
    v->addLayout(haut, 1);
    onde_ = new FormeOnde;
    v->addWidget(onde_);
    duree_ = new QLabel;
    duree_->setObjectName("duree");
    v->addWidget(duree_);
    auto* ligne_commande = new QHBoxLayout;
    ligne_commande->addWidget(new QLabel(q(t::commande)));
    commande_ = new QPlainTextEdit;
    commande_->setObjectName("commande");
    commande_->setReadOnly(true);
    commande_->setFont(fixe);
    commande_->setFixedHeight(QFontMetrics(fixe).lineSpacing() * 3 + 12);
    ligne_commande->addWidget(commande_, 1);
    auto* copier = new QPushButton(q(t::copier));
    copier->setObjectName("copier");
    connect(copier, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(commande_->toPlainText()); });
    ligne_commande->addWidget(copier);
    v->addLayout(ligne_commande);
    etat_ = new QLabel;
    etat_->setObjectName("etat");
    etat_->setWordWrap(true);
    v->addWidget(etat_);
    return boite;
}

QWidget* FenetreNormes::construire_envoi() {
    auto* boite = new QGroupBox(q(t::envoi));
    auto* v = new QVBoxLayout(boite);
    auto* l1 = new QHBoxLayout;
    l1->addWidget(new QLabel(q(t::sortie_son)));
    sortie_son_ = new QComboBox;
    sortie_son_->setObjectName("sortie_son");
    sortie_son_->addItem(q(t::sortie_defaut), QString());
    for (const auto& nom : plateforme::sorties_son()) sortie_son_->addItem(q(nom), q(nom));
    l1->addWidget(sortie_son_, 1);
    v->addLayout(l1);
    auto* l2 = new QHBoxLayout;
    envoyer_ = new QPushButton(q(t::envoyer));
    envoyer_->setObjectName("envoyer");
    repeter_ = new QPushButton(q(t::repeter));
    repeter_->setObjectName("repeter");
    periode_ = new QDoubleSpinBox;
    periode_->setObjectName("periode");
    periode_->setRange(0.5, 3600);
    periode_->setDecimals(1);
    periode_->setValue(5);
    periode_->setSuffix(q(t::secondes));
    arreter_ = new QPushButton(q(t::arreter));
    arreter_->setObjectName("arreter");
    arreter_->setEnabled(false);
    compte_ = new QLabel(q(t::envois) + "0");
    compte_->setObjectName("compte");
    l2->addWidget(envoyer_);
    l2->addWidget(repeter_);
    l2->addWidget(new QLabel(q(t::toutes_les)));
    l2->addWidget(periode_);
    l2->addWidget(arreter_);
    l2->addWidget(compte_, 1);
    v->addLayout(l2);
    auto* l3 = new QHBoxLayout;
    enregistrer_ = new QPushButton(q(t::enregistrer));
    enregistrer_->setObjectName("enregistrer");
    auto* garder = new QPushButton(q(t::enregistrer_reglage));
    garder->setObjectName("enregistrer_reglage");
    auto* charger = new QPushButton(q(t::charger_reglage));
    charger->setObjectName("charger_reglage");
    l3->addWidget(enregistrer_);
    l3->addWidget(garder);
    l3->addWidget(charger);
    v->addLayout(l3);
    connect(envoyer_, &QPushButton::clicked, this, &FenetreNormes::envoyer);
    connect(repeter_, &QPushButton::clicked, this, &FenetreNormes::repeter);
    connect(arreter_, &QPushButton::clicked, this, &FenetreNormes::arreter);
    connect(enregistrer_, &QPushButton::clicked, this, &FenetreNormes::enregistrer);
    connect(garder, &QPushButton::clicked, this, &FenetreNormes::enregistrer_reglage);
    connect(charger, &QPushButton::clicked, this, &FenetreNormes::charger_reglage);
    return boite;
}

void FenetreNormes::relier() {
    for (auto* l : findChildren<QLineEdit*>())
        if (!l->isReadOnly()) connect(l, &QLineEdit::textChanged, this, &FenetreNormes::changer);
    for (auto* c : findChildren<QComboBox*>())
        if (c != sortie_son_) connect(c, &QComboBox::currentIndexChanged, this, &FenetreNormes::changer);
    for (auto* c : findChildren<QCheckBox*>()) connect(c, &QCheckBox::toggled, this, &FenetreNormes::changer);
    connect(date_, &QDateTimeEdit::dateTimeChanged, this, &FenetreNormes::changer);
}

void FenetreNormes::changer() {
    if (en_application_) return;
    activer_selon_norme();
    delai_.start();
}

// Only the fields that the chosen standard has are shown (and given to the
// command), as its descriptor says in that message form; some of them only
// with the message chosen.
void FenetreNormes::activer_selon_norme() {
    const QString n = norme_->currentData().toString();
    const auto norme = faits::norme_nommee(n.toStdString()).value_or(normes::NormeEmission::etsi);
    const bool dtmf = n == "dtmf", tdd = n == "tdd", ntt = n == "ntt";
    const QString message = message_->currentData().toString();
    const bool attente = message == "attente";
    const bool sdmf = normes::messages_telcordia(norme) && trame_->currentData().toString() == "sdmf";
    const auto forme = sdmf ? normes::FormeMessage::sdmf : normes::FormeMessage::mdmf;
    auto a = [&](const char* option) { return normes::option_de_la_norme(option, norme, forme); };
    const bool clip = !dtmf && !tdd;  // a message of bytes
    const bool date = a("--date") && !(sdmf && attente);
    const bool variante = !static_cast<QComboBox*>(controle_de("--variante"))->currentData().toString().isEmpty();
    // Type II on an FSK standard of ETSI or Telcordia, BT's own on V.23.
    const bool sequence_possible = n == "etsi" || n == "bellcore" || n == "bt";
    const QString sequence = static_cast<QComboBox*>(controle_de("--sequence"))->currentData().toString();
    const bool type2 = sequence == "type2", alerte = sequence_possible && !sequence.isEmpty();
    const std::pair<QWidget*, bool> lignes[] = {
        {controle_de("--texte"), a("--texte")},
        {controle_de("--debit-tdd"), a("--debit-tdd")},
        {message_, clip},
        {type_brut_, clip && message.isEmpty()},
        {trame_, a("--trame")},
        {avec_date_, date},
        {controle_de("--numero"), a("--numero")},
        {controle_de("--absence-numero"), a("--absence-numero")},
        {controle_de("--numero-appele"), a("--numero-appele")},
        {controle_de("--nom"), a("--nom")},
        {controle_de("--absence-nom"), a("--absence-nom")},
        {controle_de("--type-appel"), a("--type-appel") && !attente},
        {indicateur_, a("--indicateur") && attente},
        {controle_de("--nb-messages"), a("--nb-messages") && attente},
        {controle_de("--param"), a("--param")},
        {controle_de("--variante"), a("--variante")},
        {controle_de("--debut"), a("--debut") && !variante},
        {controle_de("--fin"), a("--fin") && !variante},
        {controle_de("--renvoi"), a("--renvoi")},
        {defauts_, clip},
        {controle_de("--prise"), a("--prise")},
        {controle_de("--marque"), a("--marque")},
        {controle_de("--ecart-debit"), a("--ecart-debit")},
        {controle_de("--duree-tonalite"), a("--duree-tonalite")},
        {controle_de("--duree-pause"), a("--duree-pause")},
        {controle_de("--sequence"), sequence_possible},
        {controle_de("--acquittement"), sequence_possible && type2},
        {controle_de("--duree-alerte"), alerte},
        {controle_de("--niveau-alerte"), alerte},
        {controle_de("--torsion-alerte"), alerte},
        {controle_de("--ecart-alerte"), alerte},
        {inversion_, clip && !ntt},
    };
    for (const auto& [champ, montre] : lignes) montrer_ligne(champ, montre);
    date_->setEnabled(date && avec_date_->isChecked());
    controle_de("--longueur")->setEnabled(a("--longueur"));
    somme_fausse_->setEnabled(a("--somme-fausse"));
}

// The form's row that holds `champ` (alone or in the row's layout), its label included.
void FenetreNormes::montrer_ligne(QWidget* champ, bool montre) {
    champ->setEnabled(montre);
    for (auto* f : findChildren<QFormLayout*>())
        for (int r = 0; r < f->rowCount(); ++r)
            for (auto role : {QFormLayout::FieldRole, QFormLayout::SpanningRole})
                if (QLayoutItem* i = f->itemAt(r, role);
                    i && (i->widget() == champ || (i->layout() && i->layout()->indexOf(champ) >= 0))) {
                    f->setRowVisible(r, montre);
                    return;
                }
}

// The label that the user sees beside a control: its row's label, a box's own text.
QString FenetreNormes::libelle_de(QWidget* champ) const {
    if (auto* b = qobject_cast<QCheckBox*>(champ); b && !b->text().isEmpty()) return b->text();
    for (auto* f : findChildren<QFormLayout*>())
        for (int r = 0; r < f->rowCount(); ++r) {
            QLayoutItem* i = f->itemAt(r, QFormLayout::FieldRole);
            if (!i || (i->widget() != champ && !(i->layout() && i->layout()->indexOf(champ) >= 0))) continue;
            if (auto* l = qobject_cast<QLabel*>(f->itemAt(r, QFormLayout::LabelRole)->widget())) return l->text();
        }
    return {};
}

// A refusal as the user reads it: the field's label in place of the option's name.
QString FenetreNormes::texte_pour_champ(const normes::ErreurChamp& e) const {
    if (e.option.empty()) return q(e.texte);
    QWidget* c = controle_de(q(e.option));
    const QString libelle = c && c != autres_ ? libelle_de(c) : QString();
    return libelle.isEmpty() ? q(normes::texte_refus(e)) : libelle + " : " + q(e.texte);
}

// Each control's tooltip: what its option does, and the option for the command line.
void FenetreNormes::donner_aides() {
    auto donner = [](QWidget* w, const normes::OptionNormes& o) {
        const QString aide = decimales_fr(q(std::string(o.aide)).replace('\n', ' ')) + "\n(" + q(t::option_cli) +
                             q(std::string(o.nom)) + ")";
        w->setProperty("aide", aide);
        w->setToolTip(aide);
    };
    for (const auto& o : normes::options_normes())
        if (auto* w = findChild<QWidget*>(q(std::string(o.nom))); w && !o.aide.empty()) donner(w, o);
    // The controls that stand for an option without bearing its name.
    donner(type_brut_, *normes::option_nommee("--message"));
    donner(unite_niveau_, *normes::option_nommee("--niveau-dbm0"));
    autres_->setProperty("aide", q(t::aide_autres));
    autres_->setToolTip(q(t::aide_autres));
}

QWidget* FenetreNormes::controle_de(const QString& option) const {
    if (option == "--niveau-dbm0") return niveau_;
    if (option == "--message" && message_->currentData().toString().isEmpty()) return type_brut_;
    if (auto* w = findChild<QWidget*>(option); w && !option.isEmpty()) return w;
    return autres_->text().isEmpty() ? nullptr : autres_;
}

QStringList FenetreNormes::arguments() const {
    QStringList a = {"--norme", norme_->currentData().toString()};
    const QString message = message_->currentData().toString();
    if (message_->isEnabled() && message.isEmpty())
        a << "--message" << type_brut_->text();
    else if (message_->isEnabled() && message != "appel")
        a << "--message" << message;
    if (trame_->isEnabled() && trame_->currentData().toString() != "mdmf")
        a << "--trame" << trame_->currentData().toString();
    if (avec_date_->isEnabled()) {
        if (avec_date_->isChecked())
            a << "--date" << date_->dateTime().toString("MMddHHmm");
        else
            a << "--sans-date";
    }
    if (indicateur_->isEnabled()) a << "--indicateur" << indicateur_->currentData().toString();
    for (const auto& s : simples_) {
        if (!s.controle->isEnabled()) continue;
        const auto* l = qobject_cast<const QLineEdit*>(s.controle);
        const QString v = l ? l->text() : static_cast<const QComboBox*>(s.controle)->currentData().toString();
        if (!v.isEmpty() && v != s.defaut) a << s.option << v;
    }
    if (somme_fausse_->isEnabled() && somme_fausse_->isChecked()) a << "--somme-fausse";
    if (inversion_->isEnabled() && inversion_->isChecked()) a << "--inversion";
    const QString unite = unite_niveau_->currentData().toString();
    if (unite == "--niveau-dbm0" || niveau_->text() != "-10") a << unite << niveau_->text();
    if (format_->currentData().toString() != "s16") a << "--format" << format_->currentData().toString();
    for (const auto& m : normes::mots_de_ligne(autres_->text().toStdString()).value_or(std::vector<std::string>{}))
        a << q(m);
    return a;
}

void FenetreNormes::appliquer(const QStringList& arguments) {
    en_application_ = true;
    norme_->setCurrentIndex(0);
    message_->setCurrentIndex(0);
    type_brut_->setText("0x80");
    trame_->setCurrentIndex(0);
    indicateur_->setCurrentIndex(0);
    avec_date_->setChecked(true);
    date_->setDateTime(QDateTime::currentDateTime());
    somme_fausse_->setChecked(false);
    inversion_->setChecked(false);
    unite_niveau_->setCurrentIndex(0);
    niveau_->setText("-10");
    format_->setCurrentIndex(format_->findData("s16"));
    autres_->clear();
    std::vector<std::string> autres;
    for (const auto& s : simples_) {
        if (auto* l = qobject_cast<QLineEdit*>(s.controle))
            l->setText(s.defaut);
        else
            static_cast<QComboBox*>(s.controle)->setCurrentIndex(0);
    }
    auto choisir = [](QComboBox* c, const QString& v) {
        const int i = c->findData(v);
        if (i >= 0) c->setCurrentIndex(i);
        return i >= 0;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        QString o = arguments[i], v;
        if (const int egal = o.indexOf('='); o.startsWith("--") && egal > 0) {
            v = o.mid(egal + 1);
            o = o.left(egal);
        } else if (const auto* option = normes::option_nommee(o.toStdString());
                   option && !option->valeur.empty() && i + 1 < arguments.size()) {
            v = arguments[++i];
        }
        bool pris = true;
        if (o == "--norme")
            choisir(norme_, v);
        else if (o == "--message") {
            if (!choisir(message_, v)) {
                message_->setCurrentIndex(message_->findData(QString()));
                type_brut_->setText(v);
            }
        } else if (o == "--trame")
            choisir(trame_, v);
        else if (o == "--indicateur")
            choisir(indicateur_, v);
        else if (o == "--sans-date")
            avec_date_->setChecked(false);
        else if (o == "--date") {
            const QDateTime d = QDateTime::fromString(QString::number(QDate::currentDate().year()) + v, "yyyyMMddHHmm");
            if (d.isValid()) date_->setDateTime(d);
        } else if (o == "--somme-fausse")
            somme_fausse_->setChecked(true);
        else if (o == "--inversion")
            inversion_->setChecked(true);
        else if (o == "--niveau" || o == "--niveau-dbm0") {
            choisir(unite_niveau_, o);
            niveau_->setText(v);
        } else if (o == "--format")
            choisir(format_, v);
        else {
            pris = false;
            for (const auto& s : simples_)
                if (o == s.option) {
                    if (auto* l = qobject_cast<QLineEdit*>(s.controle))
                        l->setText(v);
                    else
                        choisir(static_cast<QComboBox*>(s.controle), v);
                    pris = true;
                }
        }
        // What no control stands for is kept as typed.
        if (!pris) {
            autres.push_back(o.toStdString());
            if (const auto* option = normes::option_nommee(o.toStdString()); option && !option->valeur.empty())
                autres.push_back(v.toStdString());
        }
    }
    autres_->setText(q(normes::ligne_de_commande(autres)));
    en_application_ = false;
    activer_selon_norme();
    actualiser();
}

void FenetreNormes::marquer(const normes::ErreurChamp& e) {
    const QString texte = texte_pour_champ(e);
    etat_->setText(texte);
    etat_->setStyleSheet("color: #c00000;");
    if (QWidget* c = controle_de(q(e.option))) {
        c->setStyleSheet(style_refus);
        const QString aide = c->property("aide").toString();
        c->setToolTip(aide.isEmpty() ? texte : texte + "\n\n" + aide);
    }
}

void FenetreNormes::effacer_apercu() {
    image_.reset();
    octets_->clear();
    champs_lus_->clear();
    onde_->montrer({});
    duree_->clear();
}

// The equivalent command line: written to the file last saved while the
// settings are those it was saved with, else to a name of their own.
void FenetreNormes::montrer_commande(const QStringList& a) {
    std::vector<std::string> mots = {"tavolin-cli"};
    for (const auto& m : a) mots.push_back(m.toStdString());
    mots.push_back("-o");
    mots.push_back((a == arguments_enregistres_ ? dernier_fichier_ : nom_propose(a)).toStdString());
    commande_->setPlainText(q(normes::ligne_de_commande(mots)));
}

// A file name for these settings, in the folder of the last save: the
// standard's name (and SDMF's), never the file last saved with others.
QString FenetreNormes::nom_propose(const QStringList& a) const {
    QString base = norme_->currentData().toString();
    if (a.contains("--trame") && trame_->currentData().toString() == "sdmf") base += "_sdmf";
    if (message_->isEnabled() && message_->currentData().toString() == "attente") base += "_attente";
    const QString dossier = dernier_fichier_.isEmpty() ? QString() : QFileInfo(dernier_fichier_).absolutePath() + "/";
    QString nom = dossier + base + ".wav";
    for (int n = 2; nom == dernier_fichier_; ++n) nom = dossier + base + "_" + QString::number(n) + ".wav";
    return nom;
}

void FenetreNormes::actualiser() {
    delai_.stop();
    for (auto* w : findChildren<QWidget*>())
        if (w->styleSheet() == style_refus) {
            w->setStyleSheet({});
            w->setToolTip(w->property("aide").toString());
        }
    const QStringList a = arguments();
    montrer_commande(a);
    garder_reglage(a);

    // The CLI's own reading, output left to the window.
    std::vector<std::string> options;
    for (const auto& m : a) options.push_back(m.toStdString());
    options.push_back("--jouer");
    try {
        if (!normes::mots_de_ligne(autres_->text().toStdString())) throw normes::ErreurChamp{"", t::guillemet_ouvert};
        const normes::CommandeNormes cmd = normes::lire_options_normes(options);
        if (cmd.aide) throw normes::ErreurChamp{"--help", t::sans_objet_ici};
        const bool tdd = cmd.champs.norme == normes::NormeEmission::tdd;
        const normes::Contenu contenu = tdd ? normes::Contenu{} : normes::construire_contenu(cmd.champs);
        std::vector<normes::Partie> parties;
        const std::vector<float> signal = normes::synthetiser_normes(cmd, &parties);
        auto image = normes::image_fichier(signal, cmd.signal.frequence_ech, cmd.format, false);
        octets_->setPlainText(tdd ? q(t::texte) + q(cmd.champs.texte.value_or(""))
                                  : texte_octets(contenu, cmd.champs.norme));
        onde_->montrer(signal, parties, cmd.signal.frequence_ech);
        duree_s_ = double(signal.size()) / cmd.signal.frequence_ech;
        char texte[64];
        std::snprintf(texte, sizeof texte, "%.3f s, %zu", duree_s_, signal.size());
        duree_->setText(q(t::duree) + QString::fromUtf8(texte).replace('.', ',') + q(t::echantillons));
        champs_lus_->setPlainText(texte_recu(image));
        image_ = std::move(image);
        etat_->setText(q(t::pret));
        etat_->setStyleSheet({});
    } catch (const normes::ErreurChamp& e) {
        effacer_apercu();
        marquer(e);
    } catch (const plateforme::Erreur& e) {
        effacer_apercu();
        marquer({"", e.texte()});
    } catch (const std::bad_alloc&) {
        effacer_apercu();
        marquer({"", textes_normes::memoire_insuffisante});
    }
    const bool pret = image_.has_value();
    envoyer_->setEnabled(pret && periode_envoi_s_ == 0);
    repeter_->setEnabled(pret && periode_envoi_s_ == 0);
    enregistrer_->setEnabled(pret);
}

void FenetreNormes::envoyer() {
    actualiser();
    if (!image_) return;
    if (!emission_)
        emission_ = std::make_unique<plateforme::EmissionSon>(sortie_son_->currentData().toString().toStdString());
    if (!emission_->envoyer(image_->data())) {
        emission_.reset();
        etat_->setText(q(t::son_indisponible));
        return;
    }
    compte_->setText(q(t::envois) + QString::number(++envois_));
    suivi_.start();
}

void FenetreNormes::repeter() {
    actualiser();
    if (!image_) return;
    if (periode_->value() < duree_s_) {
        etat_->setText(q(t::periode_courte));
        etat_->setStyleSheet("color: #c00000;");
        return;
    }
    emission_ = std::make_unique<plateforme::EmissionSon>(sortie_son_->currentData().toString().toStdString());
    image_envoyee_ = *image_;
    periode_envoi_s_ = periode_->value();
    envois_ = 0;
    if (!emission_->envoyer(image_envoyee_.data(), periode_envoi_s_)) {
        arreter();
        etat_->setText(q(t::son_indisponible));
        return;
    }
    compte_->setText(q(t::envois) + QString::number(++envois_));
    envoyer_->setEnabled(false);
    repeter_->setEnabled(false);
    arreter_->setEnabled(true);
    suivi_.start();
}

// The period's silence is queued as it is played, and the next burst while
// some of it is still queued, so that the device never waits for the timer;
// a single burst's device is closed once it is heard.
void FenetreNormes::suivre_envoi() {
    if (!emission_) {
        suivi_.stop();
        return;
    }
    emission_->entretenir();
    const double reste = emission_->en_attente_s();
    if (periode_envoi_s_ > 0) {
        if (emission_->periode_complete() && reste < 0.4) {
            if (emission_->envoyer(image_envoyee_.data(), periode_envoi_s_))
                compte_->setText(q(t::envois) + QString::number(++envois_));
        }
    } else if (reste == 0) {
        // The last device buffer is still being heard for a moment.
        QTimer::singleShot(100, this, [this] {
            if (emission_ && periode_envoi_s_ == 0 && emission_->en_attente_s() == 0) emission_.reset();
        });
        suivi_.stop();
    }
}

void FenetreNormes::arreter() {
    suivi_.stop();
    if (emission_) emission_->arreter();
    emission_.reset();
    periode_envoi_s_ = 0;
    image_envoyee_.clear();
    image_envoyee_.shrink_to_fit();
    arreter_->setEnabled(false);
    envoyer_->setEnabled(image_.has_value());
    repeter_->setEnabled(image_.has_value());
}

void FenetreNormes::enregistrer() {
    actualiser();
    if (!image_) return;
    const QStringList a = arguments();
    dialogue_signal_.propose = a == arguments_enregistres_ ? dernier_fichier_ : nom_propose(a);
    const auto nom = dialogue_signal_.executer(this);
    if (!nom) return;
    try {
        plateforme::ecrire_fichier_atomique(nom->toStdString(), *image_);
        dernier_fichier_ = *nom;
        arguments_enregistres_ = a;
        montrer_commande(a);  // nothing else changed while the dialog was open
        confirmer(q(t::enregistre) + *nom + " (" + QLocale().toString(qlonglong(image_->size())) + q(t::octets_ecrits) +
                  ")");
    } catch (const plateforme::Erreur& e) {
        plateforme::montrer_erreur(this, nom->toStdString() + " : " + e.texte());
    }
}

void FenetreNormes::enregistrer_reglage() {
    dialogue_reglage_.propose = QFileInfo(nom_propose(arguments())).completeBaseName() + ".tavolin";
    const auto nom = dialogue_reglage_.executer(this);
    if (!nom) return;
    const QByteArray texte = arguments().join('\n').toUtf8() + '\n';
    try {
        plateforme::ecrire_fichier_atomique(
            nom->toStdString(),
            std::span(reinterpret_cast<const std::uint8_t*>(texte.data()), std::size_t(texte.size())));
        confirmer(q(t::reglage_enregistre) + *nom);
    } catch (const plateforme::Erreur& e) {
        plateforme::montrer_erreur(this, nom->toStdString() + " : " + e.texte());
    }
}

void FenetreNormes::charger_reglage() {
    const auto nom = dialogue_charger_.executer(this);
    if (!nom) return;
    QFile f(*nom);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 65536) {
        plateforme::montrer_erreur(this, t::reglage_illisible + nom->toStdString());
        return;
    }
    const auto lu = lire_reglage(f.readAll());
    if (const auto* refus = std::get_if<RefusReglage>(&lu)) {
        // Nothing of it is taken: the controls and the kept settings stay as they were.
        plateforme::montrer_erreur(
            this, (q(t::reglage_illisible) + *nom + q(t::ligne) + QString::number(refus->ligne) + " : " + refus->texte)
                      .toStdString());
        return;
    }
    appliquer(std::get<QStringList>(lu));
}

// Each line of a settings file is an option or its value, as arguments()
// writes them: the options must be tavolin-cli's, each value present, the
// value of a list one of its entries; the text UTF-8 without control characters.
std::variant<QStringList, FenetreNormes::RefusReglage> FenetreNormes::lire_reglage(const QByteArray& octets) const {
    const QString tout = QString::fromUtf8(octets);
    const bool utf8 = tout.toUtf8() == octets;  // what is not UTF-8 comes back as U+FFFD
    QStringList lignes = tout.split('\n');
    for (auto& l : lignes)
        if (l.endsWith('\r')) l.chop(1);
    // Why line i cannot be read as text, or nothing.
    auto defaut_du_texte = [&](qsizetype i) -> std::optional<QString> {
        if (!utf8 && lignes[i].contains(QChar::ReplacementCharacter)) return q(t::pas_du_texte);
        for (const QChar c : lignes[i])
            if (c.category() == QChar::Other_Control) return q(t::caractere_de_controle);
        return std::nullopt;
    };
    QStringList arguments;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const auto refus = [&](const QString& raison) { return RefusReglage{int(i + 1), raison}; };
        if (const auto d = defaut_du_texte(i)) return refus(*d);
        const QString& l = lignes[i];
        if (l.isEmpty()) continue;
        const QString nom = l.section('=', 0, 0);
        const auto* option = normes::option_nommee(nom.toStdString());
        if (!l.startsWith('-') || !option) return refus(q(t::pas_une_option) + " : " + l);
        arguments << l;
        if (option->valeur.empty() || l.contains('=')) continue;
        if (i + 1 >= lignes.size() || lignes[i + 1].isEmpty())
            return refus(texte_pour_champ({nom.toStdString(), textes_normes::valeur_manquante}));
        ++i;
        if (const auto d = defaut_du_texte(i)) return refus(*d);
        const QString& v = lignes[i];
        arguments << v;
        // A list's value must be one of its entries; the CLI says why not where it can.
        auto* liste = qobject_cast<QComboBox*>(findChild<QWidget*>(nom));
        if (liste && liste != message_ && liste->findData(v) < 0) {
            QString raison = q(t::valeur_inconnue) + " : " + v;
            try {
                std::vector<std::string> seule = {nom.toStdString(), v.toStdString(), "--jouer"};
                if (nom != "--norme") seule.insert(seule.begin(), {"--norme", "etsi"});
                (void)normes::lire_options_normes(seule);
            } catch (const normes::ErreurChamp& e) {
                raison = texte_pour_champ(e);
            }
            return refus(raison);
        }
    }
    return arguments;
}

// What was just done, in the state line until the next change.
void FenetreNormes::confirmer(const QString& texte) {
    etat_->setText(texte);
    etat_->setStyleSheet("color: #006000;");
}

void FenetreNormes::garder_reglage(QStringList a) const {
    if (en_application_) return;
    QSettings reglages(organisation_reglages, application_reglages);
    // The date is now at each start: keep only whether there is one.
    if (const auto i = a.indexOf("--date"); i >= 0) a.remove(i, 2);
    reglages.setValue(cle_reglage, a);
    reglages.setValue(cle_avec_date, avec_date_->isChecked());
}

void FenetreNormes::closeEvent(QCloseEvent* e) {
    arreter();
    QMainWindow::closeEvent(e);
}

}  // namespace tavolin
