// tavolin-cli run as a program: usage errors, the saved file against the
// library's image, phases carried over several pairs, save failures.
#include "dossier_temporaire.h"
#include "exemple.h"
#include "fichiers_essai.h"
#include "processus.h"
#include "tests/commun/capture_son.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tavolin;
using namespace essais;

namespace {

const std::string cli = CHEMIN_TAVOLIN_CLI;

Selecteurs selecteurs(const std::string& date, const std::string& numero) {
    Selecteurs v{};
    std::string chiffres = date + numero;
    for (int k = 0; k < nombre_selecteurs; ++k) v[k] = chiffres[k] - '0';
    return v;
}

struct CasUsage {
    const char* nom;
    std::vector<std::string> arguments;  // "@" stands for the output file
};

void PrintTo(const CasUsage& cas, std::ostream* os) { *os << cas.nom; }

const CasUsage cas_usage[] = {
    {"SansArgument", {}},
    {"SansPaire", {"-o", "@"}},
    {"SansSortie", {"12251830", "0123456789"}},
    {"SortieSansNom", {"12251830", "0123456789", "-o"}},
    {"SortieVide", {"-o", "", "12251830", "0123456789"}},
    {"SortieDeuxFois", {"-o", "@", "-o", "@", "12251830", "0123456789"}},
    {"OptionInconnue", {"-o", "@", "-x", "12251830", "0123456789"}},
    {"DateTropCourte", {"-o", "@", "1225183", "0123456789"}},
    {"DateTropLongue", {"-o", "@", "122518300", "0123456789"}},
    {"DizaineDuMoisHorsPlage", {"-o", "@", "22251830", "0123456789"}},
    {"DizaineDuJourHorsPlage", {"-o", "@", "12451830", "0123456789"}},
    {"DizaineDeLHeureHorsPlage", {"-o", "@", "12253830", "0123456789"}},
    {"DizaineDeLaMinuteHorsPlage", {"-o", "@", "12251860", "0123456789"}},
    {"DateNonNumerique", {"-o", "@", "12a51830", "0123456789"}},
    {"DateSignee", {"-o", "@", "+1251830", "0123456789"}},
    {"NumeroTropCourt", {"-o", "@", "12251830", "012345678"}},
    {"NumeroTropLong", {"-o", "@", "12251830", "01234567890"}},
    {"NumeroNonNumerique", {"-o", "@", "12251830", "01234x6789"}},
    {"PaireIncomplete", {"-o", "@", "12251830", "0123456789", "01010000"}},
    {"SecondePaireFausse", {"-o", "@", "12251830", "0123456789", "01010000", "123"}},
};

class UsageCli : public testing::TestWithParam<CasUsage> {
protected:
    DossierTemporaire dossier;
};

}  // namespace

// Exit 2, a message on standard error, and the output name left as it was.
TEST_P(UsageCli, Statut2EtRienDEcrit) {
    const auto sortie = dossier.chemin / "x.wav";
    const std::vector<std::uint8_t> ancien(100, 0x5A);
    ecrire_fichier(sortie, ancien);
    std::vector<std::string> args = {cli};
    for (const auto& a : GetParam().arguments) args.push_back(a == "@" ? sortie.string() : a);

    auto r = lancer(args);
    EXPECT_EQ(r.statut, 2);
    EXPECT_NE(r.erreurs.find("tavolin-cli : "), std::string::npos) << r.erreurs;
    EXPECT_NE(r.erreurs.find("usage : "), std::string::npos) << r.erreurs;
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(lire_fichier(sortie), ancien);
    EXPECT_EQ(noms_dans(dossier.chemin), (std::vector<std::string>{"x.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Cas, UsageCli, testing::ValuesIn(cas_usage),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(Cli, AidePourLUsage) {
    auto r = lancer({cli, "--help"});
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie.rfind("usage : tavolin-cli", 0), 0u) << r.sortie;
    EXPECT_NE(r.sortie.find("MMJJhhmm NUMERO"), std::string::npos);
    // The other mode is named, with the command that shows its own help.
    EXPECT_NE(
        r.sortie.find("\n  --norme N autre mode : signal ETSI, Bellcore ou DTMF (tavolin-cli --norme etsi --help)\n"),
        std::string::npos)
        << r.sortie;
    EXPECT_EQ(r.erreurs, "");
}

// --version prints the project's version and nothing else, generates nothing.
TEST(Cli, VersionDuProjet) {
    DossierTemporaire dossier;
    const auto sortie = dossier.chemin / "x.wav";
    for (const auto& args :
         {std::vector<std::string>{cli, "--version"},
          std::vector<std::string>{cli, "-o", sortie.string(), "--version", "12251830", "0123456789"}}) {
        auto r = lancer(args);
        EXPECT_EQ(r.statut, 0);
        EXPECT_EQ(r.sortie, std::string("tavolin-cli ") + VERSION_PROJET + "\n");
        EXPECT_EQ(r.erreurs, "");
    }
    EXPECT_TRUE(noms_dans(dossier.chemin).empty());
}

namespace {

struct CasGenerations {
    const char* nom;
    std::vector<std::pair<std::string, std::string>> paires;
};

void PrintTo(const CasGenerations& cas, std::ostream* os) { *os << cas.nom; }

const CasGenerations cas_generations[] = {
    {"Route", {{"12251830", "0123456789"}}},
    {"DateImpossible", {{"19392959", "9999999999"}}},
    {"DeuxFoisLesDefauts", {{"01010000", "0000000000"}, {"01010000", "0000000000"}}},
    {"TroisGenerations", {{"01010000", "0000000000"}, {"19392959", "9999999999"}, {"12251830", "0123456789"}}},
};

class GenerationsCli : public testing::TestWithParam<CasGenerations> {
protected:
    DossierTemporaire dossier;
};

}  // namespace

// The file is what a fresh window would save after the same generations.
TEST_P(GenerationsCli, FichierDeLaFenetre) {
    const auto sortie = dossier.chemin / "x.wav";
    std::vector<std::string> args = {cli, "-o", sortie.string()};
    Generateur g;
    for (const auto& [date, numero] : GetParam().paires) {
        args.push_back(date);
        args.push_back(numero);
        generer(g, selecteurs(date, numero));
    }
    auto r = lancer(args);
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreurs, "");
    auto f = lire_fichier(sortie);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 14678u);
    EXPECT_EQ(*f, image_enregistree(g));
}

