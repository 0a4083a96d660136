// The history: calls kept once (a journal imported twice, a call heard and logged), a journal read from where
// the last import stopped, a search; and a writer killed with SIGKILL at random moments while calls arrive:
// every call it reported as committed is in the file, which opens and is sound.
#include "analyser/appels/historique.h"

#include "dossier_temporaire.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace appels;

namespace {

nlohmann::json ligne_journal(const std::string& numero, const std::string& nom, double debut,
                             const std::string& heure) {
    nlohmann::json champs = nlohmann::json::array();
    champs.push_back({{"type", 2}, {"libelle", "numéro de l'appelant"}, {"valeur", numero}, {"octets", {}}});
    if (!nom.empty())
        champs.push_back({{"type", 7}, {"libelle", "nom de l'appelant"}, {"valeur", nom}, {"octets", {}}});
    return {{"fichier", "ligne.wav"},
            {"heure", heure},
            {"debut_s", debut},
            {"canal", 1},
            {"norme", "v23"},
            {"controle_ok", true},
            {"libelle_message", "établissement d'appel"},
            {"champs", champs}};
}

Appel appel_numero(int k) {
    Appel a;
    a.heure = "2027-01-01T10:00:00.000+01:00";
    a.numero = "06" + std::to_string(10000000 + k);
    a.source = "essai";
    a.debut_s = k;
    a.norme = "v23";
    a.controle_ok = true;
    return a;
}

TEST(Historique, JournalImporteUneFoisPuisSaSuite) {
    essais::DossierTemporaire d;
    const auto journal = (d.chemin / "appels.jsonl").string();
    {
        std::ofstream f(journal);
        f << ligne_journal("0611111111", "DUPONT", 1.5, "2027-01-01T09:00:00.000+01:00").dump() << '\n'
          << R"({"fichier":"ligne.wav","heure":"2027-01-01T09:00:01.000+01:00","alerte":{"debut_s":2}})" << '\n'
          << "pas du JSON\n"
          << ligne_journal("0622222222", "", 3.5, "2027-01-01T09:00:03.000+01:00").dump() << '\n';
    }
    Historique h((d.chemin / "h" / "historique.sqlite").string());
    EXPECT_EQ(h.importer_journal(journal), 2);
    EXPECT_EQ(h.importer_journal(journal), 0);
    {
        std::ofstream f(journal, std::ios::app);
        f << ligne_journal("0633333333", "MARTIN", 9.5, "2027-01-01T09:00:09.000+01:00").dump() << '\n'
          << ligne_journal("0644444444", "", 10.5, "2027-01-01T09:00:10.000+01:00").dump();  // still being written
    }
    EXPECT_EQ(h.importer_journal(journal), 1);
    { std::ofstream(journal, std::ios::app) << '\n'; }
    EXPECT_EQ(h.importer_journal(journal), 1);
    const auto tous = h.appels();
    ASSERT_EQ(tous.size(), 4u);
    EXPECT_EQ(tous.front().appel.numero, "0644444444");  // newest first
    EXPECT_EQ(tous.back().appel.nom_reseau, "DUPONT");

    // A rotated journal (its first line changed) is read from its start; what was kept stays once.
    {
        std::ofstream f(journal);
        f << ligne_journal("0655555555", "", 1, "2027-01-02T09:00:00.000+01:00").dump() << '\n'
          << ligne_journal("0611111111", "DUPONT", 1.5, "2027-01-01T09:00:00.000+01:00").dump() << '\n';
    }
    EXPECT_EQ(h.importer_journal(journal), 1);
    EXPECT_EQ(h.appels().size(), 5u);
    EXPECT_THROW(h.importer_journal((d.chemin / "absent.jsonl").string()), ErreurHistorique);
}

TEST(Historique, AppelEntenduEtJournaliseGardeUneFois) {
    essais::DossierTemporaire d;
    Historique h((d.chemin / "h.sqlite").string());
    const auto a = appel_de_json(ligne_journal("0611111111", "DUPONT", 1.5, "2027-01-01T09:00:00.000+01:00"));
    ASSERT_TRUE(a);
    EXPECT_GT(h.ajouter(*a), 0);
    EXPECT_EQ(h.ajouter(*a), 0);
    EXPECT_EQ(h.appels().size(), 1u);
}

TEST(Historique, RechercheSurNumeroEtNoms) {
    essais::DossierTemporaire d;
    Historique h((d.chemin / "h.sqlite").string());
    Appel a = appel_numero(1), b = appel_numero(2), c = appel_numero(3);
    a.nom_reseau = "DUPONT";
    b.nom_carnet = "Claire Martin";
    c.numero.clear();
    c.absence_numero = Absence::secret;
    for (const auto& x : {a, b, c}) h.ajouter(x);
    EXPECT_EQ(h.appels("dupont").size(), 1u);
    EXPECT_EQ(h.appels("MARTIN").size(), 1u);
    EXPECT_EQ(h.appels("0610000002").front().appel.nom_carnet, "Claire Martin");
    EXPECT_EQ(h.appels("%").size(), 0u);  // no LIKE pattern
    const auto tous = h.appels();
    ASSERT_EQ(tous.size(), 3u);
    for (const auto& g : tous)
        if (g.appel.numero.empty()) {
            EXPECT_EQ(g.appel.absence_numero, Absence::secret);
        }
}

// Calls on both sides of the autumn change of the clocks: by when they came, not by how the clock read.
TEST(Historique, OrdreAuChangementDHeure) {
    essais::DossierTemporaire d;
    Historique h((d.chemin / "h.sqlite").string());
    const std::pair<const char*, const char*> table[] = {
        {"2026-10-25T02:50:00.000+02:00", "premier"},   // 00:50 UTC
        {"2026-10-25T02:10:00.000+01:00", "deuxieme"},  // 01:10 UTC, the clock went back
        {"2026-10-25T02:30:00.000+01:00", "troisieme"},
    };
    int k = 0;
    for (const auto& [heure, nom] : table) {
        Appel a = appel_numero(++k);
        a.heure = heure;
        a.nom_reseau = nom;
        h.ajouter(a);
    }
    const auto tous = h.appels();
    ASSERT_EQ(tous.size(), 3u);
    EXPECT_EQ(tous[0].appel.nom_reseau, "troisieme");
    EXPECT_EQ(tous[1].appel.nom_reseau, "deuxieme");
    EXPECT_EQ(tous[2].appel.nom_reseau, "premier");
}

// The writer: one call after another, each id written to the pipe once ajouter() returned.
[[noreturn]] void ecrivain(const std::string& chemin, int premier, int fd) {
    try {
        Historique h(chemin);
        for (int k = premier;; ++k) {
            const auto id = h.ajouter(appel_numero(k));
            const std::string l = std::to_string(k) + " " + std::to_string(id) + "\n";
            if (::write(fd, l.data(), l.size()) < 0) ::_exit(3);
        }
    } catch (...) {
        ::_exit(2);
    }
}

TEST(Historique, KillMoinsNeufPendantLesAppels) {
    essais::DossierTemporaire d;
    const auto chemin = (d.chemin / "historique.sqlite").string();
    std::mt19937 alea(std::random_device{}());
    std::set<int> commis;
    int suivant = 0;
    for (int tour = 0; tour < 12; ++tour) {
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        const pid_t p = ::fork();
        ASSERT_GE(p, 0);
        if (p == 0) {
            ::close(tube[0]);
            ecrivain(chemin, suivant, tube[1]);
        }
        ::close(tube[1]);
        ::usleep(std::uniform_int_distribution<int>(5000, 120000)(alea));
        ::kill(p, SIGKILL);
        int statut = 0;
        ::waitpid(p, &statut, 0);
        EXPECT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL) << statut;
        std::string lu;
        char b[4096];
        for (ssize_t n; (n = ::read(tube[0], b, sizeof b)) > 0;) lu.append(b, static_cast<std::size_t>(n));
        ::close(tube[0]);
        std::size_t debut = 0;
        for (std::size_t fin; (fin = lu.find('\n', debut)) != std::string::npos; debut = fin + 1) {
            const int k = std::stoi(lu.substr(debut, fin - debut));
            commis.insert(k);
            suivant = std::max(suivant, k + 1);
        }
        suivant += 1000;  // the call being written when killed may or may not be there: never reused
        Historique h(chemin);
        EXPECT_EQ(h.verifier(), "ok");
        std::set<int> gardes;
        for (const auto& g : h.appels()) gardes.insert(static_cast<int>(g.appel.debut_s));
        for (int k : commis) ASSERT_TRUE(gardes.count(k)) << "appel " << k << " perdu au tour " << tour;
    }
    EXPECT_GT(commis.size(), 0u);
}

}  // namespace
