// The saved file, and saves that fail for real: each failure must give its
// text, leave the earlier file byte for byte and leave no temporary file.
#include "dossier_temporaire.h"
#include "exemple.h"
#include "fichiers_essai.h"
#include "processus.h"

#include "platform/erreur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

Scene scene(fs::path chemin, fs::path observe, std::optional<fs::path> ancien = {},
            std::function<void()> apres = {}) {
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

const CasEchec cas_echecs[] = {
    {"DossierEnLectureSeule", "Accès au fichier refusé", {"ancien.wav"}, dossier_en_lecture_seule},
    {"DossierAbsent", "Nom de fichier incorrect", {},
     [](const fs::path& d) { return scene(d / "absent" / "x.wav", d); }},
    {"CheminAuTraversDUnFichier", "Nom de fichier incorrect", {"ancien.wav"},
     [](const fs::path& d) {
         auto ancien = poser_ancien(d);
         return scene(ancien / "x.wav", d, ancien);
     }},
    {"FichierExistantEnLectureSeule", "Accès au fichier refusé", {"ancien.wav"},
     [](const fs::path& d) {
         auto ancien = poser_ancien(d);
         fs::permissions(ancien, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return scene(ancien, d, ancien);
     }},
    {"DossierDonneCommeNom", "Accès au fichier refusé", {"ancien.wav", "sous.wav"},
     [](const fs::path& d) {
         auto ancien = poser_ancien(d);
         fs::create_directory(d / "sous.wav");
         return scene(d / "sous.wav", d, ancien);
     }},
    {"DisquePlein", "Disque plein", {"ancien.wav", "remplissage"}, disque_plein},
    {"SupportEnLectureSeule", "Accès au fichier refusé", {"ancien.wav"}, support_en_lecture_seule},
    {"LimiteDeTailleDeFichier", "Disque plein", {"ancien.wav"}, limite_de_taille},
    {"TropDeFichiersOuverts", "Trop de fichiers ouverts", {"ancien.wav"}, trop_de_fichiers},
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
