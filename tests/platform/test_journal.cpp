// The call log under faults: a write cut by a full disk leaves no fragment for the next line to be glued to;
// only a regular file is opened, without waiting and with the true reason; a reopening that fails keeps the
// old file.
#include "dossier_temporaire.h"
#include "fichiers_essai.h"
#include "processus.h"

#include "platform/erreur.h"
#include "platform/journal.h"
#include "platform/textes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace essais;
namespace fs = std::filesystem;
namespace tx = plateforme::textes;

namespace {

std::string contenu(const fs::path& p) {
    const auto o = lire_fichier(p);
    return o ? std::string(o->begin(), o->end()) : std::string("(absent)");
}

// A file-size limit stands for the full disk: the second line is cut by it, the third comes once space is back.
TEST(Journal, LigneCoupeeNeColleRienALaSuivante) {
    DossierTemporaire d;
    const auto chemin = d.chemin / "appels.jsonl";
    const std::string un(100, '1'), deux(300, '2'), trois(100, '3');
    const std::string r = dans_enfant([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        plateforme::Journal j(chemin.string());
        j.ajouter(un);
        rlimit l{};
        ::getrlimit(RLIMIT_FSIZE, &l);
        const rlimit plein{static_cast<rlim_t>(fs::file_size(chemin) + 50), l.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &plein);
        std::string message = "(aucune erreur)";
        try {
            j.ajouter(deux);
        } catch (const plateforme::Erreur& e) {
            message = e.texte();
        }
        ::setrlimit(RLIMIT_FSIZE, &l);
        j.ajouter(trois);
        return message;
    });
    EXPECT_EQ(r, tx::disque_plein);
    EXPECT_EQ(contenu(chemin), un + "\n" + trois + "\n");
}

struct Refus {
    const char* nom;
    // Makes what stands at the path (in the folder d); returns the path given to the log.
    fs::path (*preparer)(const fs::path& d);
    std::string attendu;  // the reason, with the folder's name for a missing one
};

void PrintTo(const Refus& r, std::ostream* o) { *o << r.nom; }

class JournalRefuse : public testing::TestWithParam<Refus> {};

// In a child with an alarm: an open that waits (a FIFO without a reader) fails the case instead of the suite.
TEST_P(JournalRefuse, RaisonJusteSansAttendre) {
    DossierTemporaire d;
    const fs::path chemin = GetParam().preparer(d.chemin);
    std::string attendu = GetParam().attendu;
    if (attendu == "DOSSIER") attendu = tx::dossier_introuvable + (d.chemin / "absent").string();
    const std::string r = dans_enfant([&] {
        ::alarm(5);
        try {
            plateforme::Journal j(chemin.string());
            return std::string("(ouvert)");
        } catch (const plateforme::Erreur& e) {
            return e.texte();
        }
    });
    EXPECT_EQ(r, attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Plateforme, JournalRefuse,
    testing::Values(Refus{"DossierAbsent", [](const fs::path& d) { return d / "absent" / "appels.jsonl"; }, "DOSSIER"},
                    Refus{"Dossier",
                          [](const fs::path& d) {
                              fs::create_directory(d / "appels.jsonl");
                              return d / "appels.jsonl";
                          },
                          tx::journal_dossier},
                    Refus{"FifoSansLecteur",
                          [](const fs::path& d) {
                              ::mkfifo((d / "appels.jsonl").c_str(), 0600);
                              return d / "appels.jsonl";
                          },
                          tx::journal_special},
                    Refus{"FifoAvecLecteur",
                          [](const fs::path& d) {
                              ::mkfifo((d / "appels.jsonl").c_str(), 0600);
                              ::open((d / "appels.jsonl").c_str(), O_RDONLY | O_NONBLOCK);  // kept by the child
                              return d / "appels.jsonl";
                          },
                          tx::journal_special},
                    Refus{"LienSymbolique",
                          [](const fs::path& d) {
                              std::ofstream(d / "vrai.jsonl");
                              fs::create_symlink(d / "vrai.jsonl", d / "appels.jsonl");
                              return d / "appels.jsonl";
                          },
                          tx::journal_lien}),
    [](const testing::TestParamInfo<Refus>& i) { return std::string(i.param.nom); });

// The path turned into a folder between two rotations: the reopening fails with that reason, the lines go on
// into the old file, and once the path is free again the new file takes them.
TEST(Journal, RouvertureManqueeGardeLAncien) {
    DossierTemporaire d;
    const auto chemin = d.chemin / "appels.jsonl", ancien = d.chemin / "appels.jsonl.1";
    plateforme::Journal j(chemin.string());
    j.ajouter("un");
    fs::rename(chemin, ancien);
    fs::create_directory(chemin);
    try {
        j.rouvrir();
        ADD_FAILURE() << "un dossier ouvert comme journal";
    } catch (const plateforme::Erreur& e) {
        EXPECT_EQ(e.texte(), tx::journal_dossier);
    }
    j.ajouter("deux");
    fs::remove(chemin);
    j.rouvrir();
    j.ajouter("trois");
    EXPECT_EQ(contenu(ancien), "un\ndeux\n");
    EXPECT_EQ(contenu(chemin), "trois\n");
}

}  // namespace
