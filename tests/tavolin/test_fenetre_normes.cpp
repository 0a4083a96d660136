// The test-bench window (tavolin --normes) driven for real: keys typed into
// its fields, its buttons clicked, its dialogs answered. Each control gives
// the very file that tavolin-cli gives for its option; a refused field shows
// the CLI's own text; repeated sending spaces the bursts by whole periods on
// SDL's disk driver; the saved file decodes with the project's receiver and
// with spandsp; the settings survive a restart and a settings file.
#include "generator/fenetre_normes.h"

#include "capture_son.h"
#include "fichiers_essai.h"
#include "outils_normes.h"
#include "processus.h"
#include "qt_commun.h"

#include "platform/application.h"
#include "recepteur/message/message_recu.h"
#include "recepteur/noyau/recepteur.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using essais::Octets;
const std::string cli = CHEMIN_TAVOLIN_CLI;

const QStringList base = {"--norme", "etsi", "--date", "12251830", "--numero", "0123456789"};

class Normes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool prete = false;
        if (!prete) plateforme::preparer_application(*qApp, "Tavolin");
        prete = true;
    }

    void SetUp() override {
        ASSERT_TRUE(dossier_.isValid());
        son_ = dossier_.filePath("son.raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", QFile::encodeName(son_).constData(), 1);
        QSettings(tavolin::organisation_reglages, tavolin::application_reglages).clear();
        ouvrir();
    }

    void TearDown() override {
        f_.reset();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("SDL_DISKAUDIOFILE");
    }

    void ouvrir() {
        f_ = std::make_unique<tavolin::FenetreNormes>();
        f_->show();
        f_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f_.get()));
    }

    template <class W>
    W* controle(const QString& nom) const {
        auto* w = f_->findChild<W*>(nom);
        EXPECT_NE(w, nullptr) << nom.toStdString();
        return w;
    }

    // Click into a field, select its text and type over it, as a person does.
    void taper(const QString& nom, const QString& texte) {
        auto* l = controle<QLineEdit>(nom);
        QTest::mouseClick(l, Qt::LeftButton);
        QTest::keyClick(l, Qt::Key_A, Qt::ControlModifier);
        if (texte.isEmpty())
            QTest::keyClick(l, Qt::Key_Backspace);
        else
            QTest::keyClicks(l, texte);
    }

    // Sets one control: a list to the entry of that value, a box clicked, a field typed into.
    void regler(const QString& nom, const QString& valeur) {
        QWidget* w = f_->findChild<QWidget*>(nom);
        ASSERT_NE(w, nullptr) << nom.toStdString();
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            const int i = c->findData(valeur);
            ASSERT_GE(i, 0) << nom.toStdString() << " " << valeur.toStdString();
            c->setCurrentIndex(i);
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            if (b->isChecked() != (valeur == "oui"))
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
            d->setDateTime(QDateTime::fromString("2026" + valeur, "yyyyMMddHHmm"));
        } else {
            taper(nom, valeur);
        }
    }

    // The file that tavolin-cli writes for these options.
    Octets fichier_cli(const std::vector<std::string>& options) {
        const auto sortie = QFile::encodeName(dossier_.filePath("cli.wav")).toStdString();
        std::vector<std::string> args = {cli};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-o", sortie});
        const auto r = essais::lancer(args);
        EXPECT_EQ(r.statut, 0) << r.erreurs;
        return essais::lire_fichier(sortie).value_or(Octets{});
    }

    QString etat() const { return controle<QLabel>("etat")->text(); }

    QTemporaryDir dossier_;
    QString son_;
    std::unique_ptr<tavolin::FenetreNormes> f_;
};

struct CasControle {
    const char* nom;
    std::vector<std::pair<QString, QString>> reglages;  // control, value
    std::vector<std::string> options;                   // tavolin-cli's, for the same file
};

void PrintTo(const CasControle& c, std::ostream* os) { *os << c.nom; }

const std::vector<std::string> b = {"--norme", "etsi", "--date", "12251830", "--numero", "0123456789"};

std::vector<std::string> plus(std::vector<std::string> v, std::initializer_list<std::string> autres) {
    v.insert(v.end(), autres);
    return v;
}

