#include "modele_historique.h"

#include "textes_veille.h"

#include "analyser/appels/carnet.h"

namespace veille {

namespace t = textes;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

Colonne colonne(int k) { return static_cast<Colonne>(k); }

const char* titre(Colonne c) {
    switch (c) {
    case Colonne::heure: return t::col_heure;
    case Colonne::numero: return t::col_numero;
    case Colonne::nom: return t::col_nom;
    case Colonne::nom_reseau: return t::col_nom_reseau;
    case Colonne::nom_carnet: return t::col_nom_carnet;
    case Colonne::norme: return t::col_norme;
    case Colonne::controle: return t::col_controle;
    }
    return "";
}

// The standard's code as the receiver's JSON gives it, as the receiver's text names it.
QString nom_norme(const std::string& code) {
    static const std::pair<const char*, const char*> noms[] = {
        {"v23", "V.23"}, {"bell202", "Bell 202"}, {"dtmf", "DTMF"}, {"tdd", "TDD"}};
    for (const auto& [c, n] : noms)
        if (code == c) return n;
    return QString::fromStdString(code);
}

// A name that a spreadsheet would read as a formula (=, +, -, @) is given a leading quote.
QString sans_formule(const QString& v) {
    return !v.isEmpty() && QStringLiteral("=+-@\t\r").contains(v.front()) ? '\'' + v : v;
}

QString champ_csv(const QString& v) {
    if (!v.contains(',') && !v.contains('"') && !v.contains('\n') && !v.contains(';')) return v;
    QString s = v;
    s.replace('"', "\"\"");
    return '"' + s + '"';
}

}  // namespace

ModeleHistorique::ModeleHistorique(appels::Historique& historique, std::string pays, QObject* parent)
    : QAbstractTableModel(parent), historique_(historique), pays_(std::move(pays)) {
    recharger({});
}

void ModeleHistorique::recharger(const QString& filtre) {
    beginResetModel();
    filtre_ = filtre;
    appels_ = historique_.appels(filtre.toStdString());
    endResetModel();
}

QString ModeleHistorique::texte(int ligne, Colonne c) const {
    const auto& a = appel(ligne);
    switch (c) {
    case Colonne::heure: return q(a.heure.substr(0, 19)).replace('T', ' ');
    case Colonne::numero:
        return a.numero.empty() ? q(appels::absence_numero_affichee(a)) : q(appels::numero_affiche(a.numero, pays_));
    case Colonne::nom: return q(appels::nom_affiche(a));
    case Colonne::nom_reseau: return q(a.nom_reseau);
    case Colonne::nom_carnet: return q(a.nom_carnet);
    case Colonne::norme: return nom_norme(a.norme);
    case Colonne::controle: return a.controle_ok ? t::controle_ok : t::controle_echec;
    }
    return {};
}

QString ModeleHistorique::csv(const std::vector<int>& lignes) const {
    QStringList entete;
    for (int k = 0; k < nombre_colonnes; ++k) entete << champ_csv(QString::fromUtf8(titre(colonne(k))));
    QString s = entete.join(',') + "\r\n";
    for (int l : lignes) {
        QStringList champs;
        for (int k = 0; k < nombre_colonnes; ++k) {
            const Colonne c = colonne(k);
            const bool nom = c == Colonne::nom || c == Colonne::nom_reseau || c == Colonne::nom_carnet;
            champs << champ_csv(nom ? sans_formule(texte(l, c)) : texte(l, c));
        }
        s += champs.join(',') + "\r\n";
    }
    return s;
}

int ModeleHistorique::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(appels_.size());
}

int ModeleHistorique::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nombre_colonnes; }

QVariant ModeleHistorique::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return texte(index.row(), colonne(index.column()));
}

QVariant ModeleHistorique::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || o != Qt::Horizontal || section < 0 || section >= nombre_colonnes) return {};
    return QString::fromUtf8(titre(colonne(section)));
}

}  // namespace veille