INSTANTIATE_TEST_SUITE_P(Cas, GenerationsCli, testing::ValuesIn(cas_generations),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(Cli, LaSecondeGenerationEstDecalee) {
    DossierTemporaire dossier;
    const auto un = dossier.chemin / "1.wav", deux = dossier.chemin / "2.wav";
    ASSERT_EQ(lancer({cli, "-o", un.string(), "01010000", "0000000000"}).statut, 0);
    ASSERT_EQ(lancer({cli, "-o", deux.string(), "01010000", "0000000000", "01010000", "0000000000"}).statut, 0);
    auto a = lire_fichier(un), b = lire_fichier(deux);
    ASSERT_TRUE(a && b);
    EXPECT_EQ((*a)[58], 127);  // from phase 0
    EXPECT_EQ((*b)[58], 190);  // from 150°
}

TEST(Cli, EchecDEnregistrementStatut1EtTexte) {
    DossierTemporaire dossier;
    auto r = lancer({cli, "-o", (dossier.chemin / "absent" / "x.wav").string(), "12251830", "0123456789"});
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreurs, "Nom de fichier incorrect\n");
    EXPECT_EQ(r.sortie, "");
    EXPECT_TRUE(noms_dans(dossier.chemin).empty());
}

// Under a file-size limit the write fails, it does not kill the program.
TEST(Cli, LimiteDeTailleDisquePlein) {
    DossierTemporaire dossier;
    const auto sortie = dossier.chemin / "x.wav";
    auto r = lancer({cli, "-o", sortie.string(), "12251830", "0123456789"}, [] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limite{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limite);
    });
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreurs, "Disque plein\n");
    EXPECT_TRUE(noms_dans(dossier.chemin).empty());
}

// With SDL's disk driver what is played lands in a file: the last generation
// played is the last one of the call, and the image is saved as well.
TEST(Cli, JouerChaqueGeneration) {
    DossierTemporaire dossier;
    const auto joue = dossier.chemin / "joue.raw", sortie = dossier.chemin / "x.wav";
    Generateur g;
    generer(g, valeurs_initiales);
    generer(g, selecteurs("12251830", "0123456789"));
    auto r = lancer({cli, "--jouer", "-o", sortie.string(), "01010000", "0000000000", "12251830", "0123456789"}, [&] {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", joue.c_str(), 1);
    });
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(lire_fichier(sortie), image_enregistree(g));
    auto capture = lire_fichier(joue);
    ASSERT_TRUE(capture);
    const auto son = tests_son::sans_silence_initiale(*capture);
    ASSERT_GE(son.size(), 14619u);
    // The 14619 samples that the header declares, unchanged.
    EXPECT_TRUE(std::equal(son.begin(), son.begin() + 14619, g.image_wav.octets.begin() + 58));
}

TEST(Cli, JouerSansFichier) {
    DossierTemporaire dossier;
    auto r = lancer({cli, "--jouer", "12251830", "0123456789"}, [] { ::setenv("SDL_AUDIODRIVER", "dummy", 1); });
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.erreurs, "");
}

namespace {

std::vector<std::uint8_t> image_route() {
    Generateur g;
    generer(g, selecteurs("12251830", "0123456789"));
    return image_enregistree(g);
}

// Standard output sent to this file for the child.
std::function<void()> sortie_vers(const char* chemin) {
    return [chemin] {
        int fd = ::open(chemin, O_WRONLY);
        if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(126);
    };
}

}  // namespace

