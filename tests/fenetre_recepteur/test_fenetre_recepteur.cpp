// The receiver window driven offscreen with real clicks, keys, dialogs and message boxes: a recording with three
// known bursts on two channels gives three rows with their fields, choosing one (in the table or on the
// overview) shows its detail and brings the view onto it, damaged or cut files give their message box and keep
// what was decoded, a new file leaves nothing of the last one, a long file can be cancelled, rows are copied
// and exported. Screenshots of the window go to DOSSIER_CAPTURES.
#include "analyser/recepteur_fenetre/axe_temps.h"
#include "analyser/recepteur_fenetre/fenetre_recepteur.h"
#include "analyser/recepteur_fenetre/modele_salves.h"
#include "analyser/recepteur_fenetre/onglets_recepteur.h"
#include "analyser/recepteur_fenetre/tableau_salves.h"
#include "analyser/recepteur_fenetre/vue_ensemble.h"
#include "analyser/recepteur_fenetre/vue_signal.h"

#include "capture_son.h"
#include "enregistrements.h"
#include "fichiers_essai.h"
#include "qt_commun.h"

#include "platform/application.h"
#include "recepteur/message/message_recu.h"
#include "recepteur/sorties/sortie_recepteur.h"
#include "recepteur/textes/textes_recepteur.h"
#include "standards/alerte.h"
#include "standards/signal_normes.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using fenetre_recepteur::FenetreRecepteur;
using tests_qt::attendre;

fs::path dossier() { return fs::path(tests_qt::dossier_temporaire().toStdString()); }

QString cellule(FenetreRecepteur& f, int ligne, int colonne) {
    return f.tableau()->model()->index(ligne, colonne).data().toString();
}

void capturer(QWidget& w, const std::string& nom) {
    fs::create_directories(DOSSIER_CAPTURES);
    w.grab().save(QString::fromStdString((fs::path(DOSSIER_CAPTURES) / nom).string()));
}

