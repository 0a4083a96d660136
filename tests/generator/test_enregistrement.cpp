// The saved file, and saves that fail for real: each failure must give its
// text, leave the earlier file byte for byte and leave no temporary file.
#include "dossier_temporaire.h"
#include "exemple.h"
#include "fichiers_essai.h"
#include "processus.h"

#include "platform/erreur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tavolin;
using namespace essais;

namespace {

std::uint32_t mot32(const std::vector<std::uint8_t>& f, int n) {
    return f[n] | f[n + 1] << 8 | f[n + 2] << 16 | static_cast<std::uint32_t>(f[n + 3]) << 24;
}
std::uint32_t mot16(const std::vector<std::uint8_t>& f, int n) { return f[n] | f[n + 1] << 8; }
std::string texte4(const std::vector<std::uint8_t>& f, int n) { return {f.begin() + n, f.begin() + n + 4}; }

void verifier_entete(const std::vector<std::uint8_t>& f) {
    ASSERT_GE(f.size(), 58u);
    EXPECT_EQ(texte4(f, 0), "RIFF");
    EXPECT_EQ(mot32(f, 4), 14669u);
    EXPECT_EQ(texte4(f, 8), "WAVE");
    EXPECT_EQ(texte4(f, 12), "fmt ");
    EXPECT_EQ(mot32(f, 16), 18u);
    EXPECT_EQ(mot16(f, 20), 1u);  // PCM
    EXPECT_EQ(mot16(f, 22), 1u);  // mono
    EXPECT_EQ(mot32(f, 24), 24000u);
    EXPECT_EQ(mot32(f, 28), 24000u);
    EXPECT_EQ(mot16(f, 32), 1u);
    EXPECT_EQ(mot16(f, 34), 8u);
    EXPECT_EQ(mot16(f, 36), 0u);
    EXPECT_EQ(texte4(f, 38), "fact");
    EXPECT_EQ(mot32(f, 42), 4u);
    EXPECT_EQ(mot32(f, 46), 14619u);
    EXPECT_EQ(texte4(f, 50), "data");
    EXPECT_EQ(mot32(f, 54), 14619u);
}

class Enregistrement : public testing::Test {
protected:
    DossierTemporaire dossier;
    Generateur g;
    fs::path chemin(const char* nom) const { return dossier.chemin / nom; }
};

}  // namespace

TEST_F(Enregistrement, AvantToutGenerationEnteteEtZeros) {
    enregistrer(g, chemin("vide.wav"));
    auto f = lire_fichier(chemin("vide.wav"));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->size(), 14678u);
    verifier_entete(*f);
    EXPECT_TRUE(std::all_of(f->begin() + 58, f->end(), [](int x) { return x == 0; }));
}

TEST_F(Enregistrement, ApresGenerationLImageTelleQuelle) {
    generer(g, valeurs_initiales);
    enregistrer(g, chemin("a.wav"));
    enregistrer(g, chemin("b.wav"));
    enregistrer(g, chemin("a.wav"));  // over itself
    auto a = lire_fichier(chemin("a.wav"));
    auto b = lire_fichier(chemin("b.wav"));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->size(), 14678u);
    verifier_entete(*a);
    EXPECT_EQ(*a, image_enregistree(g));
    EXPECT_EQ(*a, *b);
    EXPECT_EQ((*a)[58], 127);
    EXPECT_TRUE(std::all_of(a->end() - 20, a->end(), [](int x) { return x == 0; }));
    EXPECT_EQ(noms_dans(dossier.chemin), (std::vector<std::string>{"a.wav", "b.wav"}));
}

TEST_F(Enregistrement, DeuxGenerationsDeuxFichiersDifferents) {
    generer(g, valeurs_initiales);
    enregistrer(g, chemin("1.wav"));
    generer(g, valeurs_initiales);
    enregistrer(g, chemin("2.wav"));
    auto a = lire_fichier(chemin("1.wav"));
    auto b = lire_fichier(chemin("2.wav"));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->size(), 14678u);
    ASSERT_EQ(b->size(), 14678u);
    EXPECT_TRUE(std::equal(a->begin(), a->begin() + 58, b->begin()));
    EXPECT_FALSE(std::equal(a->begin() + 58, a->end(), b->begin() + 58));
}

