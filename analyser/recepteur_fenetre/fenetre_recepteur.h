// Ostrevy's receiver window, beside the analyser window: any recording that libsndfile reads, opened from the
// dialog (one filter per format), dropped on the window or taken from the recent files, is read by the
// receiver command in a worker thread (lecture_fond.h) with a progress bar and a cancel button. The overview
// (vue_ensemble.h) shows the whole recording and a marker per burst, the detailed view (vue_signal.h) the
// waveform and spectrogram of a span, the table (modele_salves.h) every burst and the pane beside it the
// chosen burst's detail. Bursts can be copied, exported as CSV or JSON Lines and listened to (ecoute.h).
// Errors show in a message box and in the status bar; what was decoded before stays, nothing of a previous
// file does. "Écoute en direct" listens to a sound input instead (lecture_directe.h): the bursts join the table
// as they are heard, the detailed view scrolls over the last seconds, a meter shows the level.
#pragma once

#include "ecoute.h"
#include "lecture_directe.h"
#include "lecture_fond.h"

#include "platform/dialogue_fichier.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <chrono>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTemporaryDir;
class QTimer;

namespace fenetre_recepteur {

class ModeleSalves;
class VueEnsemble;
class VueSignal;

class FenetreRecepteur : public QMainWindow {
    Q_OBJECT
public:
    explicit FenetreRecepteur(QWidget* parent = nullptr);
    ~FenetreRecepteur() override;

    // Starts reading `chemin` (what was shown goes at once).
    void ouvrir(const QString& chemin);
    void annuler_lecture();
    bool lecture_en_cours() const;
    // The burst of table row `ligne` (in the table's current order) chosen, as a click on it does.
    void choisir_ligne(int ligne);
    void choisir_salve(int indice);  // by its place in time order

    const QString& chemin() const { return chemin_; }
    int salve_choisie() const { return choisie_; }
    const recepteur::ResultatRecepteur& resultat() const { return resultat_; }
    void attendre_ecoute() { attendre_fin(ecoute_); }

    // The pieces, for the tests.
    QTableView* tableau() const { return tableau_; }
    ModeleSalves* modele() const { return modele_; }
    QPlainTextEdit* detail() const { return detail_; }
    VueEnsemble* ensemble() const { return ensemble_; }
    VueSignal* signal() const { return signal_; }
    QProgressBar* barre() const { return barre_; }
    QPushButton* bouton_annuler() const { return bouton_annuler_; }
    QLabel* etat() const { return etat_; }
    QComboBox* choix_canal() const { return choix_canal_; }

    void ouvrir_dialogue();
    // Écoute en direct: `entree` empty for the default input, `freq` 0 for its own rate; `recentes_s` of it kept
    // in memory (the whole of it goes to a file of the window's own).
    void ecouter_en_direct(const QString& entree, int freq = 0, double recentes_s = secondes_recentes);
    // The whole live listening as a WAV file; false (and a box) when it cannot be written.
    bool enregistrer_ecoute(const QString& chemin);
    void enregistrer_ecoute_dialogue();
    void ecoute_directe_dialogue();
    bool ecoute_directe_en_cours() const;
    QProgressBar* niveau() const { return niveau_; }
    bool exporter(const QString& chemin);  // .csv as CSV, anything else as JSON Lines
    void exporter_dialogue(bool csv);
    void copier_ligne();
    bool ecouter_salve();
    bool ecouter_visible();
    // Cuts the sound being heard short; the status comes back as before it.
    void arreter_ecoute();
    bool ecoute_en_cours() const { return ecoute_.en_cours; }
    QPushButton* bouton_arreter_ecoute() const { return bouton_ecoute_; }

    // Errors given to `erreur` instead of a message box (several files in tabs gather them).
    void differer_erreurs(bool oui) { erreurs_differees_ = oui; }
    bool erreurs_differees() const { return erreurs_differees_; }

signals:
    void lecture_finie();
    void erreur(const QString& texte);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void construire_menus();
    void construire_vues();
    void lecture_terminee();
    void directe_terminee();
    void montrer_niveau(double crete_dbfs, double rms_dbfs);
    void vider(const QString& titre);
    void progression(qint64 lues, qint64 total);
    void salve_trouvee(const recepteur::Salve& s);
    void selection_changee();
    void montrer_detail();
    void montrer_texte_detail();
    void lier_en_direct();
    // ", N signal(s) d'alerte" for the status, or nothing.
    QString compte_alertes() const;
    void retenir_recent(const QString& chemin);
    void remplir_recents();
    void signaler_erreur(const std::string& texte);
    void mettre_a_jour_actions();
    void remplir_canaux();
    // `debut_s`: where the span heard starts in the recording.
    bool commencer_ecoute(const std::vector<float>& voie, int freq, double debut_s);
    void suivre_ecoute();

    QString chemin_;
    std::shared_ptr<EnveloppePartagee> enveloppe_;
    std::unique_ptr<LectureFond> lecture_;
    std::unique_ptr<LectureDirecte> directe_;
    recepteur::ResultatRecepteur resultat_;
    int choisie_ = -1;
    Ecoute ecoute_;
    plateforme::DialogueFichier dialogue_ouvrir_, dialogue_exporter_;

    ModeleSalves* modele_;
    QSortFilterProxyModel* tri_;
    QTableView* tableau_;
    QPlainTextEdit* detail_;
    VueEnsemble* ensemble_;
    VueSignal* signal_;
    QProgressBar* barre_;
    QProgressBar* niveau_;
    QPushButton* bouton_annuler_;
    QPushButton* bouton_ecoute_;
    QTimer* suivi_ecoute_;
    QElapsedTimer montre_ecoute_;
    double debut_ecoute_s_ = 0, duree_ecoute_s_ = 0;
    QString etat_avant_ecoute_;
    bool erreurs_differees_ = false;
    // A live input: its name as the command line gives it, and when the listening began.
    QString nom_entree_;
    std::unique_ptr<QTemporaryDir> dossier_direct_;
    std::string brut_direct_;  // the live listening's recording, or empty
    std::chrono::system_clock::time_point debut_direct_{};
    QLabel* etat_;
    QComboBox* choix_canal_;
    QWidget* barre_canal_;
    QMenu* menu_recents_;
    QAction *action_jsonl_, *action_csv_, *action_copier_, *action_salve_, *action_visible_, *action_arret_ecoute_,
        *action_enregistrer_ecoute_;
};

}  // namespace fenetre_recepteur
