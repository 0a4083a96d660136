// The "Plan d'essai" tab of the test-bench window: a plan loaded, typed or made from a standard's limits, run
// on the window's sound output one trial after another, paused, stopped; after each trial the fields the
// device should show are in view and the tester answers with one key (V vu correct, F vu faux, R rien) and a
// note; the sendings in a table; the report written as HTML and CSV. Each answered trial is logged at once
// (JSON Lines, in the data folder), so that a run that the window did not survive is resumed from its log at
// the first trial not answered. The plan, its rules, its log and its report are the library's
// (generator/plan), as for tavolin-cli --plan.
#pragma once

#include "generator/plan/journal_plan.h"
#include "generator/plan/plan_essai.h"
#include "platform/dialogue_fichier.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace plateforme {
class EmissionSon;
}

namespace tavolin {

// The sendings of a run, one a row.
class ModeleEnvois : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void ajouter(const plan::Envoi& e);
    void vider();
    const std::vector<plan::Envoi>& envois() const { return envois_; }

private:
    std::vector<plan::Envoi> envois_;
};

class OngletPlan : public QWidget {
    Q_OBJECT
public:
    explicit OngletPlan(QWidget* parent = nullptr);
    ~OngletPlan() override;

    enum class Etat { arrete, envoi, reponse, attente, en_pause };
    Etat etat() const { return etat_; }
    const std::vector<plan::Envoi>& envois() const { return modele_.envois(); }
    // The plan being run (after Lancer).
    const std::optional<plan::Plan>& plan_lance() const { return plan_; }
    // The log of the run, empty before the first.
    const QString& journal() const { return chemin_journal_; }

private:
    void charger();
    void enregistrer();
    void plan_type();
    void lancer();
    void reprendre_journal();
    bool demarrer(const QString& journal, std::vector<plan::Envoi> faits);
    void basculer_pause();
    void arreter();
    void rapport();
    void repondre(plan::Vu vu);
    void avancer();
    void envoyer_suivant();
    void montrer_attendu();
    void mettre_a_jour();
    std::string sortie_son() const;

    QPlainTextEdit* texte_ = nullptr;
    QComboBox* norme_ = nullptr;
    QPushButton* lancer_ = nullptr;
    QPushButton* reprendre_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* arreter_ = nullptr;
    QPushButton* rapport_ = nullptr;
    QPushButton* correct_ = nullptr;
    QPushButton* faux_ = nullptr;
    QPushButton* rien_ = nullptr;
    QLabel* etat_texte_ = nullptr;
    QLabel* attendu_ = nullptr;
    QLineEdit* note_ = nullptr;
    QTableView* table_ = nullptr;
    ModeleEnvois modele_;

    QTimer suivi_;
    QElapsedTimer depuis_envoi_;
    Etat etat_ = Etat::arrete;
    Etat avant_pause_ = Etat::arrete;
    std::optional<plan::Plan> plan_;
    std::size_t etape_ = 0;  // index of the current step
    int essai_ = 0;          // from 1
    std::unique_ptr<plateforme::EmissionSon> emission_;
    std::optional<plan::Envoi> en_cours_;
    std::set<std::pair<int, int>> faits_;  // (step, trial) answered in the resumed log
    std::unique_ptr<plan::Journal> journal_;
    QString chemin_journal_;
    plateforme::DialogueFichier dialogue_charger_, dialogue_enregistrer_, dialogue_rapport_, dialogue_journal_;
};

}  // namespace tavolin