const CasControle cas_controles[] = {
    {"Rien", {}, b},
    {"Nom", {{"--nom", "DUPONT JEAN"}}, plus(b, {"--nom", "DUPONT JEAN"})},
    {"Numero", {{"--numero", "5551234567"}}, {"--norme", "etsi", "--date", "12251830", "--numero", "5551234567"}},
    {"Date", {{"--date", "03141559"}}, {"--norme", "etsi", "--date", "03141559", "--numero", "0123456789"}},
    {"SansDate", {{"--sans-date", "non"}}, {"--norme", "etsi", "--sans-date", "--numero", "0123456789"}},
    {"AbsenceNumero",
     {{"--numero", ""}, {"--absence-numero", "O"}},
     {"--norme", "etsi", "--date", "12251830", "--absence-numero", "O"}},
    {"AbsenceNom", {{"--absence-nom", "P"}}, plus(b, {"--absence-nom", "P"})},
    {"MessageAttente",
     {{"--message", "attente"}, {"--indicateur", "inactif"}, {"--nb-messages", "3"}},
     plus(b, {"--message", "attente", "--indicateur", "inactif", "--nb-messages", "3"})},
    {"TypeBrut", {{"--message", ""}, {"type_brut", "0x89"}}, plus(b, {"--message", "0x89"})},
    {"TypeAppel", {{"--type-appel", "0x81"}}, plus(b, {"--type-appel", "0x81"})},
    {"Param", {{"--param", "0D0131"}}, plus(b, {"--param", "0D0131"})},
    {"Longueur", {{"--longueur", "7"}}, plus(b, {"--longueur", "7"})},
    {"SommeFausse", {{"--somme-fausse", "oui"}}, plus(b, {"--somme-fausse"})},
    {"Frequence", {{"--freq", "11025"}}, plus(b, {"--freq", "11025"})},
    {"Format", {{"--format", "ulaw"}}, plus(b, {"--format", "ulaw"})},
    {"Niveau", {{"--niveau", "-3,5"}}, plus(b, {"--niveau", "-3,5"})},
    {"NiveauDbm0", {{"unite_niveau", "--niveau-dbm0"}, {"--niveau", "-13.5"}}, plus(b, {"--niveau-dbm0", "-13.5"})},
    {"PriseMarque", {{"--prise", "250"}, {"--marque", "150"}}, plus(b, {"--prise", "250", "--marque", "150"})},
    {"Silences",
     {{"--silence-avant", "12.5"}, {"--silence-apres", "40"}},
     plus(b, {"--silence-avant", "12.5", "--silence-apres", "40"})},
    {"NombreIntervalle",
     {{"--nombre", "2"}, {"--intervalle", "250"}},
     plus(b, {"--nombre", "2", "--intervalle", "250"})},
    {"BruitGraine", {{"--bruit", "18"}, {"--graine", "77"}}, plus(b, {"--bruit", "18", "--graine", "77"})},
    {"Ecarts",
     {{"--ecart-freq", "1.5"}, {"--ecart-debit", "-0.5"}},
     plus(b, {"--ecart-freq", "1.5", "--ecart-debit", "-0.5"})},
    {"ContinuGain", {{"--continu", "-0.1"}, {"--gain", "-6"}}, plus(b, {"--continu", "-0.1", "--gain", "-6"})},
    {"AutresOptions",
     {{"autres_options", "--silence-apres 25 --nom 'LE GALL'"}},
     plus(b, {"--silence-apres", "25", "--nom", "LE GALL"})},
    {"BellcoreSdmf",
     {{"--norme", "bellcore"}, {"--trame", "sdmf"}, {"--numero", "5551234567"}},
     {"--norme", "bellcore", "--trame", "sdmf", "--date", "12251830", "--numero", "5551234567"}},
    {"BellcoreMdmfNom",
     {{"--norme", "bellcore"}, {"--nom", "SMITH JOHN"}},
     {"--norme", "bellcore", "--date", "12251830", "--numero", "0123456789", "--nom", "SMITH JOHN"}},
    {"Dtmf",
     {{"--norme", "dtmf"}, {"--debut", "D"}, {"--fin", "#"}, {"--duree-tonalite", "55"}, {"--duree-pause", "65"}},
     {"--norme", "dtmf", "--numero", "0123456789", "--debut", "D", "--fin", "#", "--duree-tonalite", "55",
      "--duree-pause", "65"}},
    {"Tdd",
     {{"--norme", "tdd"}, {"--numero", ""}, {"--texte", "HELLO GA"}, {"--debit-tdd", "50"}},
     {"--norme", "tdd", "--texte", "HELLO GA", "--debit-tdd", "50"}},
    {"SequenceType2",
     {{"--norme", "bellcore"}, {"autres_options", "--sequence type2 --sonneries-apres 1"}},
     {"--norme", "bellcore", "--date", "12251830", "--numero", "0123456789", "--sequence", "type2", "--sonneries-apres",
      "1"}},
    {"Bt",
     {{"--norme", "bt"}, {"--nom", "BLOGGS JOE"}},
     {"--norme", "bt", "--date", "12251830", "--numero", "0123456789", "--nom", "BLOGGS JOE"}},
    {"AclipSdmf",
     {{"--norme", "aclip"}, {"--trame", "sdmf"}},
     {"--norme", "aclip", "--trame", "sdmf", "--date", "12251830", "--numero", "0123456789"}},
    {"AclipNumeroCompose",
     {{"--norme", "aclip"}, {"--numero-appele", "67654321"}},
     {"--norme", "aclip", "--date", "12251830", "--numero", "0123456789", "--numero-appele", "67654321"}},
    {"Ntt",
     {{"--norme", "ntt"}, {"--numero-appele", "0120444444"}},
     {"--norme", "ntt", "--numero", "0123456789", "--numero-appele", "0120444444"}},
    {"DtmfFormeRenvoi",
     {{"--norme", "dtmf"}, {"--variante", "a-c"}, {"--renvoi", "5551234"}},
     {"--norme", "dtmf", "--numero", "0123456789", "--variante", "a-c", "--renvoi", "5551234"}},
    {"SequenceType2Controles",
     {{"--norme", "bellcore"}, {"--sequence", "type2"}, {"--acquittement", "A"}, {"--sonneries-apres", "1"}},
     {"--norme", "bellcore", "--date", "12251830", "--numero", "0123456789", "--sequence", "type2", "--acquittement",
      "A", "--sonneries-apres", "1"}},
    {"SequenceBtAlerte",
     {{"--sequence", "bt"}, {"--duree-alerte", "90"}, {"--torsion-alerte", "-3"}},
     plus(b, {"--sequence", "bt", "--duree-alerte", "90", "--torsion-alerte", "-3"})},
    {"InversionEtSonneries",
     {{"--inversion", "oui"}, {"--sonneries-avant", "1"}, {"--cadence", "400,200,400,2000"}, {"--freq-sonnerie", "25"}},
     plus(b, {"--inversion", "--sonneries-avant", "1", "--cadence", "400,200,400,2000", "--freq-sonnerie", "25"})},
    {"DtmfFormeDiese",
     {{"--norme", "dtmf"}, {"--variante", "diese"}},
     {"--norme", "dtmf", "--numero", "0123456789", "--variante", "diese"}},
};