TEST_F(Enregistrement, RemplaceUnFichierPlusLongEtGardeSesDroits) {
    ecrire_fichier(chemin("x.wav"), std::vector<std::uint8_t>(30000, 0xAA));
    fs::permissions(chemin("x.wav"), fs::perms::owner_read | fs::perms::owner_write);
    generer(g, valeurs_max);
    enregistrer(g, chemin("x.wav"));
    EXPECT_EQ(lire_fichier(chemin("x.wav")), image_enregistree(g));
    EXPECT_EQ(fs::status(chemin("x.wav")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(noms_dans(dossier.chemin), (std::vector<std::string>{"x.wav"}));
}

// ---- Failures ----

namespace {

// The scene a case sets in the child process.
struct Scene {
    fs::path chemin;                 // the name given to the save
    fs::path observe;                // the folder whose names are listed afterwards
    std::optional<fs::path> ancien;  // an earlier file that must survive
    std::function<void()> apres;     // undoes a limit before the observation
    std::string saut;                // why the case cannot run here, if it cannot
};

Scene scene(fs::path chemin, fs::path observe, std::optional<fs::path> ancien = {}, std::function<void()> apres = {}) {
    return Scene{std::move(chemin), std::move(observe), std::move(ancien), std::move(apres), {}};
}
Scene sauter(std::string raison) { return Scene{{}, {}, {}, {}, std::move(raison)}; }

// An earlier save of other digits.
std::vector<std::uint8_t> contenu_ancien() {
    Generateur g;
    generer(g, valeurs_max);
    return image_enregistree(g);
}

fs::path poser_ancien(const fs::path& dossier) {
    auto p = dossier / "ancien.wav";
    ecrire_fichier(p, contenu_ancien());
    return p;
}

// A private mount namespace for the child, as root or through a user namespace.
bool espace_de_montage_prive() {
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) return false;
    } else {
        uid_t uid = ::geteuid();
        gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1";
        std::ofstream("/proc/self/gid_map") << gid << ' ' << gid << " 1";
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

struct CasEchec {
    const char* nom;
    const char* texte;
    std::vector<std::string> noms_apres;  // in the observed folder
    std::function<Scene(const fs::path& dossier)> preparer;
};

void PrintTo(const CasEchec& cas, std::ostream* os) { *os << cas.nom; }

Scene dossier_en_lecture_seule(const fs::path& d) {
    auto ancien = poser_ancien(d);
    // The earlier file stays writable, only the folder refuses a new name.
    fs::permissions(ancien, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() != 0) return scene(d / "ancien.wav", d, ancien);
    // Root ignores the folder's mode: save as nobody, observe as root again.
    fs::permissions(d.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    if (::setegid(65534) != 0 || ::seteuid(65534) != 0) return sauter("impossible de devenir nobody");
    return scene(d / "ancien.wav", d, ancien, [] {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    });
}

Scene disque_plein(const fs::path& d) {
    if (!espace_de_montage_prive()) return sauter("pas d'espace de montage privé");
    if (::mount("tmpfs", d.c_str(), "tmpfs", 0, "size=64k") != 0) return sauter("montage tmpfs refusé");
    auto ancien = poser_ancien(d);
    int fd = ::open((d / "remplissage").c_str(), O_WRONLY | O_CREAT, 0644);
    std::vector<char> bloc(4096, 'r');
    while (::write(fd, bloc.data(), bloc.size()) > 0) {
    }
    if (errno != ENOSPC) return sauter("le tmpfs ne se remplit pas");
    ::close(fd);
    return scene(ancien, d, ancien);
}

Scene support_en_lecture_seule(const fs::path& d) {
    auto ancien = poser_ancien(d);
    if (!espace_de_montage_prive()) return sauter("pas d'espace de montage privé");
    if (::mount(d.c_str(), d.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return sauter("montage en lecture seule refusé");
    return scene(ancien, d, ancien);
}

Scene limite_de_taille(const fs::path& d) {
    auto ancien = poser_ancien(d);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit avant{};
    ::getrlimit(RLIMIT_FSIZE, &avant);
    rlimit limite{8192, avant.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    return scene(ancien, d, ancien, [avant] { ::setrlimit(RLIMIT_FSIZE, &avant); });
}

Scene trop_de_fichiers(const fs::path& d) {
    auto ancien = poser_ancien(d);
    // The next descriptor would be the lowest free one: allow none above.
    int libre = ::open("/dev/null", O_RDONLY);
    ::close(libre);
    rlimit avant{};
    ::getrlimit(RLIMIT_NOFILE, &avant);
    rlimit limite{static_cast<rlim_t>(libre), avant.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &limite);
    return scene(ancien, d, ancien, [avant] { ::setrlimit(RLIMIT_NOFILE, &avant); });
}

// A file mounted over the name: the rename over it is refused (EBUSY).
Scene fichier_monte(const fs::path& d) {
    auto ancien = poser_ancien(d);
    auto source = d.parent_path() / "source.wav";
    ecrire_fichier(source, contenu_ancien());
    if (!espace_de_montage_prive()) return sauter("pas d'espace de montage privé");
    if (::mount(source.c_str(), ancien.c_str(), nullptr, MS_BIND, nullptr) != 0) return sauter("montage refusé");
    return scene(ancien, d, ancien);
}

const CasEchec cas_echecs[] = {
    {"DossierEnLectureSeule", "Accès au fichier refusé", {"ancien.wav"}, dossier_en_lecture_seule},
    {"DossierAbsent",
     "Nom de fichier incorrect",
     {},
     [](const fs::path& d) { return scene(d / "absent" / "x.wav", d); }},
    {"CheminAuTraversDUnFichier",
     "Nom de fichier incorrect",
     {"ancien.wav"},
     [](const fs::path& d) {
         auto ancien = poser_ancien(d);
         return scene(ancien / "x.wav", d, ancien);
     }},
    {"FichierExistantEnLectureSeule",
     "Accès au fichier refusé",
     {"ancien.wav"},
     [](const fs::path& d) {
         auto ancien = poser_ancien(d);
         fs::permissions(ancien, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return scene(ancien, d, ancien);
     }},
    {"DossierDonneCommeNom",
     "Accès au fichier refusé",
     {"ancien.wav", "sous.wav"},
     [](const fs::path& d) {
         auto ancien = poser_ancien(d);
         fs::create_directory(d / "sous.wav");
         return scene(d / "sous.wav", d, ancien);
     }},
    {"DisquePlein", "Disque plein", {"ancien.wav", "remplissage"}, disque_plein},
    {"SupportEnLectureSeule", "Accès au fichier refusé", {"ancien.wav"}, support_en_lecture_seule},
    {"LimiteDeTailleDeFichier", "Disque plein", {"ancien.wav"}, limite_de_taille},
    {"TropDeFichiersOuverts", "Trop de fichiers ouverts", {"ancien.wav"}, trop_de_fichiers},
    {"FichierMonteSurLeNom", "Accès au fichier refusé", {"ancien.wav"}, fichier_monte},
    {"NomDe256Octets",
     "Nom de fichier incorrect",
     {},
     [](const fs::path& d) { return scene(d / std::string(256, 'n'), d); }},
    {"BoucleDeLiens",
     "Nom de fichier incorrect",
     {"a.wav", "b.wav"},
     [](const fs::path& d) {
         fs::create_symlink("b.wav", d / "a.wav");
         fs::create_symlink("a.wav", d / "b.wav");
         return scene(d / "a.wav", d);
     }},
    {"LienVersUnFichierEnLectureSeule",
     "Accès au fichier refusé",
     {"ancien.wav", "lien.wav"},
     [](const fs::path& d) {
         auto ancien = poser_ancien(d);
         fs::permissions(ancien, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         fs::create_symlink("ancien.wav", d / "lien.wav");
         return scene(d / "lien.wav", d, ancien);
     }},
    {"LienVersUnDossier",
     "Accès au fichier refusé",
     {"ancien.wav", "lien.wav", "sous"},
     [](const fs::path& d) {
         auto ancien = poser_ancien(d);
         fs::create_directory(d / "sous");
         fs::create_symlink("sous", d / "lien.wav");
         return scene(d / "lien.wav", d, ancien);
     }},
    {"FifoSansLecteur",
     "Aucun lecteur sur le tube ou périphérique absent",
     {"ancien.wav", "tube.wav"},
     [](const fs::path& d) {
         auto ancien = poser_ancien(d);
         ::mkfifo((d / "tube.wav").c_str(), 0644);
         return scene(d / "tube.wav", d, ancien);
     }},
};

// What the child saw, one item a line: the error text, whether the earlier
// file is intact ("intact", "abîmé" or "-"), then the names in the folder.
std::string essayer(const CasEchec& cas, const fs::path& base) {
    auto d = base / "d";
    fs::create_directory(d);
    Scene s = cas.preparer(d);
    if (!s.saut.empty()) return "SAUT\n" + s.saut;

    Generateur g;
    generer(g, valeurs_initiales);
    std::string texte = "(aucune erreur)";
    try {
        enregistrer(g, s.chemin.string());
    } catch (const plateforme::Erreur& e) {
        texte = e.texte();
    }
    if (s.apres) s.apres();

    std::ostringstream constat;
    constat << texte << '\n';
    if (s.ancien)
        constat << (lire_fichier(*s.ancien) == contenu_ancien() ? "intact" : "abîmé") << '\n';
    else
        constat << "-\n";
    for (const auto& nom : noms_dans(s.observe)) constat << nom << '\n';
    return constat.str();
}

class EchecEnregistrement : public testing::TestWithParam<CasEchec> {
protected:
    DossierTemporaire dossier;
};

}  // namespace

TEST_P(EchecEnregistrement, TexteAncienFichierIntactPasDeTemporaire) {
    const auto& cas = GetParam();
    std::istringstream constat(dans_enfant([&] { return essayer(cas, dossier.chemin); }));
    std::string texte, ancien, nom;
    std::getline(constat, texte);
    std::getline(constat, ancien);
    if (texte == "SAUT") GTEST_SKIP() << ancien;
    std::vector<std::string> noms;
    while (std::getline(constat, nom)) noms.push_back(nom);

    EXPECT_EQ(texte, cas.texte);
    if (std::find(noms.begin(), noms.end(), "ancien.wav") != noms.end()) {
        EXPECT_EQ(ancien, "intact");
    }
    EXPECT_EQ(noms, cas.noms_apres);
}

INSTANTIATE_TEST_SUITE_P(Cas, EchecEnregistrement, testing::ValuesIn(cas_echecs),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---- Names that are not plain files ----

namespace {

// Whatever is waiting in a FIFO opened without blocking.
std::vector<std::uint8_t> vider(int fd) {
    std::vector<std::uint8_t> lus;
    std::uint8_t tampon[4096];
    for (ssize_t n; (n = ::read(fd, tampon, sizeof tampon)) > 0;) lus.insert(lus.end(), tampon, tampon + n);
    return lus;
}

class Special : public Enregistrement {
protected:
    void SetUp() override { generer(g, valeurs_initiales); }
};

}  // namespace

// The FIFO's reader receives the file; the FIFO stays a FIFO.
TEST_F(Special, FifoAvecLecteurRecoitLeFichier) {
    ASSERT_EQ(::mkfifo(chemin("tube.wav").c_str(), 0644), 0);
    int lecteur = ::open(chemin("tube.wav").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(lecteur, 0);
    enregistrer(g, chemin("tube.wav"));
    EXPECT_EQ(vider(lecteur), image_enregistree(g));
    ::close(lecteur);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(chemin("tube.wav"))));
    EXPECT_EQ(noms_dans(dossier.chemin), (std::vector<std::string>{"tube.wav"}));
}

namespace {

struct CasPeripherique {
    const char* nom;
    unsigned majeur, mineur;
    const char* texte;  // "" for a save that works
};

void PrintTo(const CasPeripherique& c, std::ostream* os) { *os << c.nom; }

class Peripherique : public Special, public testing::WithParamInterface<CasPeripherique> {};

}  // namespace

// A device node made here with the numbers of the system's /dev/full and
// /dev/null: written into, its errors shown, never replaced by a file.
TEST_P(Peripherique, EcritDedansJamaisRemplace) {
    if (::geteuid() != 0) GTEST_SKIP() << "mknod demande root";
    const auto& c = GetParam();
    const auto noeud = chemin("noeud.wav");
    ASSERT_EQ(::mknod(noeud.c_str(), S_IFCHR | 0666, makedev(c.majeur, c.mineur)), 0) << std::strerror(errno);
    std::string texte;
    try {
        enregistrer(g, noeud);
    } catch (const plateforme::Erreur& e) {
        texte = e.texte();
    }
    EXPECT_EQ(texte, c.texte);
    struct stat st {};
    ASSERT_EQ(::lstat(noeud.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(c.majeur, c.mineur));
    EXPECT_EQ(noms_dans(dossier.chemin), (std::vector<std::string>{"noeud.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Cas, Peripherique,
                         testing::Values(CasPeripherique{"Plein", 1, 7, "Disque plein"},
                                         CasPeripherique{"Nul", 1, 3, ""}),
                         [](const auto& info) { return std::string(info.param.nom); });

namespace {

struct CasLien {
    const char* nom;
    std::vector<std::pair<const char*, const char*>> liens;  // name, what it points to
    const char* donne;                                       // the name given to the save
    const char* cible;                                       // the file that receives the image
    bool cible_existe;
};

void PrintTo(const CasLien& c, std::ostream* os) { *os << c.nom; }

class Lien : public Special, public testing::WithParamInterface<CasLien> {};

// Every file and link under the folder, with a link's text.
std::vector<std::string> arbre(const fs::path& racine) {
    std::vector<std::string> v;
    for (const auto& e : fs::recursive_directory_iterator(racine)) {
        std::string nom = e.path().lexically_relative(racine).string();
        if (e.is_symlink()) nom += " -> " + fs::read_symlink(e.path()).string();
        v.push_back(nom);
    }
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

// The link is followed to its final target, which is replaced; the links
// stay as they were and nothing else is left in any folder.
TEST_P(Lien, LaCibleEstRemplaceeLesLiensRestent) {
    const auto& c = GetParam();
    fs::create_directories(chemin("liens"));
    fs::create_directories(chemin("cibles"));
    const auto cible = dossier.chemin / c.cible;
    if (c.cible_existe) {
        ecrire_fichier(cible, std::vector<std::uint8_t>(100, 0x5A));
        fs::permissions(cible, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    for (const auto& [nom, vers] : c.liens) fs::create_symlink(vers, dossier.chemin / nom);
    auto avant = arbre(dossier.chemin);
    if (!c.cible_existe) avant.push_back(c.cible);
    std::sort(avant.begin(), avant.end());

    enregistrer(g, (dossier.chemin / c.donne).string());
    EXPECT_EQ(lire_fichier(cible), image_enregistree(g));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cible)));
    EXPECT_EQ(arbre(dossier.chemin), avant);
    if (c.cible_existe) {
        EXPECT_EQ(fs::status(cible).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Lien,
    testing::Values(
        CasLien{"Relatif", {{"lien.wav", "cibles/x.wav"}}, "lien.wav", "cibles/x.wav", true},
        CasLien{"RelatifDepuisSonDossier", {{"liens/l.wav", "../cibles/x.wav"}}, "liens/l.wav", "cibles/x.wav", true},
        CasLien{"Chaine",
                {{"liens/a.wav", "b.wav"}, {"liens/b.wav", "../c.wav"}, {"c.wav", "cibles/x.wav"}},
                "liens/a.wav",
                "cibles/x.wav",
                true},
        CasLien{"Pendant", {{"liens/l.wav", "../cibles/nouveau.wav"}}, "liens/l.wav", "cibles/nouveau.wav", false},
        CasLien{"ParUnDossierLie", {{"dossier_lie", "cibles"}}, "dossier_lie/x.wav", "cibles/x.wav", true}),
    [](const auto& info) { return std::string(info.param.nom); });

// An absolute link, whose text is only known here.
TEST_F(Special, LienAbsolu) {
    fs::create_directories(chemin("cibles"));
    ecrire_fichier(chemin("cibles") / "x.wav", std::vector<std::uint8_t>(10, 1));
    fs::create_symlink(chemin("cibles") / "x.wav", chemin("l.wav"));
    enregistrer(g, chemin("l.wav"));
    EXPECT_EQ(lire_fichier(chemin("cibles") / "x.wav"), image_enregistree(g));
    EXPECT_EQ(fs::read_symlink(chemin("l.wav")), chemin("cibles") / "x.wav");
    EXPECT_EQ(noms_dans(chemin("cibles")), (std::vector<std::string>{"x.wav"}));
}

namespace {

struct CasNom {
    const char* nom;
    std::string fichier;
};

std::string nom_du_cas(const CasNom& c) { return c.nom ? c.nom : "Octets" + std::to_string(c.fichier.size()); }
void PrintTo(const CasNom& c, std::ostream* os) { *os << nom_du_cas(c); }

std::vector<CasNom> cas_noms() {
    std::vector<CasNom> v;
    for (std::size_t n = 248; n <= 255; ++n) v.push_back({nullptr, std::string(n - 4, 'a') + ".wav"});
    // Two-byte letters: the temporary name is cut between two of them.
    std::string accents;
    while (accents.size() + 2 <= 251) accents += "é";
    v.push_back({"Accents", "x" + accents + ".wav"});
    return v;
}

class NomLong : public Special, public testing::WithParamInterface<CasNom> {};

}  // namespace

// Names up to the longest a folder holds save, and replace, like any other.
TEST_P(NomLong, SEnregistreEtSeRemplace) {
    const auto& f = GetParam().fichier;
    ASSERT_LE(f.size(), 255u);
    enregistrer(g, chemin(f.c_str()));
    generer(g, valeurs_max);
    enregistrer(g, chemin(f.c_str()));
    EXPECT_EQ(lire_fichier(chemin(f.c_str())), image_enregistree(g));
    EXPECT_EQ(noms_dans(dossier.chemin), std::vector<std::string>{f});
}

INSTANTIATE_TEST_SUITE_P(Cas, NomLong, testing::ValuesIn(cas_noms()),
                         [](const auto& info) { return nom_du_cas(info.param); });

// Root replaces a file of another owner: owner, group and mode stay.
TEST_F(Special, GardeProprietaireEtGroupe) {
    if (::geteuid() != 0) GTEST_SKIP() << "changer de propriétaire demande root";
    ecrire_fichier(chemin("x.wav"), std::vector<std::uint8_t>(10, 1));
    ASSERT_EQ(::chown(chemin("x.wav").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(chemin("x.wav").c_str(), 0640), 0);
    enregistrer(g, chemin("x.wav"));
    struct stat st {};
    ASSERT_EQ(::stat(chemin("x.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(lire_fichier(chemin("x.wav")), image_enregistree(g));
}

namespace {

// The umask as /proc shows it, read without changing it.
std::string umask_vu() {
    std::ifstream f("/proc/self/status");
    for (std::string ligne; std::getline(f, ligne);)
        if (ligne.rfind("Umask:", 0) == 0) return ligne;
    return "?";
}

}  // namespace

// A new file gets 0666 less the umask, and the umask is never changed on the
// way, not even for a moment that another thread could see.
TEST_F(Special, NouveauFichierSelonLUmaskSansLeChanger) {
    const std::string constat = dans_enfant([&] {
        ::umask(027);
        const std::string attendu = umask_vu();
        std::atomic<bool> fin = false;
        std::atomic<int> changes = 0, lectures = 0;
        std::thread guet([&] {
            while (!fin) {
                if (umask_vu() != attendu) ++changes;
                ++lectures;
            }
        });
        for (int k = 0; k < 200; ++k) {
            fs::remove(chemin("n.wav"));
            enregistrer(g, chemin("n.wav"));
        }
        fin = true;
        guet.join();
        std::ostringstream o;
        o << std::oct << static_cast<unsigned>(fs::status(chemin("n.wav")).permissions() & fs::perms::all) << ' '
          << (lectures > 0 ? "lu" : "non lu") << ' ' << std::dec << changes;
        return o.str();
    });
    EXPECT_EQ(constat, "640 lu 0");
}

// ---- Signals during a save ----

namespace {

enum class Cible { programme, bibliotheque };

struct CasSignal {
    const char* nom;
    int signal;
    Cible cible;
};

void PrintTo(const CasSignal& c, std::ostream* os) { *os << c.nom; }

class Signal : public Enregistrement, public testing::WithParamInterface<CasSignal> {};

}  // namespace

// Killed at any moment of a save: the old file is whole (old or new), and no
// temporary file is ever left. The library case has a second thread that does
// not block the signal, as a window's threads do.
TEST_P(Signal, PasDeTemporaireAncienFichierEntier) {
    const auto& c = GetParam();
    const auto ancien = contenu_ancien();
    generer(g, valeurs_initiales);
    const auto nouveau = image_enregistree(g);
    const auto fichier = chemin("x.wav");
    std::mt19937 hasard(12345);
    // The program is killed at a moment drawn over the length of a whole run.
    auto debut = std::chrono::steady_clock::now();
    ASSERT_EQ(lancer({CHEMIN_TAVOLIN_CLI, "-o", fichier.string(), "01010000", "0000000000"}).statut, 0);
    const auto duree = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - debut);
    const auto fenetre = c.cible == Cible::programme ? duree.count() + 1 : 2000;
    int tues = 0;
    for (int essai = 0; essai < 200; ++essai) {
        ecrire_fichier(fichier, ancien);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(c.signal, SIG_DFL);  // a background shell may have left SIGINT ignored
            ::alarm(30);                     // never outlives a test that failed
            if (c.cible == Cible::programme) {
                std::vector<char*> argv = {const_cast<char*>(CHEMIN_TAVOLIN_CLI), const_cast<char*>("-o"),
                                           const_cast<char*>(fichier.c_str()),    const_cast<char*>("01010000"),
                                           const_cast<char*>("0000000000"),       nullptr};
                ::execv(argv[0], argv.data());
                ::_exit(127);
            }
            std::thread([] {
                for (;;) ::pause();
            }).detach();
            // A save that the other thread's handler cut short fails: the
            // signal ends the process a moment later, nothing else may run.
            for (;;) try {
                    enregistrer(g, fichier);
                } catch (...) {
                    for (;;) ::pause();
                }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(hasard() % fenetre));
        ::kill(pid, c.signal);
        int etat = 0;
        ::waitpid(pid, &etat, 0);
        if (WIFSIGNALED(etat)) {
            ++tues;
            EXPECT_EQ(WTERMSIG(etat), c.signal);
        }
        const auto reste = lire_fichier(fichier);
        ASSERT_TRUE(reste == ancien || reste == nouveau) << "essai " << essai;
        ASSERT_EQ(noms_dans(dossier.chemin), std::vector<std::string>{"x.wav"}) << "essai " << essai;
    }
    EXPECT_GT(tues, 0);
}

INSTANTIATE_TEST_SUITE_P(Cas, Signal,
                         testing::Values(CasSignal{"ProgrammeSIGINT", SIGINT, Cible::programme},
                                         CasSignal{"ProgrammeSIGTERM", SIGTERM, Cible::programme},
                                         CasSignal{"ProgrammeSIGUSR1", SIGUSR1, Cible::programme},
                                         CasSignal{"ProgrammeSIGUSR2", SIGUSR2, Cible::programme},
                                         CasSignal{"ProgrammeSIGALRM", SIGALRM, Cible::programme},
                                         CasSignal{"ProgrammeSIGPIPE", SIGPIPE, Cible::programme},
                                         CasSignal{"BibliothequeSIGINT", SIGINT, Cible::bibliotheque},
                                         CasSignal{"BibliothequeSIGTERM", SIGTERM, Cible::bibliotheque},
                                         CasSignal{"BibliothequeSIGUSR1", SIGUSR1, Cible::bibliotheque},
                                         CasSignal{"BibliothequeSIGPIPE", SIGPIPE, Cible::bibliotheque}),
                         [](const auto& info) { return std::string(info.param.nom); });
