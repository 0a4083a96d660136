// Tavolin's test-bench window (tavolin --normes): every standard of
// tavolin-cli --norme, its fields, signal settings, impairments and faults on
// purpose, with what will be sent always in view (the message bytes and check
// byte, the fields as the receiver reads them, the waveform, its duration and
// the equivalent tavolin-cli command line). Each control stands for one
// option: the window builds the argument list and reads it with the CLI's own
// parser, so a refused field shows the CLI's French text and the signal is
// the CLI's, byte for byte. It sends once or every N seconds on an SDL output
// and saves the file atomically; its settings are kept between runs and can
// be saved to and loaded from a small file.
#pragma once

#include "generator/options_normes.h"
#include "platform/dialogue_fichier.h"

#include <QColor>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace plateforme {
class EmissionSon;
}

namespace tavolin {

// Where the window keeps its settings (QSettings: ~/.config/clip-outils/tavolin-normes.conf).
inline constexpr const char* organisation_reglages = "clip-outils";
inline constexpr const char* application_reglages = "tavolin-normes";

// The signal's outline (the lowest and highest sample of each column) on a time axis, with the parts of the
// line's sequence (rings, alert, acknowledgement wait, data) named under it.
class FormeOnde : public QWidget {
    Q_OBJECT
public:
    explicit FormeOnde(QWidget* parent = nullptr);
    void montrer(const std::vector<float>& signal, const std::vector<normes::Partie>& parties = {}, int freq_ech = 0);
    // The parts drawn, each with its label and span in seconds, for the tests.
    struct PartieMontree {
        QString nom;
        double debut_s, fin_s;
    };
    const std::vector<PartieMontree>& parties() const { return parties_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<std::pair<float, float>> colonnes_;
    std::vector<PartieMontree> parties_;
    std::vector<QColor> couleurs_;
    double duree_s_ = 0;
};

class FenetreNormes : public QMainWindow {
    Q_OBJECT
public:
    explicit FenetreNormes(QWidget* parent = nullptr);
    ~FenetreNormes() override;

    // The options that the controls stand for, -o left out.
    QStringList arguments() const;
    // Sets every control from an argument list (others to their defaults).
    void appliquer(const QStringList& arguments);
    // The WAV image that would be sent and saved; nothing while a field is refused.
    const std::optional<std::vector<std::uint8_t>>& image() const { return image_; }
    int envois() const { return envois_; }
    // Recomputes what is shown now instead of after the short delay.
    void actualiser();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void construire_message(QWidget* page);
    void construire_signal(QWidget* page);
    void construire_sequence(QWidget* page);
    QWidget* construire_apercu();
    QWidget* construire_envoi();
    QLineEdit* ligne(const char* option, const QString& defaut = {});
    QComboBox* liste(const char* option, const std::vector<std::pair<QString, QString>>& choix);
    void relier();
    void changer();
    void activer_selon_norme();
    void montrer_ligne(QWidget* champ, bool montre);
    QString libelle_de(QWidget* champ) const;
    QString texte_pour_champ(const normes::ErreurChamp& e) const;
    void donner_aides();
    void marquer(const normes::ErreurChamp& e);
    void effacer_apercu();
    void envoyer();
    void repeter();
    void arreter();
    void suivre_envoi();
    void enregistrer();
    void enregistrer_reglage();
    void charger_reglage();
    // `a`: the arguments as arguments() gives them.
    void garder_reglage(QStringList a) const;
    void montrer_commande(const QStringList& a);
    QString nom_propose(const QStringList& a) const;
    void confirmer(const QString& texte);
    struct RefusReglage {
        int ligne;  // from 1
        QString texte;
    };
    std::variant<QStringList, RefusReglage> lire_reglage(const QByteArray& octets) const;
    QWidget* controle_de(const QString& option) const;

    QComboBox* norme_ = nullptr;
    QComboBox* message_ = nullptr;
    QLineEdit* type_brut_ = nullptr;
    QComboBox* trame_ = nullptr;
    QCheckBox* avec_date_ = nullptr;
    QDateTimeEdit* date_ = nullptr;
    QComboBox* indicateur_ = nullptr;
    QCheckBox* somme_fausse_ = nullptr;
    QCheckBox* inversion_ = nullptr;
    QWidget* defauts_ = nullptr;
    QComboBox* unite_niveau_ = nullptr;
    QLineEdit* niveau_ = nullptr;
    QComboBox* format_ = nullptr;
    QLineEdit* autres_ = nullptr;
    // Line edits and lists that give their option as they are, with the
    // value that stands for "not given".
    struct Simple {
        const char* option;
        QWidget* controle;
        QString defaut;
    };
    std::vector<Simple> simples_;

    QPlainTextEdit* octets_ = nullptr;
    QPlainTextEdit* champs_lus_ = nullptr;
    FormeOnde* onde_ = nullptr;
    QLabel* duree_ = nullptr;
    QPlainTextEdit* commande_ = nullptr;
    QLabel* etat_ = nullptr;
    QComboBox* sortie_son_ = nullptr;
    QDoubleSpinBox* periode_ = nullptr;
    QPushButton* envoyer_ = nullptr;
    QPushButton* repeter_ = nullptr;
    QPushButton* arreter_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
    QLabel* compte_ = nullptr;

    QTimer delai_;  // recomputation shortly after the last change
    QTimer suivi_;  // feeds the repeated sending, closes a finished one
    std::optional<std::vector<std::uint8_t>> image_;
    double duree_s_ = 0;
    std::unique_ptr<plateforme::EmissionSon> emission_;
    std::vector<std::uint8_t> image_envoyee_;
    double periode_envoi_s_ = 0;  // 0: one burst
    int envois_ = 0;
    QString dernier_fichier_;
    QStringList arguments_enregistres_;  // those of the file last saved
    plateforme::DialogueFichier dialogue_signal_, dialogue_reglage_, dialogue_charger_;
    bool en_application_ = false;
};

}  // namespace tavolin