class ControlesNormes : public Normes, public testing::WithParamInterface<CasControle> {};

}  // namespace

TEST_P(ControlesNormes, MemeFichierQueLOption) {
    f_->appliquer(base);
    for (const auto& [nom, valeur] : GetParam().reglages) regler(nom, valeur);
    f_->actualiser();
    ASSERT_TRUE(f_->image()) << etat().toStdString();
    const Octets attendu = fichier_cli(GetParam().options);
    EXPECT_EQ(*f_->image(), attendu);
    // The bytes shown are those of the message that the CLI's library builds.
    QStringList a = f_->arguments();
    std::vector<std::string> options;
    for (const auto& m : a) options.push_back(m.toStdString());
    options.push_back("--jouer");
    const auto cmd = normes::lire_options_normes(options);
    const QString octets = controle<QPlainTextEdit>("octets")->toPlainText();
    if (cmd.champs.norme == normes::NormeEmission::tdd) {
        EXPECT_TRUE(octets.endsWith(QString::fromStdString(*cmd.champs.texte))) << octets.toStdString();
        return;
    }
    const auto contenu = normes::construire_contenu(cmd.champs);
    if (contenu.trame.empty()) {
        EXPECT_TRUE(octets.contains(QString::fromStdString(contenu.chiffres))) << octets.toStdString();
    } else {
        EXPECT_TRUE(octets.endsWith(QString::fromStdString(recepteur::en_hex({contenu.trame.back()}))));
        EXPECT_TRUE(octets.startsWith(QString::fromStdString(recepteur::en_hex({contenu.trame[0], contenu.trame[1]}))));
    }
    EXPECT_TRUE(controle<QPushButton>("envoyer")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cas, ControlesNormes, testing::ValuesIn(cas_controles),
                         [](const testing::TestParamInfo<CasControle>& i) { return std::string(i.param.nom); });

namespace {

struct CasRefus {
    const char* nom;
    std::vector<std::pair<QString, QString>> reglages;
    QString champ;                     // the control marked
    std::vector<std::string> options;  // the CLI's, refused with the same text
    const char* libelle;               // the field's label, named in place of the option; none: as the CLI
};

void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

const CasRefus cas_refus[] = {
    {"NomTropLong",
     {{"--norme", "bellcore"}, {"--nom", "ABCDEFGHIJKLMNOP"}},
     "--nom",
     {"--norme", "bellcore", "--date", "12251830", "--numero", "0123456789", "--nom", "ABCDEFGHIJKLMNOP"},
     "Nom"},
    {"NumeroNonNumerique",
     {{"--numero", "01234x6789"}},
     "--numero",
     {"--norme", "etsi", "--date", "12251830", "--numero", "01234x6789"},
     "Numéro"},
    {"Frequence", {{"--freq", "7999"}}, "--freq", plus(b, {"--freq", "7999"}), "Fréquence (Hz)"},
    {"Niveau", {{"--niveau", "3"}}, "--niveau", plus(b, {"--niveau", "3"}), "Niveau"},
    {"Bruit", {{"--bruit", "fort"}}, "--bruit", plus(b, {"--bruit", "fort"}), "Bruit, RSB (dB)"},
    {"Param", {{"--param", "0Z"}}, "--param", plus(b, {"--param", "0Z"}), "Paramètres bruts (hexa)"},
    {"TypeBrut",
     {{"--message", ""}, {"type_brut", "0x1FF"}},
     "type_brut",
     plus(b, {"--message", "0x1FF"}),
     "Type (0xNN)"},
    {"RenvoiSansFormeAC",
     {{"--norme", "dtmf"}, {"--variante", "d-c"}, {"--renvoi", "12"}},
     "--renvoi",
     {"--norme", "dtmf", "--numero", "0123456789", "--variante", "d-c", "--renvoi", "12"},
     "Numéro de renvoi"},
    {"AutreOptionInconnue",
     {{"autres_options", "--vitesse 2"}},
     "autres_options",
     plus(b, {"--vitesse", "2"}),
     nullptr},
    {"SignalTropLong",
     {{"--nombre", "100"}, {"--intervalle", "6500"}},
     "--nombre",
     plus(b, {"--nombre", "100", "--intervalle", "6500"}),
     "Messages dans le fichier"},
};

class RefusNormes : public Normes, public testing::WithParamInterface<CasRefus> {};

}  // namespace

// What only the command line can do is refused at the field.
TEST_F(Normes, AideRefuseeDansLaFenetre) {
    f_->appliquer(base + QStringList{"--help"});
    EXPECT_EQ(controle<QLineEdit>("autres_options")->text(), "--help");
    EXPECT_EQ(etat(), "--help : sans objet dans cette fenêtre");
    EXPECT_FALSE(f_->image());
    EXPECT_TRUE(controle<QLineEdit>("autres_options")->toolTip().startsWith(etat()));
}

TEST_P(RefusNormes, TexteDeLaCliAuChamp) {
    f_->appliquer(base);
    for (const auto& [nom, valeur] : GetParam().reglages) regler(nom, valeur);
    f_->actualiser();
    std::vector<std::string> args = {cli};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    args.insert(args.end(), {"-o", QFile::encodeName(dossier_.filePath("x.wav")).toStdString()});
    const auto r = essais::lancer(args);
    ASSERT_EQ(r.statut, 2);
    const std::string premiere = r.erreurs.substr(0, r.erreurs.find('\n'));
    QString texte = QString::fromStdString(premiere.substr(std::string("tavolin-cli : ").size()));
    // The user reads the field's label where the CLI names its option.
    if (GetParam().libelle) {
        ASSERT_TRUE(texte.startsWith("--")) << texte.toStdString();
        texte = QString::fromUtf8(GetParam().libelle) + texte.mid(texte.indexOf(" : "));
    }
    EXPECT_EQ(etat(), texte);
    auto* champ = controle<QWidget>(GetParam().champ);
    EXPECT_TRUE(champ->toolTip().startsWith(texte)) << champ->toolTip().toStdString();
    EXPECT_FALSE(f_->image());
    EXPECT_FALSE(controle<QPushButton>("envoyer")->isEnabled());
    EXPECT_FALSE(controle<QPushButton>("repeter")->isEnabled());
    EXPECT_FALSE(controle<QPushButton>("enregistrer")->isEnabled());
    // Mended, the field is no longer marked and sending comes back.
    f_->appliquer(base);
    EXPECT_TRUE(f_->image());
    EXPECT_EQ(champ->toolTip(), champ->property("aide").toString());
    EXPECT_TRUE(controle<QPushButton>("envoyer")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cas, RefusNormes, testing::ValuesIn(cas_refus),
                         [](const testing::TestParamInfo<CasRefus>& i) { return std::string(i.param.nom); });

// Three bursts in three periods of 2 s: SDL's disk driver captures each
// burst's samples unchanged, exactly one period apart, and nothing after the
// stop, half-way through the third period's silence.
TEST_F(Normes, RepeterToutesLesNSecondes) {
    f_->appliquer(QStringList{"--norme", "etsi", "--date", "12251830", "--numero", "0123456789", "--format", "u8"});
    ASSERT_TRUE(f_->image());
    const Octets brut = normes::image_fichier(normes::synthetiser({.date = "12251830", .numero = "0123456789"}, {}),
                                              8000, normes::Format::u8, true);
    auto* periode = controle<QDoubleSpinBox>("periode");
    periode->setValue(2.0);
    QElapsedTimer montre;
    montre.start();
    QTest::mouseClick(controle<QPushButton>("repeter"), Qt::LeftButton);
    EXPECT_TRUE(controle<QPushButton>("arreter")->isEnabled());
    EXPECT_FALSE(controle<QPushButton>("envoyer")->isEnabled());
    const double duree = double(brut.size()) / 8000;
    QTest::qWait(int((4 + duree) * 1000) + 500 - int(montre.elapsed()));
    QTest::mouseClick(controle<QPushButton>("arreter"), Qt::LeftButton);
    EXPECT_GE(f_->envois(), 3);
    EXPECT_TRUE(controle<QPushButton>("envoyer")->isEnabled());
    QTest::qWait(300);
    const auto capture = essais::lire_fichier(QFile::encodeName(son_).toStdString());
    ASSERT_TRUE(capture);
    std::vector<std::ptrdiff_t> places;
    for (auto i = capture->begin();; ++i) {
        i = std::search(i, capture->end(), brut.begin(), brut.end());
        if (i == capture->end()) break;
        places.push_back(i - capture->begin());
    }
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[1] - places[0], 16000);
    EXPECT_EQ(places[2] - places[1], 16000);
    // Between and after the bursts, silence only.
    EXPECT_TRUE(std::all_of(capture->begin() + places[2] + static_cast<long>(brut.size()), capture->end(),
                            [](std::uint8_t o) { return o == tests_son::silence; }));
}

// One click, one burst, the samples unchanged.
TEST_F(Normes, EnvoyerUneFois) {
    f_->appliquer(QStringList{"--norme", "dtmf", "--numero", "0123", "--format", "u8"});
    ASSERT_TRUE(f_->image());
    QTest::mouseClick(controle<QPushButton>("envoyer"), Qt::LeftButton);
    EXPECT_EQ(f_->envois(), 1);
    const Octets brut =
        normes::image_fichier(normes::synthetiser({.norme = normes::NormeEmission::dtmf, .numero = "0123"}, {}), 8000,
                              normes::Format::u8, true);
    ASSERT_TRUE(tests_qt::attendre(
        [&] {
            const auto c = essais::lire_fichier(QFile::encodeName(son_).toStdString());
            return c && std::search(c->begin(), c->end(), brut.begin(), brut.end()) != c->end();
        },
        5000));
}

// An ETSI MDMF message with a name, saved through the dialog: the file is the
// CLI's, the project's receiver and spandsp read the same fields, the command
// line shown makes the same file; the picture of the window is kept.
TEST_F(Normes, EnregistrerEtRelire) {
    f_->appliquer(base);
    regler("--nom", "DUPONT JEAN");
    f_->actualiser();
    const QString chemin = dossier_.filePath("appel.wav");
    tests_qt::repondre_fichier(chemin);
    QTest::mouseClick(controle<QPushButton>("enregistrer"), Qt::LeftButton);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    const auto fichier = essais::lire_fichier(QFile::encodeName(chemin).toStdString());
    ASSERT_TRUE(fichier);
    EXPECT_EQ(*fichier, fichier_cli(plus(b, {"--nom", "DUPONT JEAN"})));

    const auto r = recepteur::recevoir_memoire(*fichier);
    ASSERT_EQ(r.salves.size(), 1u);
    EXPECT_TRUE(r.salves[0].controle_ok);
    const auto m = recepteur::interpreter(r.salves[0]);
    std::vector<std::string> valeurs;
    for (const auto& c : m.champs) valeurs.push_back(c.valeur);
    EXPECT_NE(std::find(valeurs.begin(), valeurs.end(), "DUPONT JEAN"), valeurs.end());
    EXPECT_NE(std::find(valeurs.begin(), valeurs.end(), "0123456789"), valeurs.end());
    const QString lus = controle<QPlainTextEdit>("champs_lus")->toPlainText();
    EXPECT_TRUE(lus.contains("DUPONT JEAN")) << lus.toStdString();

    const auto son = essais_normes::lire_image(*fichier);
    const auto messages = essais_normes::recevoir_spandsp(normes::NormeEmission::etsi, essais_normes::vers_8000(son));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(essais_normes::champs_spandsp(normes::NormeEmission::etsi, messages[0]),
              (std::vector<essais_normes::Champ>{
                  {0x80, ""}, {0x01, "12251830"}, {0x02, "0123456789"}, {0x07, "DUPONT JEAN"}}));

    // The command line shown, run by a shell where tavolin-cli is on the PATH.
    const QString commande = controle<QPlainTextEdit>("commande")->toPlainText();
    EXPECT_TRUE(commande.startsWith("tavolin-cli --norme etsi ")) << commande.toStdString();
    QApplication::clipboard()->clear();
    QTest::mouseClick(controle<QPushButton>("copier"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), commande);
    const std::string dossier_cli = cli.substr(0, cli.rfind('/'));
    QFile::remove(chemin);
    const auto relance =
        essais::lancer({"/bin/sh", "-c", "PATH='" + dossier_cli + "':$PATH " + commande.toStdString()});
    ASSERT_EQ(relance.statut, 0) << relance.erreurs;
    EXPECT_EQ(essais::lire_fichier(QFile::encodeName(chemin).toStdString()), fichier);

    QTest::qWait(50);
    const QString png = QStringLiteral(DOSSIER_CAPTURE "/fenetre_normes.png");
    EXPECT_TRUE(f_->grab().save(png));
    if (const char* copie = std::getenv("CLIP_CAPTURE_NORMES")) f_->grab().save(copie);
}

// The settings come back at the next start, and through a settings file.
TEST_F(Normes, ReglagesGardes) {
    f_->appliquer(base);
    regler("--norme", "bellcore");
    regler("--nom", "SMITH JOHN");
    regler("--freq", "22050");
    f_->actualiser();
    const QStringList avant = f_->arguments();
    ouvrir();
    QStringList apres = f_->arguments();
    // The date is now at each start.
    const auto i = apres.indexOf("--date");
    ASSERT_GE(i, 0);
    apres[i + 1] = "12251830";
    EXPECT_EQ(apres, avant);

    const QStringList gardes = f_->arguments();
    const QString reglage = dossier_.filePath("banc.tavolin");
    tests_qt::repondre_fichier(reglage);
    QTest::mouseClick(controle<QPushButton>("enregistrer_reglage"), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(reglage));
    f_->appliquer({"--norme", "dtmf", "--numero", "1", "--param", "0D0131", "--silence-apres=15"});
    EXPECT_EQ(controle<QLineEdit>("autres_options")->text(), "");
    f_->appliquer({"--norme", "etsi", "--avenir", "--option-future", "x y"});
    EXPECT_EQ(controle<QLineEdit>("autres_options")->text(), "--avenir --option-future 'x y'");
    tests_qt::repondre_fichier(reglage);
    QTest::mouseClick(controle<QPushButton>("charger_reglage"), Qt::LeftButton);
    EXPECT_EQ(f_->arguments(), gardes);
}

// What the receiver reads follows the signal: the standard it found, the
// check's verdict (false on purpose), the number.
TEST_F(Normes, LuParLeRecepteur) {
    struct Cas {
        QStringList arguments;
        recepteur::Modulation norme;
        const char* verdict;
    };
    const Cas cas[] = {
        {base, recepteur::Modulation::v23, "contrôle : correct"},
        {base + QStringList{"--somme-fausse"}, recepteur::Modulation::v23, "contrôle : ÉCHEC"},
        {{"--norme", "bellcore", "--trame", "sdmf", "--date", "12251830", "--numero", "0123456789"},
         recepteur::Modulation::bell202,
         "contrôle : correct"},
        {{"--norme", "dtmf", "--numero", "0123456789"}, recepteur::Modulation::dtmf, "contrôle : correct"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        f_->appliquer(c.arguments);
        const QString lus = controle<QPlainTextEdit>("champs_lus")->toPlainText();
        EXPECT_TRUE(lus.startsWith(QString::fromUtf8(recepteur::nom_norme(c.norme)) + " — " + c.verdict))
            << lus.toStdString();
        EXPECT_TRUE(lus.contains("0123456789")) << lus.toStdString();
    }
}

namespace {

struct CasReglageAbime {
    const char* nom;
    QByteArray contenu;
    int ligne;           // the line named
    const char* raison;  // how the reason begins
};

void PrintTo(const CasReglageAbime& c, std::ostream* os) { *os << c.nom; }

QByteArray au_hasard() {
    QByteArray o;
    std::uint32_t x = 12345;
    for (int i = 0; i < 300; ++i) {
        x = x * 1103515245u + 12345u;
        o += char(x >> 24);
    }
    return o;
}

const CasReglageAbime cas_reglages_abimes[] = {
    {"OctetsAuHasard", au_hasard(), 1, ""},
    {"NormeInconnue", "--norme\nfoo\n--numero\n0123456789\n", 2, "Norme : norme inconnue (etsi"},
    {"OptionInconnue", "--norme\netsi\n--vitesse\n2\n", 3, "une option --NOM était attendue : --vitesse"},
    {"PasUneOption", "--norme\netsi\nDUPONT\n", 3, "une option --NOM était attendue : DUPONT"},
    {"ValeurManquante", "--norme\netsi\n--nom\n", 3, "Nom : valeur manquante"},
    {"PasDeL_UTF8",
     "--norme\netsi\n--nom\nH\xe9"
     "l\xe8"
     "ne\n",
     4, "pas du texte UTF-8"},
    {"CaractereDeControle",
     "--norme\netsi\n--nom\nA\x01"
     "B\n",
     4, "caractère de contrôle"},
    {"FormatInconnu", "--norme\netsi\n--format\nmp3\n", 4, "Format : format inconnu"},
};

class ReglagesAbimes : public Normes, public testing::WithParamInterface<CasReglageAbime> {};

}  // namespace

// A damaged settings file is refused with its line, and nothing of it is
// taken: neither the controls nor the settings kept for the next start.
TEST_P(ReglagesAbimes, RefuseSansRienChanger) {
    f_->appliquer(base + QStringList{"--nom", "DUPONT JEAN"});
    const QStringList avant = f_->arguments();
    const QString chemin = dossier_.filePath("abime.tavolin");
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(GetParam().contenu);
    fichier.close();

    tests_qt::BoiteVue boite;
    tests_qt::repondre_fichier(chemin);
    tests_qt::repondre_boite(&boite);
    QTest::mouseClick(controle<QPushButton>("charger_reglage"), Qt::LeftButton);
    ASSERT_TRUE(tests_qt::attendre([&] { return boite.vue; }));
    const QString debut = "réglage illisible : " + chemin + ", ligne " + QString::number(GetParam().ligne) + " : ";
    EXPECT_TRUE(boite.texte.startsWith(debut + QString::fromUtf8(GetParam().raison))) << boite.texte.toStdString();
    EXPECT_EQ(boite.icone, QMessageBox::Critical);
    EXPECT_EQ(f_->arguments(), avant);
    EXPECT_EQ(controle<QLineEdit>("autres_options")->text(), "");
    ouvrir();  // the next start
    QStringList apres = f_->arguments();
    const auto i = apres.indexOf("--date");
    ASSERT_GE(i, 0);
    apres[i + 1] = "12251830";
    EXPECT_EQ(apres, avant);
}

INSTANTIATE_TEST_SUITE_P(Cas, ReglagesAbimes, testing::ValuesIn(cas_reglages_abimes),
                         [](const auto& i) { return std::string(i.param.nom); });

// Kept settings that a file would be refused for are not applied at the next start.
TEST_F(Normes, ReglagesGardesAbimesIgnores) {
    QSettings(tavolin::organisation_reglages, tavolin::application_reglages)
        .setValue("normes/arguments", QStringList{"--norme", "foo", "--nom", "X\x01Y"});
    ouvrir();
    EXPECT_EQ(controle<QComboBox>("--norme")->currentData().toString(), "etsi");
    EXPECT_EQ(controle<QLineEdit>("--nom")->text(), "");
    EXPECT_EQ(controle<QLineEdit>("autres_options")->text(), "");
}

namespace {

struct CasChamps {
    const char* nom;
    QStringList arguments;
    std::vector<const char*> montres;
    std::vector<const char*> caches;
};

void PrintTo(const CasChamps& c, std::ostream* os) { *os << c.nom; }

const CasChamps cas_champs[] = {
    {"Etsi",
     {"--norme", "etsi"},
     {"--numero", "--nom", "--date", "--type-appel", "--param", "--prise"},
     {"--texte", "--debit-tdd", "--trame", "--numero-appele", "--variante", "--debut", "--duree-tonalite",
      "--indicateur", "--nb-messages"}},
    {"EtsiAttente", {"--norme", "etsi", "--message", "attente"}, {"--indicateur", "--nb-messages"}, {"--type-appel"}},
    {"BellcoreSdmf",
     {"--norme", "bellcore", "--trame", "sdmf"},
     {"--trame", "--numero", "--date"},
     {"--nom", "--absence-nom", "--type-appel", "--numero-appele"}},
    {"AclipMdmf", {"--norme", "aclip"}, {"--trame", "--nom", "--numero-appele"}, {"--type-appel"}},
    {"Tdd",
     {"--norme", "tdd"},
     {"--texte", "--debit-tdd"},
     {"--numero", "--absence-numero", "--nom", "--date", "--message", "--param", "--longueur", "--somme-fausse",
      "--prise"}},
    {"Dtmf",
     {"--norme", "dtmf"},
     {"--numero", "--variante", "--debut", "--fin", "--renvoi", "--duree-tonalite", "--duree-pause"},
     {"--nom", "--date", "--message", "--prise", "--marque", "--longueur"}},
    {"DtmfForme", {"--norme", "dtmf", "--variante", "a-c"}, {"--renvoi"}, {"--debut", "--fin"}},
    {"Ntt", {"--norme", "ntt"}, {"--numero", "--numero-appele"}, {"--nom", "--absence-nom", "--date", "--trame"}},
};

class ChampsDeLaNorme : public Normes, public testing::WithParamInterface<CasChamps> {};

// Shown in its page of the window (whichever page is in front).
bool montre(const QWidget* w) {
    for (; w && !qobject_cast<const QStackedWidget*>(w->parentWidget()); w = w->parentWidget())
        if (w->isHidden()) return false;
    return true;
}

}  // namespace

// Only the fields of the chosen standard are shown, with their labels; the
// others are neither shown nor given to the command.
TEST_P(ChampsDeLaNorme, SeulementLesSiens) {
    f_->appliquer(GetParam().arguments);
    for (const char* o : GetParam().montres) {
        auto* w = controle<QWidget>(o);
        EXPECT_TRUE(montre(w) && w->isEnabled()) << o;
    }
    for (const char* o : GetParam().caches) {
        auto* w = controle<QWidget>(o);
        EXPECT_FALSE(montre(w)) << o;
        EXPECT_FALSE(f_->arguments().contains(o)) << o;
    }
    f_->actualiser();
    EXPECT_TRUE(f_->grab().save(QStringLiteral(DOSSIER_CAPTURE "/normes_") + GetParam().nom + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Cas, ChampsDeLaNorme, testing::ValuesIn(cas_champs),
                         [](const auto& i) { return std::string(i.param.nom); });

// Fields typed for one standard do not block the next: a number and a name
// left from ETSI, then TDD chosen in the list and its text typed.
TEST_F(Normes, ChampsDeLaNormePrecedenteSansEffet) {
    f_->appliquer(base);
    regler("--nom", "DUPONT JEAN");
    regler("--norme", "tdd");
    regler("--texte", "HELLO GA");
    f_->actualiser();
    EXPECT_TRUE(f_->image()) << etat().toStdString();
    EXPECT_EQ(etat(), "prêt");
    regler("--norme", "bellcore");
    regler("--trame", "sdmf");
    f_->actualiser();
    EXPECT_TRUE(f_->image()) << etat().toStdString();  // the name is not sent in SDMF
    EXPECT_FALSE(f_->arguments().contains("--nom"));
}

// A line sequence's alert is read too, and said before the burst it announces; its controls show only
// where a sequence is chosen.
TEST_F(Normes, SequenceEtAlerteLue) {
    f_->appliquer({"--norme", "bellcore", "--numero", "5551234567"});
    EXPECT_FALSE(montre(controle<QWidget>("--acquittement")));
    EXPECT_FALSE(montre(controle<QWidget>("--duree-alerte")));
    regler("--sequence", "type2");
    f_->actualiser();
    ASSERT_TRUE(f_->image()) << etat().toStdString();
    EXPECT_TRUE(montre(controle<QWidget>("--acquittement")));
    EXPECT_TRUE(montre(controle<QWidget>("--duree-alerte")));
    const QString lus = controle<QPlainTextEdit>("champs_lus")->toPlainText();
    EXPECT_TRUE(lus.startsWith("signal d'alerte à 0,")) << lus.toStdString();
    EXPECT_TRUE(lus.contains("Bell 202")) << lus.toStdString();
    // The signal drawn on a time axis with the sequence's parts named, in their order.
    auto* onde = f_->findChild<tavolin::FormeOnde*>("onde");
    ASSERT_NE(onde, nullptr);
    auto noms = [&] {
        QStringList n;
        for (const auto& p : onde->parties()) n << p.nom;
        return n;
    };
    EXPECT_EQ(noms(), (QStringList{"alerte", "attente de l'acquittement", "données"}));
    EXPECT_NEAR(onde->parties().at(0).fin_s - onde->parties().at(0).debut_s, 0.08, 0.001);
    regler("--sonneries-apres", "1");
    f_->actualiser();
    EXPECT_EQ(noms(), (QStringList{"alerte", "attente de l'acquittement", "données", "sonnerie"}));
    regler("--sequence", "");
    f_->actualiser();
    EXPECT_EQ(noms(), (QStringList{"données", "sonnerie"}));
    regler("--sonneries-apres", "0");
    regler("--sequence", "type2");
    f_->actualiser();
    auto* pages = f_->findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(2).center());
    EXPECT_TRUE(controle<QWidget>("--sequence")->isVisible());
    EXPECT_TRUE(f_->grab().save(QStringLiteral(DOSSIER_CAPTURE "/normes_sequence.png")));
    regler("--norme", "dtmf");
    EXPECT_FALSE(montre(controle<QWidget>("--sequence")));
    EXPECT_FALSE(f_->arguments().contains("--sequence"));
}

// NTT's CRC-16 takes two bytes: both are labelled, low then high.
TEST_F(Normes, OctetsNttEtiquetes) {
    f_->appliquer({"--norme", "ntt", "--numero", "0312345678"});
    ASSERT_TRUE(f_->image()) << etat().toStdString();
    const auto contenu = normes::construire_contenu(
        normes::lire_options_normes(std::vector<std::string>{"--norme", "ntt", "--numero", "0312345678", "--jouer"})
            .champs);
    const QString octets = controle<QPlainTextEdit>("octets")->toPlainText();
    const std::vector<std::uint8_t> crc(contenu.trame.end() - 2, contenu.trame.end());
    EXPECT_TRUE(
        octets.endsWith("\ncontrôle CRC-16, octet bas puis haut : " + QString::fromStdString(recepteur::en_hex(crc))))
        << octets.toStdString();
    // The bytes before it end with DLE ETX (DLE with its parity bit).
    EXPECT_TRUE(octets.section('\n', -2, -2).endsWith("90 03")) << octets.toStdString();
}

// Every field of the signal's pages says what it does and which option of tavolin-cli it is (the test-plan
// tab's fields are a plan's, not options).
TEST_F(Normes, AideSurChaqueChamp) {
    const auto* plan = f_->findChild<QWidget*>("onglet_plan");
    ASSERT_TRUE(plan);
    for (const char* norme : {"etsi", "dtmf", "tdd", "ntt"}) {
        f_->appliquer({"--norme", norme});
        for (auto* w : f_->findChildren<QWidget*>()) {
            if (plan->isAncestorOf(w)) continue;
            const bool champ = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                               qobject_cast<QCheckBox*>(w) || qobject_cast<QDateTimeEdit*>(w);
            if (!champ || !montre(w) || !w->isEnabled() || qobject_cast<QLineEdit*>(w->parentWidget()) ||
                qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            if (w->objectName() == "sortie_son") continue;
            EXPECT_TRUE(w->toolTip().contains("tavolin-cli -")) << norme << " " << w->objectName().toStdString();
        }
    }
}

// A digit typed into a part of Date-heure replaces it, as a person expects;
// the next one completes it.
TEST_F(Normes, DateHeureTapeeParDessus) {
    f_->appliquer(base);
    auto* date = controle<QDateTimeEdit>("--date");
    ASSERT_EQ(date->dateTime().toString("ddMMHHmm"), "25121830");
    struct Cas {
        QDateTimeEdit::Section partie;
        const char* chiffres;
        const char* attendu;  // ddMMHHmm
    };
    const Cas cas[] = {
        {QDateTimeEdit::DaySection, "14", "14121830"},
        {QDateTimeEdit::MonthSection, "03", "25031830"},
        {QDateTimeEdit::HourSection, "09", "25120930"},
        {QDateTimeEdit::MinuteSection, "5", "25121805"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.chiffres);
        f_->appliquer(base);
        // A click on the part, then the digits.
        const QString texte = date->text();
        const int position =
            date->sectionText(c.partie).isEmpty()
                ? 0
                : int(texte.indexOf(date->sectionText(c.partie), c.partie == QDateTimeEdit::DaySection ? 0 : 3));
        const QFontMetrics m(date->font());
        QTest::mouseClick(date, Qt::LeftButton, {},
                          QPoint(4 + m.horizontalAdvance(texte.left(position)) + 2, date->height() / 2));
        ASSERT_EQ(date->currentSection(), c.partie);
        QTest::keyClicks(date, c.chiffres);
        if (std::string(c.chiffres).size() < 2) QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(date->dateTime().toString("ddMMHHmm"), c.attendu);
    }
}

// One decimal convention in the window: the French comma, everywhere but in
// the command line (tavolin-cli's).
TEST_F(Normes, UneSeuleVirgule) {
    for (const QStringList& a : {QStringList{"--norme", "tdd", "--texte", "HELLO"},
                                 base + QStringList{"--niveau-dbm0", "-13.5", "--silence-avant", "12.5"}}) {
        f_->appliquer(a);
        ASSERT_TRUE(f_->image()) << etat().toStdString();
        const QRegularExpression point("\\d\\.\\d");
        for (auto* l : f_->findChildren<QLabel*>())
            if (l->isVisible()) {
                EXPECT_FALSE(l->text().contains(point)) << l->text().toStdString();
            }
        for (auto* c : f_->findChildren<QComboBox*>())
            for (int i = 0; i < c->count(); ++i)
                EXPECT_FALSE(c->itemText(i).contains(point)) << c->itemText(i).toStdString();
        for (auto* t : f_->findChildren<QPlainTextEdit*>())
            if (t->objectName() != "commande") {
                EXPECT_FALSE(t->toPlainText().contains(point)) << t->toPlainText().toStdString();
            }
        EXPECT_TRUE(controle<QLabel>("duree")->text().contains(QRegularExpression("\\d,\\d{3} s")));
    }
}

// Saving says so; the command line names the saved file only while the
// settings are those it was saved with, and the dialog offers a name of the
// standard's in the folder last used, its list in French.
TEST_F(Normes, CommandeEtNomSuiventLeReglage) {
    QDir(dossier_.path()).mkdir("sous");
    f_->appliquer(base);
    const QString chemin = dossier_.filePath("etsi_gui.wav");
    tests_qt::repondre_fichier(chemin);
    QTest::mouseClick(controle<QPushButton>("enregistrer"), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(chemin));
    EXPECT_TRUE(etat().startsWith("enregistré : " + chemin + " (")) << etat().toStdString();
    auto commande = [&] { return controle<QPlainTextEdit>("commande")->toPlainText(); };
    EXPECT_TRUE(commande().endsWith("-o " + chemin)) << commande().toStdString();

    regler("--norme", "bellcore");
    f_->actualiser();
    EXPECT_FALSE(commande().contains("etsi_gui.wav")) << commande().toStdString();
    EXPECT_TRUE(commande().endsWith("-o " + dossier_.filePath("bellcore.wav"))) << commande().toStdString();
    regler("--numero", "5551234567");
    regler("--norme", "etsi");
    f_->actualiser();
    EXPECT_TRUE(commande().endsWith("-o " + dossier_.filePath("etsi.wav"))) << commande().toStdString();
    regler("--numero", "0123456789");
    f_->actualiser();
    EXPECT_TRUE(commande().endsWith("-o " + chemin)) << commande().toStdString();

    regler("--norme", "bellcore");
    f_->actualiser();
    QString propose, dossier, type_dossier, date;
    tests_qt::quand_modal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                          [&](QWidget* w) {
                              auto* d = qobject_cast<QFileDialog*>(w);
                              propose = d->findChild<QLineEdit*>("fileNameEdit")->text();
                              dossier = d->directory().absolutePath();
                              auto* arbre = d->findChild<QTreeView*>();
                              tests_qt::attendre([&] { return arbre->model()->rowCount(arbre->rootIndex()) >= 2; });
                              for (int r = 0; r < arbre->model()->rowCount(arbre->rootIndex()); ++r)
                                  if (arbre->model()->index(r, 0, arbre->rootIndex()).data().toString() == "sous") {
                                      type_dossier = arbre->model()->index(r, 2, arbre->rootIndex()).data().toString();
                                      date = arbre->model()->index(r, 3, arbre->rootIndex()).data().toString();
                                  }
                              const QString png = QStringLiteral(DOSSIER_CAPTURE "/dialogue_normes.png");
                              d->grab().save(png);
                              d->reject();
                          });
    QTest::mouseClick(controle<QPushButton>("enregistrer"), Qt::LeftButton);
    EXPECT_EQ(propose, "bellcore.wav");
    EXPECT_EQ(dossier, QDir(dossier_.path()).absolutePath());
    EXPECT_EQ(type_dossier, "Dossier");
    EXPECT_EQ(date, QLocale(QLocale::French, QLocale::France)
                        .toString(QFileInfo(dossier_.filePath("sous")).lastModified(), QLocale::ShortFormat));

    const QString reglage = dossier_.filePath("banc.tavolin");
    tests_qt::repondre_fichier(reglage);
    QTest::mouseClick(controle<QPushButton>("enregistrer_reglage"), Qt::LeftButton);
    EXPECT_EQ(etat(), "réglage enregistré : " + reglage);
}