// "-o -": the image on standard output, no file named "-".
TEST(Cli, SortieStandardRecoitLImage) {
    DossierTemporaire dossier;
    auto r = lancer({cli, "-o", "-", "12251830", "0123456789"}, [&] {
        if (::chdir(dossier.chemin.c_str()) != 0) ::_exit(126);
    });
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.erreurs, "");
    EXPECT_EQ(std::vector<std::uint8_t>(r.sortie.begin(), r.sortie.end()), image_route());
    EXPECT_TRUE(noms_dans(dossier.chemin).empty());
}

// Never onto a terminal: a pseudo-terminal stands for it.
TEST(Cli, SortieStandardRefuseUnTerminal) {
    int maitre = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(maitre, 0);
    ASSERT_EQ(::grantpt(maitre), 0);
    ASSERT_EQ(::unlockpt(maitre), 0);
    const std::string esclave = ::ptsname(maitre);
    auto r = lancer({cli, "-o", "-", "12251830", "0123456789"}, sortie_vers(esclave.c_str()));
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreurs, "tavolin-cli : l'image WAV n'est pas écrite sur un terminal (rediriger -o -)\n");
    ::fcntl(maitre, F_SETFL, O_NONBLOCK);
    char octet;
    EXPECT_LT(::read(maitre, &octet, 1), 1) << "something reached the terminal";
    ::close(maitre);
}

// A failed write to standard output: a message and status 1.
TEST(Cli, SortieStandardPleine) {
    const std::vector<std::string> appels[] = {{cli, "--help"}, {cli, "-o", "-", "12251830", "0123456789"}};
    for (const auto& appel : appels) {
        auto r = lancer(appel, sortie_vers("/dev/full"));
        EXPECT_EQ(r.statut, 1) << appel[1];
        EXPECT_EQ(r.erreurs, "tavolin-cli : sortie standard : Disque plein\n") << appel[1];
    }
}

// Standard output closed, or a pipe whose reader has gone (SIGPIPE ignored, as a
// shell loop or a supervisor may leave it): each named in French, status 1.
TEST(Cli, SortieStandardFermeeOuSansLecteur) {
    struct Cas {
        const char* nom;
        std::function<void()> avant;
        const char* texte;
    };
    const Cas cas[] = {
        {"fermee", [] { ::close(STDOUT_FILENO); }, "Descripteur de fichier fermé"},
        {"tube sans lecteur",
         [] {
             int tube[2];
             if (::pipe(tube) != 0) ::_exit(120);
             ::close(tube[0]);
             ::dup2(tube[1], STDOUT_FILENO);
             ::signal(SIGPIPE, SIG_IGN);
         },
         "Tube fermé par le lecteur"},
    };
    for (const auto& c : cas) {
        auto r = lancer({cli, "-o", "-", "12251830", "0123456789"}, c.avant);
        EXPECT_EQ(r.statut, 1) << c.nom;
        EXPECT_EQ(r.erreurs, std::string("tavolin-cli : sortie standard : ") + c.texte + "\n") << c.nom;
    }
}

// "--" ends the options: what follows is pairs only.
TEST(Cli, FinDesOptions) {
    DossierTemporaire dossier;
    const auto sortie = dossier.chemin / "x.wav";
    auto r = lancer({cli, "-o", sortie.string(), "--", "12251830", "0123456789"});
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(lire_fichier(sortie), image_route());
    r = lancer({cli, "--", "-o", sortie.string(), "12251830", "0123456789"});
    EXPECT_EQ(r.statut, 2);
    EXPECT_NE(r.erreurs.find("date-heure incorrecte (8 chiffres MMJJhhmm dans leurs plages) : -o"), std::string::npos)
        << r.erreurs;
    r = lancer({cli, "--", "--help"});
    EXPECT_EQ(r.statut, 2);
    EXPECT_EQ(r.sortie, "");
}

// As the fault was met: -o onto a FIFO with a reader, and onto a device node
// with the numbers of /dev/full (made here, never the system's).
TEST(Cli, SortieVersFifoEtPeripherique) {
    DossierTemporaire dossier;
    const auto tube = dossier.chemin / "tube";
    ASSERT_EQ(::mkfifo(tube.c_str(), 0644), 0);
    int lecteur = ::open(tube.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(lecteur, 0);
    auto r = lancer({cli, "-o", tube.string(), "12251830", "0123456789"});
    EXPECT_EQ(r.statut, 0);
    std::vector<std::uint8_t> recu;
    std::uint8_t tampon[4096];
    for (ssize_t n; (n = ::read(lecteur, tampon, sizeof tampon)) > 0;) recu.insert(recu.end(), tampon, tampon + n);
    ::close(lecteur);
    EXPECT_EQ(recu, image_route());

    if (::geteuid() != 0) GTEST_SKIP() << "mknod demande root";
    const auto plein = dossier.chemin / "plein";
    ASSERT_EQ(::mknod(plein.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    r = lancer({cli, "-o", plein.string(), "12251830", "0123456789"});
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreurs, "Disque plein\n");
    struct stat st {};
    ASSERT_EQ(::lstat(plein.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(noms_dans(dossier.chemin), (std::vector<std::string>{"plein", "tube"}));
}