class FenetreRecepteurTest : public testing::Test {
protected:
    void SetUp() override {
        static bool prete = false;
        if (!prete) plateforme::preparer_application(*qApp, "Ostrevy");
        prete = true;
        fenetre_.resize(1100, 760);
        fenetre_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre_));
    }
    // Opens and waits for the end of the reading.
    void lire(const fs::path& chemin) {
        fenetre_.ouvrir(QString::fromStdString(chemin.string()));
        ASSERT_TRUE(attendre([&] { return !fenetre_.lecture_en_cours(); }, 30000));
        QTest::qWait(50);
    }
    // Listens to `x` (8000 Hz, mono, then 20 s of silence) through SDL's disk capture driver.
    void ecouter_en_direct(std::vector<float> x, const char* nom,
                           double recentes_s = fenetre_recepteur::secondes_recentes) {
        x.resize(x.size() + 8000 * 20, 0.0f);
        const auto entree = dossier() / nom;
        {
            std::ofstream f(entree, std::ios::binary);
            f.write(reinterpret_cast<const char*>(x.data()), static_cast<std::streamsize>(x.size() * sizeof(float)));
        }
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", entree.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_AUDIO_CHANNELS", "1", 1);
        fenetre_.ecouter_en_direct(QString(), 8000, recentes_s);
    }
    static void fin_capture() {
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_AUDIO_CHANNELS");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void cliquer_ligne(int ligne) {
        QTableView* t = fenetre_.tableau();
        const QRect r = t->visualRect(t->model()->index(ligne, 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    }
    FenetreRecepteur fenetre_;
};

fs::path trois_salves_wav() {
    const auto chemin = dossier() / "trois.wav";
    if (!fs::exists(chemin))
        essais::ecrire_enregistrement(chemin, essais::trois_salves(), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    return chemin;
}

struct LigneAttendue {
    double temps;
    const char *canal, *norme, *numero, *nom, *date, *controle;
};

TEST_F(FenetreRecepteurTest, TroisSalvesSurDeuxCanaux) {
    lire(trois_salves_wav());
    ASSERT_EQ(fenetre_.tableau()->model()->rowCount(), 3);
    const LigneAttendue attendues[] = {
        {0.5, "1", "V.23 (ETSI)", "0123456789", "DUPONT", "25/12 18:30", "correct"},
        {2.0, "2", "Bell 202 (Telcordia)", "5551234567", "SMITH", "02/01 15:45", "correct"},
        {4.5, "2", "DTMF", "0612345678", "", "", "correct"},
    };
    for (int l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        const auto& a = attendues[l];
        // Where the burst was placed, to within a few milliseconds of where each detector dates it.
        const QModelIndex temps = fenetre_.tableau()->model()->index(l, fenetre_recepteur::c_temps);
        EXPECT_NEAR(temps.data(Qt::UserRole).toDouble(), a.temps, 0.01);
        // Read as a clock, m:ss.mmm.
        EXPECT_TRUE(temps.data().toString().contains(QRegularExpression(QStringLiteral("^0:0\\d\\.\\d{3}$"))))
            << temps.data().toString().toStdString();
        EXPECT_EQ(cellule(fenetre_, l, fenetre_recepteur::c_canal), QString::fromUtf8(a.canal));
        EXPECT_EQ(cellule(fenetre_, l, fenetre_recepteur::c_norme), QString::fromUtf8(a.norme));
        EXPECT_EQ(cellule(fenetre_, l, fenetre_recepteur::c_numero), QString::fromUtf8(a.numero));
        EXPECT_EQ(cellule(fenetre_, l, fenetre_recepteur::c_nom), QString::fromUtf8(a.nom));
        EXPECT_EQ(cellule(fenetre_, l, fenetre_recepteur::c_date), QString::fromUtf8(a.date));
        EXPECT_EQ(cellule(fenetre_, l, fenetre_recepteur::c_controle), QString::fromUtf8(a.controle));
    }
    EXPECT_TRUE(fenetre_.etat()->text().contains(QStringLiteral("3 salve(s)")))
        << fenetre_.etat()->text().toStdString();
    EXPECT_FALSE(fenetre_.barre()->isVisible());
    EXPECT_FALSE(fenetre_.bouton_annuler()->isVisible());

    // A click on the second row: its detail, the view on its channel, around it, with Bell 202's tones.
    cliquer_ligne(1);
    ASSERT_EQ(fenetre_.salve_choisie(), 1);
    const QString detail = fenetre_.detail()->toPlainText();
    EXPECT_TRUE(detail.contains(QStringLiteral("02 numéro de l'appelant : 5551234567"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("07 nom de l'appelant : SMITH")));
    EXPECT_TRUE(detail.contains(QStringLiteral("Octets : 80 ")));
    EXPECT_TRUE(detail.contains(QStringLiteral("Longueur : ") + QString::fromUtf8(recepteur::textes::longueur_etsi)));
    EXPECT_TRUE(detail.contains(QStringLiteral("Bits corrigés : 0")));
    const auto& s = fenetre_.modele()->salves()[1];
    EXPECT_LE(fenetre_.signal()->debut_s(), s.debut_s);
    EXPECT_GE(fenetre_.signal()->fin_s(), s.debut_s + s.duree_s);
    EXPECT_LT(fenetre_.signal()->fin_s() - fenetre_.signal()->debut_s(), 2 * s.duree_s + 0.2);
    EXPECT_EQ(fenetre_.signal()->canal(), 1);
    EXPECT_EQ(fenetre_.signal()->tons(), std::make_pair(1200.0, 2200.0));
    ASSERT_TRUE(attendre([&] { return fenetre_.signal()->spectrogramme_montre(); }));
    capturer(fenetre_, "trois_salves.png");

    // The spectrogram is brightest on the burst's tones: the mark tone's row outshines 3000 Hz.
    {
        const QImage image = fenetre_.signal()->grab().toImage();
        const int x = fenetre_.signal()->width() / 2;
        const auto clarte = [&](double hz) { return qGray(image.pixel(x, fenetre_.signal()->y_de_frequence(hz))); };
        EXPECT_GT(clarte(2200) + clarte(1200), 2 * clarte(3200) + 40);
    }

    // A click on the first marker of the overview chooses the first burst.
    auto* vue = fenetre_.ensemble();
    const int x = vue->x_de(fenetre_.modele()->salves()[0].debut_s);
    QTest::mouseClick(vue, Qt::LeftButton, {}, QPoint(x, vue->height() / 2));
    EXPECT_EQ(fenetre_.salve_choisie(), 0);
    EXPECT_EQ(fenetre_.tableau()->selectionModel()->selectedRows().value(0).row(), 0);
    EXPECT_TRUE(fenetre_.detail()->toPlainText().contains(QStringLiteral("DUPONT")));
    EXPECT_EQ(fenetre_.signal()->tons(), std::make_pair(1300.0, 2100.0));

    // The channel chooser follows the chosen burst, and the Down key shows the other channel.
    auto* canal = fenetre_.choix_canal();
    ASSERT_EQ(canal->count(), 2);
    EXPECT_EQ(canal->currentIndex(), 0);
    EXPECT_EQ(canal->itemText(1), QStringLiteral("Canal 2"));
    QTest::keyClick(canal, Qt::Key_Down);
    EXPECT_EQ(fenetre_.signal()->canal(), 1);
}

TEST_F(FenetreRecepteurTest, TriCopieEtExports) {
    lire(trois_salves_wav());
    ASSERT_EQ(fenetre_.tableau()->model()->rowCount(), 3);
    // Sorting by channel, descending, with two clicks on its header.
    auto* entete = fenetre_.tableau()->horizontalHeader();
    const QPoint centre(entete->sectionViewportPosition(fenetre_recepteur::c_canal) +
                            entete->sectionSize(fenetre_recepteur::c_canal) / 2,
                        entete->height() / 2);
    QTest::mouseClick(entete->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseClick(entete->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(cellule(fenetre_, 2, fenetre_recepteur::c_canal), QStringLiteral("1"));
    EXPECT_EQ(cellule(fenetre_, 2, fenetre_recepteur::c_nom), QStringLiteral("DUPONT"));

    // The row clicked after sorting is still the burst it shows; Ctrl+C copies it.
    cliquer_ligne(2);
    EXPECT_EQ(fenetre_.salve_choisie(), 0);
    QTest::keyClick(fenetre_.tableau(), Qt::Key_C, Qt::ControlModifier);
    const QString copie = QApplication::clipboard()->text();
    EXPECT_TRUE(copie.startsWith(QStringLiteral("1\t0:00.5"))) << copie.toStdString();
    EXPECT_TRUE(copie.contains(QStringLiteral("\tDUPONT\t25/12 18:30\t")));

    // Export through the real dialog, a name typed.
    const auto jsonl = dossier() / "salves.jsonl";
    tests_qt::repondre_fichier(QString::fromStdString(jsonl.string()));
    fenetre_.exporter_dialogue(false);
    std::ifstream in(jsonl);
    std::vector<nlohmann::json> lignes;
    for (std::string l; std::getline(in, l);) lignes.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[0]["norme"], "v23");
    EXPECT_EQ(lignes[1]["norme"], "bell202");
    EXPECT_EQ(lignes[2]["chiffres"], "0612345678");
    EXPECT_EQ(lignes[1]["canal"], 2);
    EXPECT_EQ(lignes[0]["fichier"], trois_salves_wav().string());

    const auto csv = dossier() / "salves.csv";
    tests_qt::repondre_fichier(QString::fromStdString(csv.string()));
    fenetre_.exporter_dialogue(true);
    const auto octets = essais::lire_fichier(csv);
    ASSERT_TRUE(octets);
    const std::string texte(octets->begin(), octets->end());
    std::istringstream flux(texte);
    std::vector<std::string> l;
    for (std::string x; std::getline(flux, x);) l.push_back(x);
    ASSERT_EQ(l.size(), 4u) << texte;
    EXPECT_EQ(l[0].rfind("N°,Temps (s),Canal,Norme,", 0), 0u) << l[0];
    EXPECT_NE(l[2].find(",2,Bell 202 (Telcordia),5551234567,SMITH,02/01 15:45,"), std::string::npos) << l[2];
}

// Files that fail, each with its message box and status; a good file read before leaves nothing behind.
struct CasErreur {
    const char* nom;
    std::function<void(const fs::path&)> ecrire;
    const char* texte;  // in the box
    int lignes;         // bursts kept
};

void PrintTo(const CasErreur& c, std::ostream* os) { *os << c.nom; }

class ErreursFenetre : public FenetreRecepteurTest, public testing::WithParamInterface<CasErreur> {};

const CasErreur cas_erreurs[] = {
    {"PasAudio", [](const fs::path& p) { essais::ecrire_fichier(p, essais::Octets(4000, 'x')); },
     "ce n'est pas un fichier audio d'un format connu", 0},
    {"Introuvable", [](const fs::path&) {}, "fichier introuvable", 0},
    // The data chunk declares twice what the file holds: the burst before the cut is kept.
    {"TronqueEnCours",
     [](const fs::path& p) {
         essais::ecrire_enregistrement(p, essais::trois_salves(), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
         auto o = *essais::lire_fichier(p);
         o.resize(44 + 3 * 8000 * 2 * 2);  // the first three seconds: two bursts
         essais::ecrire_fichier(p, o);
     },
     "fichier tronqué", 2},
};

TEST_P(ErreursFenetre, BoiteEtEtat) {
    const auto& c = GetParam();
    lire(trois_salves_wav());
    ASSERT_EQ(fenetre_.tableau()->model()->rowCount(), 3);
    cliquer_ligne(0);
    const auto chemin = dossier() / (std::string(c.nom) + ".wav");
    c.ecrire(chemin);
    tests_qt::BoiteVue boite;
    tests_qt::repondre_boite(&boite);
    lire(chemin);
    ASSERT_TRUE(attendre([&] { return boite.vue; }));
    EXPECT_EQ(boite.titre, QStringLiteral("Ostrevy"));
    EXPECT_EQ(boite.icone, QMessageBox::Critical);
    EXPECT_TRUE(boite.texte.startsWith(QStringLiteral("Impossible de lire « ") +
                                       QString::fromStdString(chemin.filename().string())))
        << boite.texte.toStdString();
    EXPECT_TRUE(boite.texte.contains(QString::fromUtf8(c.texte))) << boite.texte.toStdString();
    EXPECT_TRUE(fenetre_.etat()->text().startsWith(QStringLiteral("Erreur : ")))
        << fenetre_.etat()->text().toStdString();
    EXPECT_EQ(fenetre_.tableau()->model()->rowCount(), c.lignes);
    if (c.lignes == 0) {
        EXPECT_EQ(fenetre_.salve_choisie(), -1);
        EXPECT_EQ(fenetre_.detail()->toPlainText(), QStringLiteral("Aucune salve choisie."));
    }
    EXPECT_TRUE(fenetre_.windowTitle().endsWith(QString::fromStdString(chemin.filename().string())));
}

INSTANTIATE_TEST_SUITE_P(Cas, ErreursFenetre, testing::ValuesIn(cas_erreurs),
                         [](const auto& info) { return std::string(info.param.nom); });

// A long recording: the bar moves, the window answers, Annuler stops it, what was read stays.
TEST_F(FenetreRecepteurTest, LongFichierAnnule) {
    const auto chemin = dossier() / "long.wav";
    essais::Enregistrement e = essais::trois_salves();
    e.duree_s = 1800;
    e.canaux = 2;
    for (int k = 1; k < 40; ++k) e.salves.push_back({0, 40.0 * k, e.salves[0].champs});
    essais::ecrire_enregistrement(chemin, e, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    fenetre_.ouvrir(QString::fromStdString(chemin.string()));
    EXPECT_TRUE(fenetre_.bouton_annuler()->isVisible());
    ASSERT_TRUE(attendre([&] { return fenetre_.barre()->value() > 0; }, 20000));
    EXPECT_TRUE(fenetre_.lecture_en_cours());
    capturer(fenetre_, "lecture_en_cours.png");
    // A cancel is no error: no box.
    tests_qt::BoiteVue boite;
    tests_qt::repondre_boite(&boite);
    QTest::mouseClick(fenetre_.bouton_annuler(), Qt::LeftButton);
    ASSERT_TRUE(attendre([&] { return !fenetre_.lecture_en_cours(); }, 5000)) << "the reading goes on";
    QTest::qWait(50);
    EXPECT_TRUE(fenetre_.etat()->text().startsWith(QStringLiteral("Lecture annulée : ")))
        << fenetre_.etat()->text().toStdString();
    EXPECT_LT(fenetre_.resultat().trames, std::int64_t(1800) * 8000);
    QTest::qWait(200);
    EXPECT_FALSE(boite.vue) << boite.texte.toStdString();
    EXPECT_FALSE(fenetre_.bouton_annuler()->isVisible());
}

}  // namespace

namespace {

// A line recording (48 kHz stereo FLAC, noise, speech, four bursts): four rows, four markers, each row's fields.
TEST_F(FenetreRecepteurTest, LigneQuatreSalvesFlac) {
    const auto chemin = dossier() / "ligne.flac";
    essais::ecrire_enregistrement(chemin, essais::quatre_salves_parole(), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    lire(chemin);
    ASSERT_EQ(fenetre_.tableau()->model()->rowCount(), 4);
    const char* noms[] = {"DUPONT", "SMITH", "", "MARTIN"};
    const char* canaux[] = {"1", "2", "1", "2"};
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(cellule(fenetre_, l, fenetre_recepteur::c_nom), QString::fromUtf8(noms[l])) << l;
        EXPECT_EQ(cellule(fenetre_, l, fenetre_recepteur::c_canal), QString::fromUtf8(canaux[l])) << l;
        EXPECT_EQ(cellule(fenetre_, l, fenetre_recepteur::c_controle), QStringLiteral("correct")) << l;
        // Each burst's marker on the overview leads to it.
        const auto* vue = fenetre_.ensemble();
        EXPECT_EQ(vue->salve_en(vue->x_de(fenetre_.modele()->salves()[static_cast<std::size_t>(l)].debut_s)), l);
    }
    EXPECT_EQ(cellule(fenetre_, 3, fenetre_recepteur::c_numero), QStringLiteral("0298765432"));
    EXPECT_EQ(cellule(fenetre_, 3, fenetre_recepteur::c_date), QStringLiteral("14/03 15:30"));
    EXPECT_TRUE(fenetre_.etat()->text().contains(QStringLiteral("48000 Hz, 2 canaux")));
    cliquer_ligne(3);
    ASSERT_TRUE(attendre([&] { return fenetre_.signal()->spectrogramme_montre(); }));
    capturer(fenetre_, "ligne_quatre_salves.png");
    // The whole recording in the detailed view: the speech and the bursts.
    fenetre_.signal()->montrer_etendue(0, 10);
    fenetre_.signal()->fixer_canal(0);
    ASSERT_TRUE(attendre([&] { return fenetre_.signal()->spectrogramme_montre(); }));
    capturer(fenetre_, "ligne_entiere.png");
}

}  // namespace

namespace {

// A burst whose check byte is wrong: its row says so in red, its marker is red, its detail gives no length
// convention.
TEST_F(FenetreRecepteurTest, SalveEnEchecMontreeCommeTelle) {
    essais::Enregistrement e = essais::trois_salves();
    e.salves.resize(2);
    e.salves[1].champs.somme_fausse = true;
    const auto chemin = dossier() / "echec.wav";
    essais::ecrire_enregistrement(chemin, e, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    lire(chemin);
    ASSERT_EQ(fenetre_.tableau()->model()->rowCount(), 2);
    const auto* modele = fenetre_.tableau()->model();
    EXPECT_EQ(cellule(fenetre_, 0, fenetre_recepteur::c_controle), QStringLiteral("correct"));
    EXPECT_EQ(cellule(fenetre_, 1, fenetre_recepteur::c_controle), QStringLiteral("ÉCHEC"));
    EXPECT_FALSE(modele->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(modele->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(170, 0, 0));
    cliquer_ligne(1);
    EXPECT_TRUE(fenetre_.detail()->toPlainText().contains(QStringLiteral("Contrôle : ÉCHEC")));
    EXPECT_TRUE(fenetre_.detail()->toPlainText().contains(QStringLiteral("Longueur : sans objet")));
    // The markers' heads, just under the top edge of their channel's lane.
    const QImage image = fenetre_.ensemble()->grab().toImage();
    auto tete = [&](int k) {
        const auto& s = fenetre_.modele()->salves()[static_cast<std::size_t>(k)];
        const int haut = s.canal == 0 ? 1 : fenetre_.ensemble()->bas_voie(s.canal - 1) + 2;
        return image.pixelColor(fenetre_.ensemble()->x_de(s.debut_s), haut + 2);
    };
    EXPECT_GT(tete(0).green(), 2 * tete(0).red()) << tete(0).name().toStdString();
    EXPECT_GT(tete(1).red(), 2 * tete(1).green()) << tete(1).name().toStdString();
}

// A call-waiting sequence on channel 2 beside a plain burst on channel 1: the alert signal in the detail of the
// burst it announces only, counted in the status, and its start on that burst's exported line.
TEST_F(FenetreRecepteurTest, SignalDAlerteAvantSaSalve) {
    essais::Enregistrement e = essais::trois_salves();
    e.salves.resize(2);
    e.salves[1].champs.norme = normes::NormeEmission::etsi;
    e.salves[1].sequence.sequence = normes::Sequence::type2;
    const auto chemin = dossier() / "type2.wav";
    essais::ecrire_enregistrement(chemin, e, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    lire(chemin);
    ASSERT_EQ(fenetre_.tableau()->model()->rowCount(), 2);
    EXPECT_TRUE(fenetre_.etat()->text().endsWith(QStringLiteral("2 salve(s), 1 signal(s) d'alerte")))
        << fenetre_.etat()->text().toStdString();
    cliquer_ligne(1);
    const QString detail = fenetre_.detail()->toPlainText();
    const QRegularExpression attendu(
        QStringLiteral("Signal d'alerte avant : 0:02\\.10\\d, durée [78]\\d\\.\\d ms, 213\\d\\.\\d Hz -10\\.\\d dBFS, "
                       "27[45]\\d\\.\\d Hz -10\\.\\d dBFS, torsion 0\\.\\d dB\n"));
    EXPECT_TRUE(detail.contains(attendu)) << detail.toStdString();
    // Its mark at the foot of channel 2's lane in the overview, none at that time in channel 1's.
    {
        const auto& a = fenetre_.resultat().alertes.at(0);
        auto* vue = fenetre_.ensemble();
        const QImage image = vue->grab().toImage();
        const int x = vue->x_de(a.debut_s + a.duree_s / 2);
        const QColor marque = image.pixelColor(x, vue->bas_voie(1) - 2),
                     autre = image.pixelColor(x, vue->bas_voie(0) - 2);
        EXPECT_TRUE(marque.red() > 200 && marque.green() > 90 && marque.green() < 150 && marque.blue() < 40)
            << marque.name().toStdString();
        EXPECT_FALSE(autre.red() > 200 && autre.blue() < 40) << autre.name().toStdString();
    }
    ASSERT_TRUE(attendre([&] { return fenetre_.signal()->spectrogramme_montre(); }));
    capturer(fenetre_, "signal_alerte.png");
    cliquer_ligne(0);
    EXPECT_FALSE(fenetre_.detail()->toPlainText().contains(QStringLiteral("Signal d'alerte"))) << detail.toStdString();

    const auto jsonl = dossier() / "type2.jsonl";
    ASSERT_TRUE(fenetre_.exporter(QString::fromStdString(jsonl.string())));
    std::ifstream in(jsonl);
    std::vector<nlohmann::json> lignes;
    for (std::string l; std::getline(in, l);) lignes.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_FALSE(lignes[0].contains("alerte_debut_s"));
    ASSERT_TRUE(lignes[1].contains("alerte_debut_s"));
    EXPECT_NEAR(lignes[1]["alerte_debut_s"].get<double>(), 2.1, 0.003);
}

}  // namespace

namespace {

// Files dropped on the window open; each file opened goes to the top of Fichier > Fichiers récents, whose
// entries open them again.
TEST_F(FenetreRecepteurTest, GlisserDeposerEtFichiersRecents) {
    const auto trois = trois_salves_wav();
    const auto echec = dossier() / "recent.wav";
    essais::Enregistrement e = essais::trois_salves();
    e.salves.resize(1);
    essais::ecrire_enregistrement(echec, e, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    QMimeData donnees;
    donnees.setUrls({QUrl::fromLocalFile(QString::fromStdString(echec.string()))});
    const QPoint ici = fenetre_.rect().center();
    QDragEnterEvent entree(ici, Qt::CopyAction, &donnees, Qt::LeftButton, {});
    QApplication::sendEvent(&fenetre_, &entree);
    EXPECT_TRUE(entree.isAccepted());
    QDropEvent depot(QPointF(ici), Qt::CopyAction, &donnees, Qt::LeftButton, {});
    QApplication::sendEvent(&fenetre_, &depot);
    ASSERT_TRUE(attendre([&] { return !fenetre_.lecture_en_cours() && fenetre_.tableau()->model()->rowCount() == 1; }));
    lire(trois);

    QMenu* recents = nullptr;
    for (auto* m : fenetre_.findChildren<QMenu*>())
        if (m->title() == QStringLiteral("Fichiers &récents")) recents = m;
    ASSERT_NE(recents, nullptr);
    const auto actions = recents->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QString::fromStdString(trois.string()));
    EXPECT_EQ(actions[1]->text(), QString::fromStdString(echec.string()));
    actions[1]->trigger();  // opens through a queued call: wait for that file's reading to end
    ASSERT_TRUE(attendre([&] {
        return fenetre_.chemin() == QString::fromStdString(echec.string()) && !fenetre_.lecture_en_cours() &&
               fenetre_.tableau()->model()->rowCount() > 0;
    }));
    EXPECT_EQ(fenetre_.chemin(), QString::fromStdString(echec.string()));
    EXPECT_EQ(fenetre_.tableau()->model()->rowCount(), 1);
    EXPECT_EQ(recents->actions().value(0)->text(), QString::fromStdString(echec.string()));
}

}  // namespace

namespace {

// Écouter la partie visible: SDL's disk driver receives exactly the visible span of the shown channel.
TEST_F(FenetreRecepteurTest, EcouteDeLaPartieVisible) {
    const auto chemin = trois_salves_wav();
    lire(chemin);
    cliquer_ligne(1);  // channel 2
    fenetre_.signal()->montrer_etendue(2.0, 2.5);
    const auto joue = dossier() / "visible.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", joue.c_str(), 1);
    const bool lance = fenetre_.ecouter_visible();
    fenetre_.attendre_ecoute();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(lance);
    const auto lu = essais::lire_fichier(joue);
    ASSERT_TRUE(lu);
    const auto brut = tests_son::sans_silence_initiale(*lu, 2, 0);
    ASSERT_GE(brut.size(), 2u * 4000);
    SF_INFO info{};
    SNDFILE* f = sf_open(chemin.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> x(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(f, x.data(), info.frames);
    sf_close(f);
    int pire = 0;
    for (std::size_t k = 0; k < 4000; ++k) {
        const int v = static_cast<std::int16_t>(brut[2 * k] | brut[2 * k + 1] << 8);
        pire = std::max(pire, std::abs(v - x[(16000 + k) * 2 + 1]));
    }
    EXPECT_LE(pire, 1);
    // Nothing else was played after the span but the driver's silence.
    for (std::size_t k = 4001; 2 * k + 1 < brut.size(); ++k)
        ASSERT_EQ(static_cast<std::int16_t>(brut[2 * k] | brut[2 * k + 1] << 8), 0) << k;
}

}  // namespace

namespace {

// Écoute en direct from SDL's disk capture driver: the burst heard joins the table, the meter shows the level,
// Arrêter keeps what was heard.
TEST_F(FenetreRecepteurTest, EcouteEnDirect) {
    normes::ChampsMessage c;
    c.date = "12251830";
    c.numero = "0612345678";
    c.nom = "LIGNE";
    normes::ParametresSignal p;
    p.frequence_ech = 8000;
    p.silence_avant_ms = 300;
    const std::string avant = recepteur::heure_iso(std::chrono::system_clock::now());
    ecouter_en_direct(normes::synthetiser(c, p), "entree.raw");
    const bool entendue = attendre([&] { return fenetre_.tableau()->model()->rowCount() == 1; }, 15000);
    EXPECT_TRUE(entendue);
    EXPECT_TRUE(fenetre_.ecoute_directe_en_cours());
    EXPECT_TRUE(fenetre_.niveau()->isVisible());
    EXPECT_TRUE(fenetre_.niveau()->text().startsWith(QStringLiteral("crête ")))
        << fenetre_.niveau()->text().toStdString();
    EXPECT_EQ(fenetre_.bouton_annuler()->text(), QStringLiteral("Arrêter"));
    EXPECT_TRUE(fenetre_.windowTitle().endsWith(QStringLiteral("Écoute en direct")));
    // The detailed view follows the last seconds heard.
    EXPECT_NEAR(fenetre_.signal()->fin_s(), fenetre_.signal()->duree_totale_s(), 0.5);
    capturer(fenetre_, "ecoute_en_direct.png");
    QTest::mouseClick(fenetre_.bouton_annuler(), Qt::LeftButton);
    EXPECT_TRUE(attendre([&] { return !fenetre_.ecoute_directe_en_cours(); }));
    fin_capture();
    ASSERT_TRUE(entendue);
    QTest::qWait(50);
    EXPECT_EQ(fenetre_.tableau()->model()->rowCount(), 1);
    EXPECT_EQ(cellule(fenetre_, 0, fenetre_recepteur::c_numero), QStringLiteral("0612345678"));
    EXPECT_EQ(cellule(fenetre_, 0, fenetre_recepteur::c_nom), QStringLiteral("LIGNE"));
    EXPECT_NEAR(fenetre_.modele()->salves()[0].debut_s, 0.3, 0.05);
    EXPECT_TRUE(fenetre_.etat()->text().startsWith(QStringLiteral("Écoute arrêtée : 1 salve(s)")))
        << fenetre_.etat()->text().toStdString();
    EXPECT_FALSE(fenetre_.niveau()->isVisible());
    // Its JSON Lines as the command line's: the input's name, and the time of day the burst began.
    const auto jsonl = dossier() / "direct.jsonl";
    ASSERT_TRUE(fenetre_.exporter(QString::fromStdString(jsonl.string())));
    std::ifstream in(jsonl);
    std::string l;
    ASSERT_TRUE(std::getline(in, l));
    const auto j = nlohmann::json::parse(l);
    EXPECT_EQ(j["fichier"], "entrée son");
    ASSERT_TRUE(j.contains("heure")) << l;
    const std::string heure = j["heure"];
    EXPECT_GE(heure, avant);
    EXPECT_LE(heure, recepteur::heure_iso(std::chrono::system_clock::now()));
    EXPECT_NEAR(j["debut_s"].get<double>(), 0.3, 0.05) << "the burst's own fields follow";
}

}  // namespace

namespace {

// The whole live listening is kept: a burst heard long before the last seconds in memory is still shown,
// played and saved with the listening as a WAV file, sample for sample.
TEST_F(FenetreRecepteurTest, EcouteEnDirectGardeeEntiere) {
    normes::ChampsMessage c;
    c.numero = "0612345678";
    normes::ParametresSignal p;
    p.frequence_ech = 8000;
    p.silence_avant_ms = 300;
    const std::vector<float> entendu = normes::synthetiser(c, p);
    ecouter_en_direct(entendu, "entree_gardee.raw", 0.5);
    ASSERT_TRUE(attendre([&] { return fenetre_.tableau()->model()->rowCount() == 1; }, 15000));
    // Until the burst has left the half second kept in memory.
    ASSERT_TRUE(attendre([&] { return fenetre_.signal()->duree_totale_s() > 2.5; }, 15000));
    QTest::mouseClick(fenetre_.bouton_annuler(), Qt::LeftButton);
    ASSERT_TRUE(attendre([&] { return !fenetre_.ecoute_directe_en_cours(); }));
    fin_capture();
    cliquer_ligne(0);
    auto* vue = fenetre_.signal();
    QTest::qWait(60);
    ASSERT_TRUE(attendre([&] { return vue->spectrogramme_montre(); }));
    const auto& s = fenetre_.modele()->salves().at(0);
    const QImage image = vue->grab().toImage();
    int clair = 0;
    const QRect sp = vue->zone_spectrogramme();
    for (int y = sp.top(); y <= sp.bottom(); ++y)
        clair = std::max(clair, image.pixelColor(vue->x_de_temps(s.debut_s + s.duree_s / 2), y).red());
    EXPECT_GT(clair, 150);
    capturer(fenetre_, "direct_gardee.png");

    const auto joue = dossier() / "direct_joue.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", joue.c_str(), 1);
    const bool lance = fenetre_.ecouter_salve();
    fenetre_.attendre_ecoute();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(lance);
    const auto lu = essais::lire_fichier(joue);
    ASSERT_TRUE(lu);
    EXPECT_GT(tests_son::sans_silence_initiale(*lu, 2, 0).size(), 2u * 3000);

    const auto wav = dossier() / "ecoute.wav";
    tests_qt::repondre_fichier(QString::fromStdString(wav.string()));
    fenetre_.enregistrer_ecoute_dialogue();
    SF_INFO info{};
    SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(info.samplerate, 8000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_GE(info.frames, 8000 * 2);
    std::vector<float> x(static_cast<std::size_t>(info.frames));
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    float pire = 0;
    for (std::size_t k = 0; k < entendu.size(); ++k) pire = std::max(pire, std::abs(x[k] - entendu[k]));
    EXPECT_LT(pire, 2.0f / 32768) << "the saved listening is what was heard";
    EXPECT_TRUE(fenetre_.etat()->text().startsWith(QStringLiteral("Écoute enregistrée : ")));
}

// Fichier > Écoute en direct… asks for the input; cancelling it leaves the file shown as it was.
// Live, a call-waiting sequence: the alert heard before the burst is linked to its row as it comes.
TEST_F(FenetreRecepteurTest, EcouteEnDirectSignalDAlerte) {
    normes::ChampsMessage c;
    c.date = "12251830";
    c.numero = "0612345678";
    normes::ParametresSignal p;
    p.frequence_ech = 8000;
    normes::ParametresSequence q;
    q.sequence = normes::Sequence::type2;
    ecouter_en_direct(normes::synthetiser_ligne(c, p, q), "entree_type2.raw");
    const bool entendue = attendre([&] { return fenetre_.tableau()->model()->rowCount() == 1; }, 15000);
    if (entendue) cliquer_ligne(0);
    const QString detail = fenetre_.detail()->toPlainText();
    QTest::mouseClick(fenetre_.bouton_annuler(), Qt::LeftButton);
    EXPECT_TRUE(attendre([&] { return !fenetre_.ecoute_directe_en_cours(); }));
    fin_capture();
    ASSERT_TRUE(entendue);
    EXPECT_TRUE(detail.contains(QStringLiteral("Signal d'alerte avant : 0:00.100, durée "))) << detail.toStdString();
    EXPECT_TRUE(attendre([&] {
        return fenetre_.etat()->text().endsWith(QStringLiteral("1 salve(s) entendue(s), 1 signal(s) d'alerte"));
    })) << fenetre_.etat()->text().toStdString();
}

TEST_F(FenetreRecepteurTest, EcouteEnDirectAnnuleeAuChoixDeLEntree) {
    lire(trois_salves_wav());
    QString libelle, titre;
    int largeur = 0;
    tests_qt::quand_modal([](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; },
                          [&](QWidget* w) {
                              auto* d = qobject_cast<QInputDialog*>(w);
                              libelle = d->labelText();
                              titre = d->windowTitle();
                              largeur = d->width();
                              d->reject();
                          });
    fenetre_.ecoute_directe_dialogue();
    EXPECT_EQ(libelle, QStringLiteral("Entrée son :"));
    // Room for its whole title beside a title bar's buttons (three of about 30 pixels, and margins).
    EXPECT_EQ(titre, QStringLiteral("Écoute en direct"));
    EXPECT_GE(largeur, QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(titre) + 150);
    EXPECT_FALSE(fenetre_.ecoute_directe_en_cours());
    EXPECT_EQ(fenetre_.tableau()->model()->rowCount(), 3);
    EXPECT_TRUE(fenetre_.windowTitle().endsWith(QStringLiteral("trois.wav")));
}

}  // namespace

namespace {

// Each standard under its own name in the table, the detail and the CSV, as the command line names it; TDD's
// text in its column.
struct CasNorme {
    const char* nom;
    normes::NormeEmission norme;
    const char* texte_tdd;  // or nullptr
    const char* nom_norme;
    const char* longueur;  // the detail's length line, or nullptr
};

void PrintTo(const CasNorme& c, std::ostream* os) { *os << c.nom; }

const CasNorme cas_normes[] = {
    {"Etsi", normes::NormeEmission::etsi, nullptr, "V.23 (ETSI)", recepteur::textes::longueur_etsi},
    {"Ntt", normes::NormeEmission::ntt, nullptr, "V.23 (NTT)", recepteur::textes::longueur_ntt},
    {"Tdd", normes::NormeEmission::tdd, "HELLO GA", "TDD (Baudot)", nullptr},
};

class NormesFenetre : public FenetreRecepteurTest, public testing::WithParamInterface<CasNorme> {};

}  // namespace

TEST_P(NormesFenetre, NomEtTexteParTout) {
    const CasNorme& c = GetParam();
    essais::Enregistrement e;
    e.canaux = 1;
    e.duree_s = c.texte_tdd ? 6 : 3;
    essais::Placement p;
    p.debut_s = 0.5;
    p.champs.norme = c.norme;
    if (c.texte_tdd)
        p.champs.texte = c.texte_tdd;
    else
        p.champs.numero = "0312345678";
    e.salves.push_back(p);
    const auto chemin = dossier() / (std::string(c.nom) + ".wav");
    essais::ecrire_enregistrement(chemin, e, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    lire(chemin);
    ASSERT_EQ(fenetre_.tableau()->model()->rowCount(), 1);
    EXPECT_EQ(cellule(fenetre_, 0, fenetre_recepteur::c_norme), QString::fromUtf8(c.nom_norme));
    EXPECT_EQ(cellule(fenetre_, 0, fenetre_recepteur::c_texte),
              c.texte_tdd ? QString::fromUtf8(c.texte_tdd) : QString());
    cliquer_ligne(0);
    const QString detail = fenetre_.detail()->toPlainText();
    EXPECT_TRUE(detail.contains(QStringLiteral("Norme : ") + QString::fromUtf8(c.nom_norme) + "\n"))
        << detail.toStdString();
    if (c.longueur) {
        EXPECT_TRUE(detail.contains(QStringLiteral("Longueur : ") + QString::fromUtf8(c.longueur) + "\n"))
            << detail.toStdString();
    }
    const auto csv = dossier() / (std::string(c.nom) + ".csv");
    ASSERT_TRUE(fenetre_.exporter(QString::fromStdString(csv.string())));
    const auto octets = essais::lire_fichier(csv);
    ASSERT_TRUE(octets);
    const std::string texte(octets->begin(), octets->end());
    EXPECT_NE(texte.find(std::string(",") + c.nom_norme + ","), std::string::npos) << texte;
    // The table's columns end with the text, before the measures' columns.
    EXPECT_NE(texte.find(",Texte,"), std::string::npos) << texte;
    if (c.texte_tdd) {
        EXPECT_NE(texte.find(std::string(",") + c.texte_tdd + ","), std::string::npos) << texte;
    }
    // The command line names it so too.
    recepteur::ResultatRecepteur r = fenetre_.resultat();
    EXPECT_EQ(std::string(recepteur::nom_norme(r.salves.at(0))), c.nom_norme);
}

INSTANTIATE_TEST_SUITE_P(Cas, NormesFenetre, testing::ValuesIn(cas_normes),
                         [](const auto& i) { return std::string(i.param.nom); });

namespace {

// The sound heard can be stopped (Escape, the status bar's button) or left to end: the playhead follows it
// meanwhile, and the status says again what it said before.
enum class FinEcoute { echap, bouton, naturelle };

class EcouteArretee : public FenetreRecepteurTest, public testing::WithParamInterface<FinEcoute> {};

}  // namespace

TEST_P(EcouteArretee, TeteEtEtatRendu) {
    lire(trois_salves_wav());
    cliquer_ligne(0);
    const QString avant = fenetre_.etat()->text();
    ASSERT_TRUE(avant.startsWith(QStringLiteral("trois.wav : "))) << avant.toStdString();
    auto* vue = fenetre_.signal();
    if (GetParam() != FinEcoute::naturelle) vue->montrer_etendue(0, 6);  // a long span heard
    QTest::keyClick(fenetre_.tableau(), GetParam() == FinEcoute::naturelle ? Qt::Key_Space : Qt::Key_Space,
                    GetParam() == FinEcoute::naturelle ? Qt::NoModifier : Qt::ShiftModifier);
    ASSERT_TRUE(fenetre_.ecoute_en_cours());
    EXPECT_EQ(fenetre_.etat()->text(), QStringLiteral("Écoute…"));
    EXPECT_TRUE(fenetre_.bouton_arreter_ecoute()->isVisible());
    ASSERT_TRUE(vue->tete());
    const double premiere = *vue->tete();
    QTest::qWait(250);
    ASSERT_TRUE(vue->tete());
    EXPECT_GT(*vue->tete(), premiere + 0.1);
    capturer(fenetre_, "ecoute_tete.png");
    switch (GetParam()) {
    case FinEcoute::echap: QTest::keyClick(fenetre_.tableau(), Qt::Key_Escape); break;
    case FinEcoute::bouton: QTest::mouseClick(fenetre_.bouton_arreter_ecoute(), Qt::LeftButton); break;
    case FinEcoute::naturelle: break;
    }
    ASSERT_TRUE(attendre([&] { return !fenetre_.ecoute_en_cours() && !vue->tete(); }, 3000));
    EXPECT_FALSE(fenetre_.bouton_arreter_ecoute()->isVisible());
    EXPECT_EQ(fenetre_.etat()->text(), avant);
}

INSTANTIATE_TEST_SUITE_P(Cas, EcouteArretee, testing::Values(FinEcoute::echap, FinEcoute::bouton, FinEcoute::naturelle),
                         [](const auto& i) {
                             switch (i.param) {
                             case FinEcoute::echap: return std::string("Echap");
                             case FinEcoute::bouton: return std::string("Bouton");
                             case FinEcoute::naturelle: return std::string("FinNaturelle");
                             }
                             return std::string();
                         });

// Times for a person, in the table and on the axes: a clock from a minute on.
TEST(TempsLisible, Horloge) {
    struct Cas {
        double s;
        const char* table;
        int decimales;
        bool horloge;
        const char* axe;
    };
    const Cas cas[] = {
        {0.5, "0:00.500", 1, false, "0.5 s"},
        {59.9996, "1:00.000", 0, true, "1:00"},
        {5002.4, "1:23:22.400", 1, true, "1:23:22.4"},
        {7200, "2:00:00.000", 0, true, "2:00:00"},
        {90, "1:30.000", 0, true, "1:30"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(fenetre_recepteur::temps_lisible(c.s), c.table);
        EXPECT_EQ(fenetre_recepteur::etiquette_temps(c.s, c.decimales, c.horloge), QString::fromUtf8(c.axe));
    }
}

// Each burst's marker in its own channel's lane, short, the lanes named.
TEST_F(FenetreRecepteurTest, MarquesParVoieEtVoiesNommees) {
    lire(trois_salves_wav());
    cliquer_ligne(0);  // channel 1's burst chosen: channel 2's are not
    auto* vue = fenetre_.ensemble();
    const QImage image = vue->grab().toImage();
    const auto& salves = fenetre_.modele()->salves();
    auto couleur_marque = [](QColor c) { return c.green() > 120 && c.red() < 60 && c.blue() < 100; };
    for (std::size_t k = 1; k < salves.size(); ++k) {
        ASSERT_EQ(salves[k].canal, 1);
        const int x = vue->x_de(salves[k].debut_s);
        // Nothing of it in channel 1's lane, nor down the whole of its own.
        for (int y = 2; y < vue->bas_voie(0); ++y)
            EXPECT_FALSE(couleur_marque(image.pixelColor(x, y))) << k << " " << y;
        EXPECT_FALSE(couleur_marque(image.pixelColor(x, vue->bas_voie(1) - 3))) << k;
    }
    // "Canal 2" written at the top of the second lane: dark grey text.
    int sombres = 0;
    for (int x = 2; x < 60; ++x)
        for (int y = vue->bas_voie(0) + 3; y < vue->bas_voie(0) + 14; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 120 && std::abs(c.red() - c.blue()) < 20 && std::abs(c.red() - c.green()) < 20) ++sombres;
        }
    EXPECT_GT(sombres, 20);
    capturer(*vue, "ensemble_voies.png");
}

// The channel chooser stands just above the detailed view, named, outside the status bar; a mono file has none.
TEST_F(FenetreRecepteurTest, ChoixDuCanalEnVue) {
    lire(trois_salves_wav());
    auto* choix = fenetre_.choix_canal();
    ASSERT_TRUE(choix->isVisible());
    EXPECT_FALSE(fenetre_.statusBar()->isAncestorOf(choix));
    const QPoint ou = choix->mapTo(&fenetre_, QPoint(0, 0));
    const QPoint vue = fenetre_.signal()->mapTo(&fenetre_, QPoint(0, 0));
    EXPECT_LT(ou.y(), vue.y());
    EXPECT_GE(ou.y() + choix->height(), vue.y() - 8);
    // Chosen with the keyboard, through its label's shortcut.
    QTest::keyClick(&fenetre_, Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(attendre([&] { return choix->hasFocus(); }, 1000));
    QTest::keyClick(choix, Qt::Key_Down);
    EXPECT_EQ(fenetre_.signal()->canal(), 1);
    QTest::qWait(400);
    ASSERT_TRUE(attendre([&] { return fenetre_.signal()->spectrogramme_montre(); }));
    capturer(fenetre_, "choix_canal.png");

    essais::Enregistrement e;
    e.canaux = 1;
    e.duree_s = 2;
    const auto mono = dossier() / "mono.wav";
    essais::ecrire_enregistrement(mono, e, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    lire(mono);
    EXPECT_FALSE(choix->isVisible());
}

// Several files at once: one window, a tab each with its own bursts, and one box that names every file that
// could not be read, once all are read.
TEST(OngletsRecepteur, UnOngletParFichierErreursReunies) {
    const auto bon = trois_salves_wav();
    const auto absent = dossier() / "absent.wav";
    const auto abime = dossier() / "abime.wav";
    essais::ecrire_fichier(abime, essais::Octets(4000, 'x'));
    const QStringList fichiers = {QString::fromStdString(bon.string()), QString::fromStdString(absent.string()),
                                  QString::fromStdString(abime.string()), QString::fromStdString(bon.string())};
    tests_qt::BoiteVue boite;
    tests_qt::repondre_boite(&boite);
    fenetre_recepteur::OngletsRecepteur onglets(fichiers);
    onglets.show();
    ASSERT_TRUE(attendre([&] { return onglets.lectures_finies(); }, 30000));
    ASSERT_TRUE(attendre([&] { return boite.vue; }));
    ASSERT_EQ(onglets.onglets()->count(), 4);
    EXPECT_EQ(onglets.onglets()->tabText(0), QStringLiteral("trois.wav"));
    EXPECT_EQ(onglets.onglets()->tabText(2), QStringLiteral("abime.wav"));
    EXPECT_EQ(onglets.fenetre(0)->tableau()->model()->rowCount(), 3);
    EXPECT_EQ(onglets.fenetre(3)->tableau()->model()->rowCount(), 3);
    const QStringList lignes = boite.texte.split('\n');
    ASSERT_EQ(lignes.size(), 2) << boite.texte.toStdString();
    EXPECT_TRUE(lignes[0].startsWith(QStringLiteral("Impossible de lire « absent.wav"))) << lignes[0].toStdString();
    EXPECT_TRUE(lignes[1].startsWith(QStringLiteral("Impossible de lire « abime.wav"))) << lignes[1].toStdString();
    EXPECT_TRUE(onglets.onglets()->tabIcon(0).isNull());
    EXPECT_FALSE(onglets.onglets()->tabIcon(1).isNull());
    // No tab's window stands on its own on the screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<FenetreRecepteur*>(w) && w->isVisible()) << w->windowTitle().toStdString();
    onglets.onglets()->setCurrentIndex(3);
    QTest::qWait(100);
    capturer(onglets, "onglets.png");
}

namespace {

// The spectrogram covers every span the view shows, from a few milliseconds to the whole of a long file, up to
// its edges, beside a scale of its colours in dB.
struct CasEtendue {
    const char* nom;
    double debut_s, fin_s;
    double dans_salve_s;  // a time inside a burst, in view
};

void PrintTo(const CasEtendue& c, std::ostream* os) { *os << c.nom; }

const CasEtendue cas_etendues[] = {
    {"QuatreVingtsMs", 1.2, 1.28, 1.2},
    {"DixMs", 1.3, 1.31, 1.3},
    {"UneMinute", 20, 80, 45.3},
    {"ToutLeFichier", 0, 90, 45.3},
};

class SpectreEtendue : public FenetreRecepteurTest, public testing::WithParamInterface<CasEtendue> {};

fs::path long_fichier() {
    const auto chemin = dossier() / "deux_salves_90s.wav";
    if (fs::exists(chemin)) return chemin;
    essais::Enregistrement e;
    e.canaux = 1;
    e.duree_s = 90;
    for (double t : {1.0, 45.0}) {
        essais::Placement p;
        p.debut_s = t;
        p.champs.numero = "0123456789";
        e.salves.push_back(p);
    }
    essais::ecrire_enregistrement(chemin, e, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    return chemin;
}

}  // namespace

TEST_P(SpectreEtendue, JusquAuxBordsEtSonEchelle) {
    const auto& c = GetParam();
    lire(long_fichier());
    auto* vue = fenetre_.signal();
    vue->montrer_etendue(c.debut_s, c.fin_s);
    QTest::qWait(60);
    ASSERT_TRUE(attendre([&] { return vue->spectrogramme_montre(); }, 10000));
    const QImage image = vue->grab().toImage();
    const QRect sp = vue->zone_spectrogramme();
    // The burst's tones bright in its columns: at both edges of a span inside it.
    auto clair = [&](int x) {
        int mieux = 0;
        for (int y = sp.top(); y <= sp.bottom(); ++y) mieux = std::max(mieux, image.pixelColor(x, y).red());
        return mieux;
    };
    if (c.fin_s - c.debut_s < 1) {
        EXPECT_GT(clair(sp.left() + 1), 150) << "left edge";
        EXPECT_GT(clair(sp.right() - 1), 150) << "right edge";
    } else {
        EXPECT_GT(clair(vue->x_de_temps(c.dans_salve_s)), 150);
        EXPECT_LT(clair(vue->x_de_temps(c.dans_salve_s - 8)), 150) << "noise only";
    }
    // The scale: 0 dB bright at its top, -100 dB dark at its foot.
    const QColor haut = image.pixelColor(sp.right() + 8, sp.top() + 1),
                 bas = image.pixelColor(sp.right() + 8, sp.bottom() - 1);
    EXPECT_GT(haut.red() + haut.green(), 400) << haut.name().toStdString();
    EXPECT_LT(bas.red() + bas.green(), 60) << bas.name().toStdString();
    capturer(fenetre_, std::string("spectre_") + c.nom + ".png");
}

INSTANTIATE_TEST_SUITE_P(Cas, SpectreEtendue, testing::ValuesIn(cas_etendues),
                         [](const auto& i) { return std::string(i.param.nom); });

// The export dialog offers the recording's own name beside it, its list in French.
TEST_F(FenetreRecepteurTest, DialogueDExportEnFrancaisAvecUnNom) {
    lire(trois_salves_wav());
    fs::create_directories(dossier() / "sous_dossier");
    QString propose, dossier_montre, type_dossier;
    tests_qt::quand_modal(
        [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
        [&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            propose = d->findChild<QLineEdit*>("fileNameEdit")->text();
            dossier_montre = d->directory().absolutePath();
            auto* arbre = d->findChild<QTreeView*>();
            attendre([&] { return arbre->model()->rowCount(arbre->rootIndex()) >= 2; });
            for (int r = 0; r < arbre->model()->rowCount(arbre->rootIndex()); ++r)
                if (arbre->model()->index(r, 0, arbre->rootIndex()).data().toString() == "sous_dossier")
                    type_dossier = arbre->model()->index(r, 2, arbre->rootIndex()).data().toString();
            d->reject();
        });
    fenetre_.exporter_dialogue(true);
    EXPECT_EQ(propose, QStringLiteral("trois.csv"));
    EXPECT_EQ(dossier_montre, QString::fromStdString(fs::absolute(dossier()).string()));
    EXPECT_EQ(type_dossier, QStringLiteral("Dossier"));
}
