#include "historique.h"

#include "nettoyage.h"
#include "textes_appels.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace appels {

namespace {

namespace t = textes;

constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS appels (
  id INTEGER PRIMARY KEY,
  cle TEXT NOT NULL UNIQUE,
  heure TEXT NOT NULL,
  instant INTEGER NOT NULL,
  numero TEXT NOT NULL,
  absence_numero INTEGER NOT NULL,
  nom_reseau TEXT NOT NULL,
  absence_nom INTEGER NOT NULL,
  nom_carnet TEXT NOT NULL,
  norme TEXT NOT NULL,
  controle_ok INTEGER NOT NULL,
  source TEXT NOT NULL,
  debut_s REAL NOT NULL,
  canal INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS appels_instant ON appels(instant);
CREATE TABLE IF NOT EXISTS journaux (
  chemin TEXT PRIMARY KEY,
  octets INTEGER NOT NULL,
  premiere_ligne TEXT NOT NULL);
)";

// A statement, finalised at the end of its scope.
struct Requete {
    sqlite3_stmt* s = nullptr;
    Requete(sqlite3* base, const char* sql) {
        if (sqlite3_prepare_v2(base, sql, -1, &s, nullptr) != SQLITE_OK)
            throw ErreurHistorique{t::historique_illisible + std::string(sqlite3_errmsg(base))};
    }
    ~Requete() { sqlite3_finalize(s); }
    Requete(const Requete&) = delete;
    Requete& operator=(const Requete&) = delete;
    void texte(int k, const std::string& v) {
        sqlite3_bind_text(s, k, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void entier(int k, std::int64_t v) { sqlite3_bind_int64(s, k, v); }
    void reel(int k, double v) { sqlite3_bind_double(s, k, v); }
    std::string colonne(int k) const {
        const auto* p = sqlite3_column_text(s, k);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(s, k)))
                 : std::string();
    }
};

Absence absence(std::int64_t v) {
    switch (v) {
    case 1: return Absence::secret;
    case 2: return Absence::indisponible;
    case 3: return Absence::autre;
    default: return Absence::aucune;
    }
}

int code(Absence a) {
    switch (a) {
    case Absence::aucune: return 0;
    case Absence::secret: return 1;
    case Absence::indisponible: return 2;
    case Absence::autre: return 3;
    }
    return 0;
}

// "2026-10-25T02:30:00.000+02:00" as milliseconds since the epoch, so that calls sort by when they came,
// across a change of the clocks; 0 when it is no such time.
std::int64_t instant(const std::string& h) {
    int an, mois, jour, heure, minute, seconde, ms = 0, dh = 0, dm = 0;
    char signe = '+';
    if (std::sscanf(h.c_str(), "%d-%d-%dT%d:%d:%d.%d%c%d:%d", &an, &mois, &jour, &heure, &minute, &seconde, &ms, &signe,
                    &dh, &dm) != 10)
        return 0;
    std::tm tm{};
    tm.tm_year = an - 1900;
    tm.tm_mon = mois - 1;
    tm.tm_mday = jour;
    tm.tm_hour = heure;
    tm.tm_min = minute;
    tm.tm_sec = seconde;
    const std::int64_t decalage = (signe == '-' ? -1 : 1) * (dh * 3600 + dm * 60);
    return (static_cast<std::int64_t>(timegm(&tm)) - decalage) * 1000 + ms;
}

// A transaction, rolled back unless committed.
struct Transaction {
    sqlite3* base;
    bool finie = false;
    explicit Transaction(sqlite3* b) : base(b) { sqlite3_exec(base, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
    ~Transaction() {
        if (!finie) sqlite3_exec(base, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void valider() {
        if (sqlite3_exec(base, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw ErreurHistorique{t::historique_illisible + std::string(sqlite3_errmsg(base))};
        finie = true;
    }
};

}  // namespace

Historique::Historique(const std::string& chemin) {
    std::error_code e;
    const auto dossier = std::filesystem::path(chemin).parent_path();
    if (!dossier.empty()) std::filesystem::create_directories(dossier, e);
    if (sqlite3_open_v2(chemin.c_str(), &base_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string raison = base_ ? sqlite3_errmsg(base_) : t::memoire_insuffisante;
        sqlite3_close(base_);
        base_ = nullptr;
        throw ErreurHistorique{t::historique_illisible + visible(chemin) + " : " + raison};
    }
    sqlite3_busy_timeout(base_, 10000);
    try {
        executer("PRAGMA journal_mode=WAL");
        executer("PRAGMA synchronous=FULL");
        executer(schema);
    } catch (...) {
        sqlite3_close(base_);
        base_ = nullptr;
        throw;
    }
}

Historique::~Historique() { sqlite3_close(base_); }

void Historique::executer(const char* sql) const {
    char* erreur = nullptr;
    if (sqlite3_exec(base_, sql, nullptr, nullptr, &erreur) != SQLITE_OK) {
        const std::string raison = erreur ? erreur : sqlite3_errmsg(base_);
        sqlite3_free(erreur);
        throw ErreurHistorique{t::historique_illisible + raison};
    }
}

std::int64_t Historique::inserer(const Appel& a) {
    Requete r(base_,
              "INSERT OR IGNORE INTO appels (cle, heure, numero, absence_numero, nom_reseau, absence_nom, nom_carnet, "
              "norme, controle_ok, source, debut_s, canal, instant) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
              "?11, ?12, ?13)");
    r.texte(1, cle(a));
    r.texte(2, a.heure);
    r.texte(3, a.numero);
    r.entier(4, code(a.absence_numero));
    r.texte(5, a.nom_reseau);
    r.entier(6, code(a.absence_nom));
    r.texte(7, a.nom_carnet);
    r.texte(8, a.norme);
    r.entier(9, a.controle_ok);
    r.texte(10, a.source);
    r.reel(11, a.debut_s);
    r.entier(12, a.canal);
    r.entier(13, instant(a.heure));
    if (sqlite3_step(r.s) != SQLITE_DONE)
        throw ErreurHistorique{t::historique_illisible + std::string(sqlite3_errmsg(base_))};
    return sqlite3_changes(base_) ? sqlite3_last_insert_rowid(base_) : 0;
}

std::int64_t Historique::ajouter(const Appel& a) {
    Transaction tr(base_);
    const auto id = inserer(a);
    tr.valider();
    return id;
}

std::vector<AppelGarde> Historique::appels(const std::string& filtre) const {
    Requete r(base_,
              "SELECT id, heure, numero, absence_numero, nom_reseau, absence_nom, nom_carnet, norme, controle_ok, "
              "source, debut_s, canal FROM appels WHERE ?1 = '' OR instr(lower(numero || ' ' || nom_reseau || ' ' || "
              "nom_carnet), lower(?1)) > 0 ORDER BY instant DESC, id DESC");
    r.texte(1, filtre);
    std::vector<AppelGarde> liste;
    int rc;
    while ((rc = sqlite3_step(r.s)) == SQLITE_ROW) {
        AppelGarde g;
        g.id = sqlite3_column_int64(r.s, 0);
        g.appel.heure = r.colonne(1);
        g.appel.numero = r.colonne(2);
        g.appel.absence_numero = absence(sqlite3_column_int64(r.s, 3));
        g.appel.nom_reseau = r.colonne(4);
        g.appel.absence_nom = absence(sqlite3_column_int64(r.s, 5));
        g.appel.nom_carnet = r.colonne(6);
        g.appel.norme = r.colonne(7);
        g.appel.controle_ok = sqlite3_column_int64(r.s, 8) != 0;
        g.appel.source = r.colonne(9);
        g.appel.debut_s = sqlite3_column_double(r.s, 10);
        g.appel.canal = static_cast<int>(sqlite3_column_int64(r.s, 11));
        liste.push_back(std::move(g));
    }
    if (rc != SQLITE_DONE) throw ErreurHistorique{t::historique_illisible + std::string(sqlite3_errmsg(base_))};
    return liste;
}

int Historique::importer_journal(const std::string& chemin, const std::function<void(Appel&)>& completer) {
    std::ifstream in(chemin, std::ios::binary);
    if (!in) throw ErreurHistorique{t::journal_illisible + visible(chemin)};
    std::string premiere;
    std::getline(in, premiere);
    // Where the last import stopped, unless the file was replaced (rotated): its first line is no longer the same.
    std::int64_t debut = 0;
    {
        Requete r(base_, "SELECT octets, premiere_ligne FROM journaux WHERE chemin = ?1");
        r.texte(1, chemin);
        if (sqlite3_step(r.s) == SQLITE_ROW && r.colonne(1) == premiere) debut = sqlite3_column_int64(r.s, 0);
    }
    std::error_code e;
    if (debut > static_cast<std::int64_t>(std::filesystem::file_size(chemin, e)) || e) debut = 0;  // truncated
    in.clear();
    in.seekg(debut);
    Transaction tr(base_);
    int nouveaux = 0;
    std::int64_t lu = debut;
    for (std::string ligne; std::getline(in, ligne);) {
        if (in.eof()) break;  // a last line without its newline is still being written: read it next time
        lu += static_cast<std::int64_t>(ligne.size()) + 1;
        const auto j = nlohmann::json::parse(ligne, nullptr, false);
        if (j.is_discarded()) continue;
        if (auto a = appel_de_json(j)) {
            if (completer) completer(*a);
            if (inserer(*a)) ++nouveaux;
        }
    }
    Requete r(base_, "INSERT OR REPLACE INTO journaux (chemin, octets, premiere_ligne) VALUES (?1, ?2, ?3)");
    r.texte(1, chemin);
    r.entier(2, lu);
    r.texte(3, premiere);
    if (sqlite3_step(r.s) != SQLITE_DONE)
        throw ErreurHistorique{t::historique_illisible + std::string(sqlite3_errmsg(base_))};
    tr.valider();
    return nouveaux;
}

std::string Historique::verifier() const {
    Requete r(base_, "PRAGMA integrity_check");
    std::string s;
    while (sqlite3_step(r.s) == SQLITE_ROW) s += r.colonne(0);
    return s;
}

}  // namespace appels
