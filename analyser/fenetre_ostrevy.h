// The Ostrevy window: a menu (Fichier: Analyse, Quitter), a thin progress bar,
// two headings, six red result labels, the logo and a credit line, laid out in
// pixels in a fixed 632 x 394 area below the menu bar. Analyse asks for a file,
// names it in the caption, runs the analysis with the bar as its progress
// observer and shows the texts the analysis wrote; labels it did not write keep
// their text. Errors end the command in the error box. The design's unit
// Unit1, form TForm1.
#pragma once

#include "analyse.h"
#include "progression.h"

#include "platform/dialogue_fichier.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QResizeEvent;

namespace ostrevy {

class BarreProgression;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The area below the menu bar and the window's place.
    static constexpr int largeur_client = 632;
    static constexpr int hauteur_client = 394;
    static constexpr int gauche_fenetre = 247;
    static constexpr int haut_fenetre = 126;

    explicit TForm1(QWidget* parent = nullptr);

    QMenuBar* MainMenu1;
    QMenu* fichier1;
    QAction* Analyse1;
    QAction* Quitter1;
    BarreProgression* ProgressBar1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Image1;
    plateforme::DialogueFichier OpenDialog1;  // created for each Analyse

    // The Analyse command on a file named elsewhere (the command line), as if
    // chosen in the dialog: caption, analysis, bar, labels, error box.
    void ouvrir(const QString& chemin);

    // Analyse once the file is chosen: caption, analysis, bar, labels.
    // Errors end it with plateforme::Erreur, labels applied first.
    void analyser_chemin(const QString& chemin);

public slots:
    void Analyse1Click();
    void Quitter1Click();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void FormCreate();
    void FormResize();
    void appliquer(const Libelles& l);

    struct Etat {
        QWidget* client = nullptr;  // the area below the menu bar
        QSize taille_fixe;
        Progression progression;  // observed by ProgressBar1
    };
    Etat etat_;
};

}  // namespace ostrevy
