// Files that cannot be read, or only read: the texts of the error box, and a
// read-only file analysed like any other. Cases that depend on access rights
// run in a child without root's privileges.
#include "outils_analyse.h"

#include "platform/textes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace essais;
namespace textes = plateforme::textes;

namespace {

std::string analyser_chemin(const fs::path& chemin) {
    ostrevy::Progression barre;
    return resume(ostrevy::analyser_fichier(chemin.string(), barre));
}

// Runs the analysis as an ordinary user: root reads and writes every file.
std::string analyser_sans_privileges(const fs::path& chemin) {
    return dans_enfant([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("setuid");
        return analyser_chemin(chemin);
    });
}

}  // namespace

class Erreurs : public testing::Test {
protected:
    void SetUp() override {
        fs::permissions(dossier.chemin, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fichier = fichier_generateur(selecteurs_exemple);
        ecrire_fichier(dossier.chemin / "route.wav", fichier.octets);
        attendu = resume([&] {
            ostrevy::Progression b;
            return ostrevy::analyser_octets(fichier.octets, b);
        }());
    }
    DossierTemporaire dossier;
    FichierGenere fichier;
    std::string attendu;
};

TEST_F(Erreurs, TextesDesFichiersIntrouvables) {
    const std::pair<fs::path, std::string> cas[] = {
        {dossier.chemin / "absent.wav", textes::fichier_introuvable},
        {dossier.chemin / "absent" / "x.wav", textes::nom_incorrect},
        {dossier.chemin, textes::acces_refuse},
    };
    for (const auto& [chemin, texte] : cas) EXPECT_EQ(analyser_chemin(chemin), "erreur " + texte) << chemin;

    fs::create_symlink("boucle", dossier.chemin / "boucle");
    EXPECT_EQ(analyser_chemin(dossier.chemin / "boucle"), "erreur Erreur E/S 40");
}

TEST_F(Erreurs, FichierEnLectureSeuleAnalyseEtInchange) {
    auto chemin = dossier.chemin / "route.wav";
    fs::permissions(chemin, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(analyser_sans_privileges(chemin), attendu);
    EXPECT_EQ(analyser_chemin(chemin), attendu);
    EXPECT_EQ(lire_fichier(chemin), fichier.octets);
}

TEST_F(Erreurs, FichierIllisible) {
    auto chemin = dossier.chemin / "route.wav";
    fs::permissions(chemin, fs::perms::owner_write);
    EXPECT_EQ(analyser_sans_privileges(chemin), "erreur " + std::string(textes::acces_refuse));
}

TEST_F(Erreurs, MemoireInsuffisante) {
    // A sparse file of 1.5 GB under a 512 MB address-space limit.
    auto chemin = dossier.chemin / "enorme.wav";
    ecrire_fichier(chemin, fichier.octets);
    fs::resize_file(chemin, 1536u << 20);
    auto texte = dans_enfant([&] {
        rlimit limite{512u << 20, 512u << 20};
        ::setrlimit(RLIMIT_AS, &limite);
        return analyser_chemin(chemin);
    });
    EXPECT_EQ(texte, "erreur " + std::string(textes::memoire_insuffisante));
}
