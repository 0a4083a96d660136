// tavolin-cli --norme run as a program: refused options and fields (exit 2,
// a French message naming the option, nothing written), the help, each
// format written and read back, standard output piped into sox, the save
// failure, playback, and the MMJJhhmm NUMERO mode left as it was.
#include "dossier_temporaire.h"
#include "exemple.h"
#include "fichiers_essai.h"
#include "outils_normes.h"
#include "processus.h"

#include "standards/alerte.h"
#include "standards/ecriture_formats.h"
#include "standards/signal_normes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace essais;
using namespace essais_normes;

namespace {

const std::string cli = CHEMIN_TAVOLIN_CLI;

struct CasRefus {
    const char* nom;
    std::vector<std::string> arguments;  // "@" stands for the output file
    const char* option;                  // named in the message
};

void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

const CasRefus cas_refus[] = {
    {"NormeInconnue", {"--norme", "v23", "-o", "@"}, "--norme"},
    {"NormeSansValeur", {"-o", "@", "--norme"}, "--norme"},
    {"NomTropLongBellcore", {"--norme", "bellcore", "--nom", "ABCDEFGHIJKLMNOP", "-o", "@"}, "--nom"},
    {"NomTropLongEtsi", {"--norme", "etsi", "--nom", std::string(51, 'A'), "-o", "@"}, "--nom"},
    {"NomEnSdmf", {"--norme", "bellcore", "--trame", "sdmf", "--numero", "1", "--nom", "A", "-o", "@"}, "--nom"},
    {"NumeroNonNumerique", {"--norme", "etsi", "--numero", "01234x6789", "-o", "@"}, "--numero"},
    {"NumeroTropLong", {"--norme", "etsi", "--numero", "012345678901234567890", "-o", "@"}, "--numero"},
    {"FrequenceTropBasse", {"--norme", "etsi", "--numero", "1", "--freq", "7999", "-o", "@"}, "--freq"},
    {"FrequenceTropHaute", {"--norme", "etsi", "--numero", "1", "--freq", "96001", "-o", "@"}, "--freq"},
    {"FrequenceNonNumerique", {"--norme", "etsi", "--numero", "1", "--freq", "8k", "-o", "@"}, "--freq"},
    {"DateIncorrecte", {"--norme", "etsi", "--date", "13011200", "-o", "@"}, "--date"},
    {"DateEtSansDate", {"--norme", "etsi", "--date", "12011200", "--sans-date", "-o", "@"}, "--sans-date"},
    {"DateEnSdmfAttente",
     {"--norme", "bellcore", "--trame", "sdmf", "--message", "attente", "--date", "12011200", "-o", "@"},
     "--date"},
    {"DateEnDtmf", {"--norme", "dtmf", "--numero", "1", "--date", "12011200", "-o", "@"}, "--date"},
    {"BitsArretZero", {"--norme", "etsi", "--numero", "1", "--bits-arret", "0", "-o", "@"}, "--bits-arret"},
    {"BitsArretOnze", {"--norme", "bellcore", "--numero", "1", "--bits-arret", "11", "-o", "@"}, "--bits-arret"},
    {"BitsArretNonNumerique", {"--norme", "ntt", "--numero", "1", "--bits-arret", "2x", "-o", "@"}, "--bits-arret"},
    {"BitsArretEnDtmf", {"--norme", "dtmf", "--numero", "1", "--bits-arret", "2", "-o", "@"}, "--bits-arret"},
    {"BitsArretEnTdd", {"--norme", "tdd", "--texte", "A", "--bits-arret", "2", "-o", "@"}, "--bits-arret"},
    {"FormatInconnu", {"--norme", "etsi", "--numero", "1", "--format", "mp3", "-o", "@"}, "--format"},
    {"NiveauPositif", {"--norme", "etsi", "--numero", "1", "--niveau", "3", "-o", "@"}, "--niveau"},
    {"NiveauDbm0TropHaut", {"--norme", "etsi", "--numero", "1", "--niveau-dbm0", "4", "-o", "@"}, "--niveau-dbm0"},
    {"DeuxNiveaux", {"--norme", "etsi", "--niveau", "-3", "--niveau-dbm0", "-3", "-o", "@"}, "--niveau"},
    {"BruitNonNumerique", {"--norme", "etsi", "--numero", "1", "--bruit", "fort", "-o", "@"}, "--bruit"},
    {"EcartFreqTropGrand", {"--norme", "etsi", "--numero", "1", "--ecart-freq", "25", "-o", "@"}, "--ecart-freq"},
    {"ContinuTropGrand", {"--norme", "etsi", "--numero", "1", "--continu", "1.5", "-o", "@"}, "--continu"},
    {"ParamNonHexa", {"--norme", "etsi", "--param", "0Z", "-o", "@"}, "--param"},
    {"LongueurTropGrande", {"--norme", "etsi", "--longueur", "256", "-o", "@"}, "--longueur"},
    {"TrameEnEtsi", {"--norme", "etsi", "--trame", "sdmf", "-o", "@"}, "--trame"},
    {"TypeAppelEnBellcore", {"--norme", "bellcore", "--type-appel", "1", "-o", "@"}, "--type-appel"},
    {"IndicateurSansAttente", {"--norme", "etsi", "--indicateur", "actif", "-o", "@"}, "--indicateur"},
    {"DebutDtmfIncorrect", {"--norme", "dtmf", "--numero", "1", "--debut", "E", "-o", "@"}, "--debut"},
    {"NomEnDtmf", {"--norme", "dtmf", "--numero", "1", "--nom", "A", "-o", "@"}, "--nom"},
    {"OptionInconnue", {"--norme", "etsi", "--vitesse", "2", "-o", "@"}, "--vitesse"},
    {"OptionDeuxFois", {"--norme", "etsi", "--numero", "1", "--numero", "2", "-o", "@"}, "--numero"},
    {"ValeurManquante", {"--norme", "etsi", "-o", "@", "--numero"}, "--numero"},
    {"SansSortie", {"--norme", "etsi", "--numero", "1"}, "-o"},
    {"SignalTropLong",
     {"--norme", "etsi", "--numero", "1", "--nombre", "100", "--intervalle", "6500", "-o", "@"},
     "--nombre"},
    {"ArgumentEnTrop", {"--norme", "etsi", "12251830", "-o", "@"}, "12251830"},
    {"DateEnNtt", {"--norme", "ntt", "--numero", "1", "--date", "12011200", "-o", "@"}, "--date"},
    {"NomEnNtt", {"--norme", "ntt", "--numero", "1", "--nom", "A", "-o", "@"}, "--nom"},
    {"AbsenceInconnueEnNtt", {"--norme", "ntt", "--absence-numero", "X", "-o", "@"}, "--absence-numero"},
    {"AbsenceNttEnEtsi", {"--norme", "etsi", "--absence-numero", "C", "-o", "@"}, "--absence-numero"},
    {"NumeroAppeleEnEtsi", {"--norme", "etsi", "--numero", "1", "--numero-appele", "2", "-o", "@"}, "--numero-appele"},
    {"NumeroAppeleNonNumerique", {"--norme", "ntt", "--numero-appele", "12a", "-o", "@"}, "--numero-appele"},
    {"MessageTropLongEnNtt",
     {"--norme", "ntt", "--numero", "1", "--param", "05" + std::string(250, 'A'), "-o", "@"},
     "--param"},
    {"VarianteInconnue", {"--norme", "dtmf", "--numero", "1", "--variante", "bresil", "-o", "@"}, "--variante"},
    {"VarianteEtDebut",
     {"--norme", "dtmf", "--numero", "1", "--debut", "D", "--variante", "a-c", "-o", "@"},
     "--variante"},
    {"VarianteEnEtsi", {"--norme", "etsi", "--numero", "1", "--variante", "a-c", "-o", "@"}, "--variante"},
    {"RenvoiSansVariante", {"--norme", "dtmf", "--numero", "1", "--renvoi", "2", "-o", "@"}, "--renvoi"},
    {"RenvoiHorsAc", {"--norme", "dtmf", "--numero", "1", "--variante", "d-c", "--renvoi", "2", "-o", "@"}, "--renvoi"},
    {"RenvoiNonNumerique", {"--norme", "dtmf", "--variante", "a-c", "--renvoi", "06x1", "-o", "@"}, "--renvoi"},
    {"AbsenceSansCodeDansLaForme",
     {"--norme", "dtmf", "--variante", "diese", "--absence-numero", "O", "-o", "@"},
     "--absence-numero"},
    {"AbsenceInternationaleHorsADiese",
     {"--norme", "dtmf", "--variante", "a-c", "--absence-numero", "I", "-o", "@"},
     "--absence-numero"},
    {"NumeroManquantDansLaForme", {"--norme", "dtmf", "--variante", "d-c", "-o", "@"}, "--numero"},
    {"SequenceInconnue", {"--norme", "etsi", "--sequence", "type3", "-o", "@"}, "--sequence"},
    {"SequenceBtEnBellcore", {"--norme", "bellcore", "--sequence", "bt", "-o", "@"}, "--sequence"},
    {"SequenceType2EnDtmf", {"--norme", "dtmf", "--numero", "1", "--sequence", "type2", "-o", "@"}, "--sequence"},
    {"AcquittementInconnu",
     {"--norme", "etsi", "--sequence", "type2", "--acquittement", "B", "-o", "@"},
     "--acquittement"},
    {"DureeAlerteNulle",
     {"--norme", "etsi", "--sequence", "type2", "--duree-alerte", "0", "-o", "@"},
     "--duree-alerte"},
    {"TorsionTropGrande",
     {"--norme", "etsi", "--sequence", "type2", "--torsion-alerte", "21", "-o", "@"},
     "--torsion-alerte"},
    {"CadenceVide", {"--norme", "etsi", "--sonneries-avant", "1", "--cadence", "400,,200", "-o", "@"}, "--cadence"},
    {"CadenceTropCourte", {"--norme", "etsi", "--sonneries-avant", "1", "--cadence", "5", "-o", "@"}, "--cadence"},
    {"SonneriesTropNombreuses", {"--norme", "etsi", "--sonneries-apres", "21", "-o", "@"}, "--sonneries-apres"},
    {"SonneriesTropLongues",
     {"--norme", "etsi", "--sonneries-avant", "20", "--sonneries-apres", "20", "--cadence", "10000,10000", "-o", "@"},
     "--sonneries-avant"},
    {"AlerteSansSequence", {"--norme", "etsi", "--duree-alerte", "90", "-o", "@"}, "--duree-alerte"},
    {"AcquittementEnBt", {"--norme", "etsi", "--sequence", "bt", "--acquittement", "A", "-o", "@"}, "--acquittement"},
    {"CadenceSansSonnerie", {"--norme", "etsi", "--cadence", "400,200", "-o", "@"}, "--cadence"},
    {"ApresSonnerieSansSonnerieAvant",
     {"--norme", "etsi", "--sonneries-apres", "1", "--apres-sonnerie", "100", "-o", "@"},
     "--apres-sonnerie"},
    {"TexteHorsTdd", {"--norme", "etsi", "--texte", "A", "-o", "@"}, "--texte"},
    {"TddSansTexte", {"--norme", "tdd", "-o", "@"}, "--texte"},
    {"TddCaractereSansCode", {"--norme", "tdd", "--texte", "A%B", "-o", "@"}, "--texte"},
    {"TddDebitInconnu", {"--norme", "tdd", "--texte", "A", "--debit-tdd", "75", "-o", "@"}, "--debit-tdd"},
    {"TddAvecNumero", {"--norme", "tdd", "--texte", "A", "--numero", "1", "-o", "@"}, "--numero"},
    {"TddAvecNumeroAppele", {"--norme", "tdd", "--texte", "A", "--numero-appele", "1", "-o", "@"}, "--numero-appele"},
    {"TddAvecVariante", {"--norme", "tdd", "--texte", "A", "--variante", "a-c", "-o", "@"}, "--variante"},
    {"TddAvecRenvoi", {"--norme", "tdd", "--texte", "A", "--renvoi", "1", "-o", "@"}, "--renvoi"},
};

class RefusCli : public testing::TestWithParam<CasRefus> {
protected:
    DossierTemporaire dossier;
};

}  // namespace

TEST_P(RefusCli, Statut2MessageEtRienDEcrit) {
    const auto sortie = dossier.chemin / "x.wav";
    const std::vector<std::uint8_t> ancien(100, 0x5A);
    ecrire_fichier(sortie, ancien);
    std::vector<std::string> args = {cli};
    for (const auto& a : GetParam().arguments) args.push_back(a == "@" ? sortie.string() : a);
    const auto r = lancer(args);
    EXPECT_EQ(r.statut, 2);
    EXPECT_EQ(r.erreurs.rfind("tavolin-cli : ", 0), 0u) << r.erreurs;
    EXPECT_NE(r.erreurs.find(GetParam().option), std::string::npos) << r.erreurs;
    EXPECT_NE(r.erreurs.find("usage : "), std::string::npos) << r.erreurs;
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(lire_fichier(sortie), ancien);
    EXPECT_EQ(noms_dans(dossier.chemin), (std::vector<std::string>{"x.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Cas, RefusCli, testing::ValuesIn(cas_refus),
                         [](const testing::TestParamInfo<CasRefus>& i) { return std::string(i.param.nom); });

TEST(CliNormes, MessageEnFrancais) {
    const auto r = lancer({cli, "--norme", "bellcore", "--nom", "ABCDEFGHIJKLMNOP", "-o", "/tmp/x"});
    EXPECT_EQ(r.erreurs.substr(0, r.erreurs.find('\n')),
              "tavolin-cli : --nom : nom trop long pour la norme (15 caractères au plus)");
}

// The refused character is shown whole, or as \xNN when its bytes are no UTF-8.
TEST(CliNormes, CaractereRefuseEntier) {
    for (const auto& [texte, montre] : std::vector<std::pair<std::string, std::string>>{
             {"aé", "é"}, {"A€B", "€"}, {"A😀", "😀"}, {"A\xC3", "\\xC3"}, {std::string("A\xFF") + "B", "\\xFF"}, {"A\xE2\x82", "\\xE2"}}) {
        const auto r = lancer({cli, "--norme", "tdd", "--texte", texte, "-o", "/tmp/x"});
        EXPECT_EQ(r.statut, 2);
        EXPECT_EQ(r.erreurs.substr(0, r.erreurs.find('\n')), "tavolin-cli : --texte : caractère sans code Baudot : " + montre)
            << montre;
    }
}

// The usage line names every standard that --norme takes.
TEST(CliNormes, UsageNommeChaqueNorme) {
    const auto r = lancer({cli, "--norme", "etsi", "--rien"});
    EXPECT_EQ(r.statut, 2);
    EXPECT_NE(r.erreurs.find("usage : tavolin-cli --norme etsi|bellcore|dtmf|tdd|bt|aclip|ntt "), std::string::npos)
        << r.erreurs;
}

// Every option is documented, with an example for each standard.
TEST(CliNormes, AideComplete) {
    const auto r = lancer({cli, "--norme", "etsi", "--help"});
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.erreurs, "");
    for (const char* o : {"--norme",
                          "--message",
                          "--trame",
                          "--date",
                          "--sans-date",
                          "--numero",
                          "--absence-numero",
                          "--numero-appele",
                          "--nom",
                          "--absence-nom",
                          "--type-appel",
                          "--indicateur",
                          "--nb-messages",
                          "--param",
                          "--debut",
                          "--fin",
                          "--longueur",
                          "--somme-fausse",
                          "--freq",
                          "--niveau",
                          "--niveau-dbm0",
                          "--prise",
                          "--marque",
                          "--silence-avant",
                          "--silence-apres",
                          "--nombre",
                          "--intervalle",
                          "--duree-tonalite",
                          "--duree-pause",
                          "--bruit",
                          "--graine",
                          "--ecart-freq",
                          "--ecart-debit",
                          "--continu",
                          "--gain",
                          "--format",
                          "-o FICHIER",
                          "-o -",
                          "--jouer",
                          "--help",
                          "0 dBm0 = -3,14 dBFS",
                          "aplay",
                          "sox",
                          "--sequence",
                          "--acquittement",
                          "--duree-alerte",
                          "--niveau-alerte",
                          "--torsion-alerte",
                          "--ecart-alerte",
                          "--inversion",
                          "--sonneries-avant",
                          "--sonneries-apres",
                          "--cadence",
                          "--freq-sonnerie",
                          "--niveau-sonnerie",
                          "--apres-sonnerie",
                          "--texte",
                          "--debit-tdd"})
        EXPECT_NE(r.sortie.find(o), std::string::npos) << o;
    for (const char* exemple :
         {"  tavolin-cli --norme etsi ", "  tavolin-cli --norme bellcore ", "  tavolin-cli --norme dtmf ",
          "  tavolin-cli --norme bt ", "  tavolin-cli --norme ntt ", "  tavolin-cli --norme tdd ", "--sequence type2 ",
          "--sequence bt "})
        EXPECT_NE(r.sortie.find(exemple), std::string::npos) << exemple;
    EXPECT_EQ(lancer({cli, "--help", "--norme"}).sortie, r.sortie);
}

// A full standard output is an error, for the help as for the raw samples.
TEST(CliNormes, SortiePleineStatut1) {
    for (const char* arguments : {" --norme etsi --help", " --norme etsi --numero 1 -o -"}) {
        const auto r = lancer({"/bin/sh", "-c", cli + arguments + " >/dev/full"});
        EXPECT_EQ(r.statut, 1) << arguments;
        EXPECT_NE(r.erreurs.find("Disque plein"), std::string::npos) << arguments << " : " << r.erreurs;
    }
}

namespace {

class FormatsCli : public testing::TestWithParam<normes::Format> {};

}  // namespace

// The file in each format: the rate and encoding asked, and spandsp reads the message.
TEST_P(FormatsCli, FichierLuEtRecu) {
    DossierTemporaire dossier;
    const auto sortie = dossier.chemin / "x.wav";
    const std::string format(normes::nom_format(GetParam()));
    const auto r = lancer({cli, "--norme", "bellcore", "--date", "12251830", "--numero", "5551234567", "--nom",
                           "SMITH JOHN", "--freq", "22050", "--format", format, "-o", sortie.string()});
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(r.erreurs, "");
    const Son son = lire_son(sortie);
    EXPECT_EQ(son.frequence, 22050);
    EXPECT_EQ(son.format, SF_FORMAT_WAV | normes::sous_type_sndfile(GetParam()));
    const auto m = recevoir_spandsp(normes::NormeEmission::bellcore, vers_8000(son));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(champs_spandsp(normes::NormeEmission::bellcore, m[0]),
              (std::vector<Champ>{{0x80, ""}, {0x01, "12251830"}, {0x02, "5551234567"}, {0x07, "SMITH JOHN"}}));
    // The image is the library's, byte for byte.
    normes::ChampsMessage c{
        .norme = normes::NormeEmission::bellcore, .date = "12251830", .numero = "5551234567", .nom = "SMITH JOHN"};
    normes::ParametresSignal p{.frequence_ech = 22050};
    const auto signal = normes::synthetiser(c, p);
    EXPECT_EQ(lire_fichier(sortie), normes::image_fichier(signal, 22050, GetParam(), false));

    // The same samples bare on standard output, whole bytes per sample, no header.
    std::vector<std::string> args = {cli,        "--norme",    "bellcore", "--date",     "12251830",
                                     "--numero", "5551234567", "--nom",    "SMITH JOHN", "--freq",
                                     "22050",    "--format",   format,     "-o",         "-"};
    const auto brut = lancer(args);
    ASSERT_EQ(brut.statut, 0) << brut.erreurs;
    const std::size_t octets_par_echantillon[] = {1, 2, 3, 4, 1, 1};
    EXPECT_EQ(brut.sortie.size(), signal.size() * octets_par_echantillon[static_cast<int>(GetParam())]);
    const auto attendu = normes::image_fichier(signal, 22050, GetParam(), true);
    EXPECT_EQ(brut.sortie, std::string(attendu.begin(), attendu.end()));
    // The WAV file's data chunk holds the same bytes.
    const auto image = *lire_fichier(sortie);
    const std::string texte(image.begin(), image.end());
    const auto donnees = texte.find("data");
    ASSERT_NE(donnees, std::string::npos);
    EXPECT_EQ(texte.substr(donnees + 8, brut.sortie.size()), brut.sortie);
}

INSTANTIATE_TEST_SUITE_P(Cas, FormatsCli,
                         testing::Values(normes::Format::u8, normes::Format::s16, normes::Format::s24,
                                         normes::Format::f32, normes::Format::alaw, normes::Format::ulaw),
                         [](const testing::TestParamInfo<normes::Format>& i) {
                             return std::string(normes::nom_format(i.param));
                         });

// The example of the help: A-law samples on standard output, piped into sox.
TEST(CliNormes, SortieStandardVersSox) {
    if (!trouver_programme("sox")) GTEST_SKIP() << "sox absent";
    DossierTemporaire dossier;
    const auto wav = dossier.chemin / "appel.wav";
    const std::string commande = "'" + cli +
                                 "' --norme etsi --numero 0123456789 --nom 'DUPONT JEAN' --freq 8000 --format alaw "
                                 "-o - | sox -t raw -e a-law -b 8 -r 8000 -c 1 - '" +
                                 wav.string() + "'";
    const auto r = lancer({"/bin/sh", "-c", commande});
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    const Son son = lire_son(wav);
    const auto m = recevoir_spandsp(normes::NormeEmission::etsi, vers_8000(son));
    ASSERT_EQ(m.size(), 1u);
    const auto champs = champs_spandsp(normes::NormeEmission::etsi, m[0]);
    ASSERT_EQ(champs.size(), 4u);
    EXPECT_EQ(champs[0], (Champ{0x80, ""}));
    EXPECT_EQ(champs[1].type, 0x01);  // now, local time
    EXPECT_EQ(champs[2], (Champ{0x02, "0123456789"}));
    EXPECT_EQ(champs[3], (Champ{0x07, "DUPONT JEAN"}));
}

// Bare samples: what libsndfile writes for the encoding, no header.
TEST(CliNormes, SortieStandardBrute) {
    const auto r =
        lancer({cli, "--norme", "dtmf", "--numero", "0123", "--freq", "16000", "--format", "s16", "-o", "-"});
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    normes::ChampsMessage c{.norme = normes::NormeEmission::dtmf, .numero = "0123"};
    normes::ParametresSignal p{.frequence_ech = 16000};
    const auto s = normes::synthetiser(c, p);
    const auto brut = normes::image_fichier(s, 16000, normes::Format::s16, true);
    EXPECT_EQ(brut.size(), s.size() * 2);
    EXPECT_EQ(r.sortie, std::string(brut.begin(), brut.end()));
}

TEST(CliNormes, SortieStandardTerminalRefusee) {
    const auto r = lancer({cli, "--norme", "etsi", "--numero", "1", "-o", "-"}, [] {
        const int maitre = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (maitre < 0 || ::grantpt(maitre) != 0 || ::unlockpt(maitre) != 0) ::_exit(99);
        const int esclave = ::open(::ptsname(maitre), O_RDWR | O_NOCTTY);
        if (esclave < 0) ::_exit(99);
        ::dup2(esclave, 1);
    });
    // Exit 1 as in the default mode, no usage lines: the command itself is right.
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreurs,
              "tavolin-cli : la sortie standard est un terminal ; redirigez-la vers un fichier ou un programme\n");
}

TEST(CliNormes, EchecDEcritureStatut1) {
    const auto r = lancer({cli, "--norme", "etsi", "--numero", "1", "-o", "/nonexistent/dossier/x.wav"});
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreurs, "tavolin-cli : /nonexistent/dossier/x.wav : Nom de fichier incorrect\n");
}

// A signal too big for the memory left is refused in French, exit 1, and the
// file it would replace is left as it was.
TEST(CliNormes, MemoireInsuffisanteRefusee) {
    DossierTemporaire dossier;
    const auto sortie = dossier.chemin / "x.wav";
    const std::vector<std::uint8_t> ancien(100, 0x5A);
    ecrire_fichier(sortie, ancien);
    const auto r = lancer({cli, "--norme", "etsi", "--numero", "1", "--nombre", "100", "--intervalle", "4800", "--freq",
                           "96000", "--format", "f32", "-o", sortie.string()},
                          [] {
                              const rlimit limite{300'000'000, 300'000'000};
                              if (::setrlimit(RLIMIT_AS, &limite) != 0) ::_exit(99);
                          });
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreurs, "tavolin-cli : mémoire insuffisante pour ce signal\n");
    EXPECT_EQ(lire_fichier(sortie), ancien);
    EXPECT_EQ(noms_dans(dossier.chemin), (std::vector<std::string>{"x.wav"}));
}

// Options as --option=VALUE, the same noise for the same seed, an existing
// file replaced.
TEST(CliNormes, FormeEgalEtReproductible) {
    DossierTemporaire dossier;
    const auto a = dossier.chemin / "a.wav", b = dossier.chemin / "b.wav";
    ecrire_fichier(b, std::vector<std::uint8_t>(10, 1));
    const auto ra = lancer({cli, "--norme=etsi", "--date=12251830", "--numero=1", "--bruit=12", "--graine=9",
                            "--format=f32", "--freq=48000", "-o", a.string()});
    const auto rb = lancer({cli, "--norme", "etsi", "--date", "12251830", "--numero", "1", "--bruit", "12", "--graine",
                            "9", "--format", "f32", "--freq", "48000", "-o", b.string()});
    ASSERT_EQ(ra.statut, 0) << ra.erreurs;
    ASSERT_EQ(rb.statut, 0) << rb.erreurs;
    EXPECT_EQ(lire_fichier(a), lire_fichier(b));
    EXPECT_EQ(noms_dans(dossier.chemin), (std::vector<std::string>{"a.wav", "b.wav"}));
}

// What is played lands in SDL's disk file: the 8-bit samples unchanged.
TEST(CliNormes, JouerLeSignal) {
    DossierTemporaire dossier;
    const auto joue = dossier.chemin / "joue.raw";
    const auto r =
        lancer({cli, "--norme", "etsi", "--date", "12251830", "--numero", "1", "--format", "u8", "--jouer"}, [&] {
            ::setenv("SDL_AUDIODRIVER", "disk", 1);
            ::setenv("SDL_DISKAUDIOFILE", joue.c_str(), 1);
        });
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    normes::ChampsMessage c{.date = "12251830", .numero = "1"};
    const auto brut = normes::image_fichier(normes::synthetiser(c, {}), 8000, normes::Format::u8, true);
    const auto capture = lire_fichier(joue);
    ASSERT_TRUE(capture);
    // The capture may begin with silent buffers written before the device started.
    const auto debut = std::search(capture->begin(), capture->end(), brut.begin(), brut.begin() + 64);
    ASSERT_NE(debut, capture->end());
    ASSERT_GE(capture->end() - debut, static_cast<std::ptrdiff_t>(brut.size()));
    EXPECT_TRUE(std::equal(brut.begin(), brut.end(), debut));
}

// Without --norme the positional pairs still give the window's file.
TEST(CliNormes, ModeDOrigineInchange) {
    DossierTemporaire dossier;
    const auto sortie = dossier.chemin / "x.wav";
    const auto r = lancer({cli, "-o", sortie.string(), "12251830", "0123456789"});
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    tavolin::Generateur g;
    tavolin::Selecteurs v{1, 2, 2, 5, 1, 8, 3, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    tavolin::generer(g, v);
    EXPECT_EQ(lire_fichier(sortie), image_enregistree(g));
    // "--norme" after "--" is no option of the new mode.
    EXPECT_EQ(lancer({cli, "-o", sortie.string(), "--", "--norme"}).erreurs.find("--norme etsi --help"),
              std::string::npos);
}

namespace {

// Each option of the command line against the library with the field set:
// the file must be the same, byte for byte.
struct CasOption {
    const char* nom;
    std::vector<std::string> arguments;
    std::function<void(normes::ChampsMessage&, normes::ParametresSignal&, normes::Format&)> reglage;
};

void PrintTo(const CasOption& c, std::ostream* os) { *os << c.nom; }

using normes::ChampsMessage;
using normes::Format;
using normes::ParametresSignal;

const CasOption cas_options[] = {
    {"Nom", {"--nom", "DUPONT"}, [](ChampsMessage& c, ParametresSignal&, Format&) { c.nom = "DUPONT"; }},
    {"AbsenceNumero",
     {"--absence-numero", "O"},
     [](ChampsMessage& c, ParametresSignal&, Format&) {
         c.numero.reset();
         c.absence_numero = 'O';
     }},
    {"AbsenceNom", {"--absence-nom", "P"}, [](ChampsMessage& c, ParametresSignal&, Format&) { c.absence_nom = 'P'; }},
    {"MessageAttente",
     {"--message", "attente", "--indicateur", "inactif", "--nb-messages", "0x02"},
     [](ChampsMessage& c, ParametresSignal&, Format&) {
         c.attente = true;
         c.indicateur_actif = false;
         c.nombre_messages = 2;
     }},
    {"MessageBrut", {"--message", "0x89"}, [](ChampsMessage& c, ParametresSignal&, Format&) { c.type_message = 0x89; }},
    {"TypeAppel", {"--type-appel", "0x81"}, [](ChampsMessage& c, ParametresSignal&, Format&) { c.type_appel = 0x81; }},
    {"SansDate", {"--sans-date"}, [](ChampsMessage& c, ParametresSignal&, Format&) { c.date.reset(); }},
    {"ParamRepete",
     {"--param", "0D0131", "--param=1001 32"},
     [](ChampsMessage& c, ParametresSignal&, Format&) { c.params_bruts = {0x0D, 0x01, 0x31, 0x10, 0x01, 0x32}; }},
    {"Longueur", {"--longueur", "7"}, [](ChampsMessage& c, ParametresSignal&, Format&) { c.longueur_forcee = 7; }},
    {"SommeFausse", {"--somme-fausse"}, [](ChampsMessage& c, ParametresSignal&, Format&) { c.somme_fausse = true; }},
    {"Frequence", {"--freq", "11025"}, [](ChampsMessage&, ParametresSignal& p, Format&) { p.frequence_ech = 11025; }},
    {"BitsArret", {"--bits-arret", "3"}, [](ChampsMessage&, ParametresSignal& p, Format&) { p.bits_arret = 3; }},
    {"ZeroEnTeteDecimal",
     {"--freq", "08000", "--type-appel", "010"},
     [](ChampsMessage& c, ParametresSignal& p, Format&) {
         p.frequence_ech = 8000;
         c.type_appel = 10;
     }},
    {"Niveau", {"--niveau", "-3,5"}, [](ChampsMessage&, ParametresSignal& p, Format&) { p.niveau_dbfs = -3.5; }},
    {"NiveauDbm0",
     {"--niveau-dbm0", "-13.5"},
     [](ChampsMessage&, ParametresSignal& p, Format&) { p.niveau_dbfs = -13.5 + normes::dbm0_en_dbfs; }},
    {"PriseEtMarque",
     {"--prise", "250", "--marque", "150"},
     [](ChampsMessage&, ParametresSignal& p, Format&) {
         p.bits_prise = 250;
         p.bits_marque = 150;
     }},
    {"Silences",
     {"--silence-avant", "12.5", "--silence-apres", "40"},
     [](ChampsMessage&, ParametresSignal& p, Format&) {
         p.silence_avant_ms = 12.5;
         p.silence_apres_ms = 40;
     }},
    {"NombreEtIntervalle",
     {"--nombre", "2", "--intervalle", "250"},
     [](ChampsMessage&, ParametresSignal& p, Format&) {
         p.nombre = 2;
         p.intervalle_ms = 250;
     }},
    {"BruitEtGraine",
     {"--bruit", "18", "--graine", "77"},
     [](ChampsMessage&, ParametresSignal& p, Format&) {
         p.rsb_db = 18;
         p.graine = 77;
     }},
    {"Ecarts",
     {"--ecart-freq", "1.5", "--ecart-debit", "-0.5"},
     [](ChampsMessage&, ParametresSignal& p, Format&) {
         p.ecart_freq_pct = 1.5;
         p.ecart_debit_pct = -0.5;
     }},
    {"ContinuEtGain",
     {"--continu", "-0.1", "--gain", "-6"},
     [](ChampsMessage&, ParametresSignal& p, Format&) {
         p.continu = -0.1;
         p.gain_db = -6;
     }},
    {"Format", {"--format", "ulaw"}, [](ChampsMessage&, ParametresSignal&, Format& f) { f = Format::ulaw; }},
    {"Bellcore",
     {"--norme=bellcore", "--trame", "sdmf"},
     [](ChampsMessage& c, ParametresSignal&, Format&) {
         c.norme = normes::NormeEmission::bellcore;
         c.trame = normes::FormeMessage::sdmf;
     }},
    // NTT: no date, its own preamble unless given.
    {"Ntt",
     {"--norme=ntt", "--sans-date", "--numero-appele", "0120444444", "--absence-numero", "S"},
     [](ChampsMessage& c, ParametresSignal& p, Format&) {
         c.norme = normes::NormeEmission::ntt;
         c.date.reset();
         c.numero.reset();
         c.absence_numero = 'S';
         c.numero_appele = "0120444444";
         p.bits_prise = 0;
         p.bits_marque = 75;
     }},
    {"JclipPreambuleDonne",
     {"--norme=jclip", "--sans-date", "--prise", "20", "--marque", "90"},
     [](ChampsMessage& c, ParametresSignal& p, Format&) {
         c.norme = normes::NormeEmission::ntt;
         c.date.reset();
         p.bits_prise = 20;
         p.bits_marque = 90;
     }},
    {"Bt",
     {"--norme=bt", "--nom", "BLOGGS JOE"},
     [](ChampsMessage& c, ParametresSignal& p, Format&) {
         c.norme = normes::NormeEmission::bt;
         c.nom = "BLOGGS JOE";
         p.bits_prise = 300;
         p.bits_marque = 55;
     }},
    {"DtmfDebutFinDurees",
     {"--norme=dtmf", "--sans-date", "--debut", "D", "--fin", "#", "--duree-tonalite", "55", "--duree-pause", "65"},
     [](ChampsMessage& c, ParametresSignal& p, Format&) {
         c.norme = normes::NormeEmission::dtmf;
         c.date.reset();
         c.chiffre_debut = 'D';
         c.chiffre_fin = '#';
         p.duree_tonalite_ms = 55;
         p.duree_pause_ms = 65;
     }},
    {"DtmfFormeEtRenvoi",
     {"--norme=dtmf", "--sans-date", "--variante", "a-c", "--renvoi", "0611"},
     [](ChampsMessage& c, ParametresSignal&, Format&) {
         c.norme = normes::NormeEmission::dtmf;
         c.date.reset();
         c.forme_dtmf = "a-c";
         c.renvoi = "0611";
     }},
    {"DtmfFormeAbsenceInternationale",
     {"--norme=dtmf", "--sans-date", "--variante=a-diese", "--absence-numero", "I"},
     [](ChampsMessage& c, ParametresSignal&, Format&) {
         c.norme = normes::NormeEmission::dtmf;
         c.date.reset();
         c.numero.reset();
         c.forme_dtmf = "a-diese";
         c.absence_numero = 'I';
     }},
};

class OptionsCli : public testing::TestWithParam<CasOption> {};

}  // namespace

TEST_P(OptionsCli, MemeFichierQueLaBibliotheque) {
    DossierTemporaire dossier;
    const auto sortie = dossier.chemin / "x.wav";
    std::vector<std::string> args = {cli, "--norme", "etsi", "--date", "12251830", "--numero", "0123456789"};
    const auto& propres = GetParam().arguments;
    // A later --norme=... replaces the first one; --sans-date drops the date.
    if (!propres.empty() && propres[0].rfind("--norme=", 0) == 0) args.erase(args.begin() + 1, args.begin() + 3);
    for (const auto& a : propres)
        if (a == "--sans-date" || a == "--absence-numero") {
            auto i = std::find(args.begin(), args.end(), a == "--sans-date" ? "--date" : "--numero");
            if (i != args.end()) args.erase(i, i + 2);
        }
    args.insert(args.end(), propres.begin(), propres.end());
    args.insert(args.end(), {"-o", sortie.string()});
    const auto r = lancer(args);
    ASSERT_EQ(r.statut, 0) << r.erreurs;

    ChampsMessage c{.date = "12251830", .numero = "0123456789"};
    ParametresSignal p;
    Format f = Format::s16;
    GetParam().reglage(c, p, f);
    EXPECT_EQ(lire_fichier(sortie), normes::image_fichier(normes::synthetiser(c, p), p.frequence_ech, f, false));
}

INSTANTIATE_TEST_SUITE_P(Cas, OptionsCli, testing::ValuesIn(cas_options),
                         [](const testing::TestParamInfo<CasOption>& i) { return std::string(i.param.nom); });

namespace {

class JouerFormats : public testing::TestWithParam<normes::Format> {};

}  // namespace

// SDL takes every encoding: what its disk driver writes holds at least all
// the samples, decoded to its own format (24-bit to 32, G.711 to 16 bits).
TEST_P(JouerFormats, ToutLeSignalJoue) {
    DossierTemporaire dossier;
    const auto joue = dossier.chemin / "joue.raw";
    const std::string format(normes::nom_format(GetParam()));
    const auto r = lancer({cli, "--norme", "dtmf", "--numero", "0123", "--format", format, "--jouer"}, [&] {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", joue.c_str(), 1);
    });
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    normes::ChampsMessage c{.norme = normes::NormeEmission::dtmf, .numero = "0123"};
    const std::size_t echantillons = normes::synthetiser(c, {}).size();
    const std::size_t octets_sdl[] = {1, 2, 4, 4, 2, 2};
    const auto capture = lire_fichier(joue);
    ASSERT_TRUE(capture);
    EXPECT_GE(capture->size(), echantillons * octets_sdl[static_cast<int>(GetParam())]);
    EXPECT_TRUE(std::any_of(capture->begin(), capture->end(), [](std::uint8_t o) { return o != 0 && o != 0x80; }));
}

INSTANTIATE_TEST_SUITE_P(Cas, JouerFormats,
                         testing::Values(normes::Format::u8, normes::Format::s16, normes::Format::s24,
                                         normes::Format::f32, normes::Format::alaw, normes::Format::ulaw),
                         [](const testing::TestParamInfo<normes::Format>& i) {
                             return std::string(normes::nom_format(i.param));
                         });

namespace {

// A standard's preamble when none is given, as the texts give it: spandsp's transmitter for NTT (no seizure, 75
// marks), the generator's choices inside SIN 227 3.2.2 for BT and for its idle-state sequence, none and 80 marks
// after Type II's acknowledgement, 7 marks before TDD's first character.
struct CasDefaut {
    const char* nom;
    std::vector<std::string> arguments;
    normes::ChampsMessage champs;
    normes::ParametresSequence sequence;
    int prise, marque;
};

void PrintTo(const CasDefaut& c, std::ostream* os) { *os << c.nom; }

using normes::NormeEmission;
using normes::Sequence;

const CasDefaut cas_defauts[] = {
    {"Ntt",
     {"--norme", "ntt", "--numero", "0312345678"},
     {.norme = NormeEmission::ntt, .numero = "0312345678"},
     {},
     0,
     75},
    {"Jclip",
     {"--norme", "jclip", "--absence-numero", "C"},
     {.norme = NormeEmission::ntt, .absence_numero = 'C'},
     {},
     0,
     75},
    {"Bt",
     {"--norme", "bt", "--date", "12251830", "--numero", "0123"},
     {.norme = NormeEmission::bt, .date = "12251830", .numero = "0123"},
     {},
     300,
     55},
    {"Etsi",
     {"--norme", "etsi", "--date", "12251830", "--numero", "0123"},
     {.date = "12251830", .numero = "0123"},
     {},
     300,
     180},
    {"Aclip",
     {"--norme", "aclip", "--date", "12251830", "--numero", "0123"},
     {.norme = NormeEmission::aclip, .date = "12251830", .numero = "0123"},
     {},
     300,
     180},
    {"Tdd", {"--norme", "tdd", "--texte", "HELLO"}, {.norme = NormeEmission::tdd, .texte = "HELLO"}, {}, 0, 7},
    {"SequenceBt",
     {"--norme", "etsi", "--date", "12251830", "--numero", "0123", "--sequence", "bt"},
     {.date = "12251830", .numero = "0123"},
     {.sequence = Sequence::bt},
     200,
     80},
    {"Type2Bellcore",
     {"--norme", "bellcore", "--date", "12251830", "--numero", "0123", "--sequence", "type2"},
     {.norme = NormeEmission::bellcore, .date = "12251830", .numero = "0123"},
     {.sequence = Sequence::type2},
     0,
     80},
    {"NttSonneries",
     {"--norme", "ntt", "--numero", "03", "--sonneries-avant", "1"},
     {.norme = NormeEmission::ntt, .numero = "03"},
     {.sonneries_avant = 1},
     0,
     75},
};

class DefautsNormes : public testing::TestWithParam<CasDefaut> {};

std::vector<float> synthese(const CasDefaut& c, const normes::ParametresSignal& p) {
    return normes::sequence_demandee(c.sequence) ? normes::synthetiser_ligne(c.champs, p, c.sequence)
                                                 : normes::synthetiser(c.champs, p);
}

}  // namespace

// The library knows each standard's preamble: normes::synthetiser given none sends the texts' values, and the
// command line sends the same file.
TEST_P(DefautsNormes, LaBibliothequeEtLaCliLesMemes) {
    const auto& c = GetParam();
    const auto pr = normes::preambule_defaut(c.sequence.sequence, c.champs.norme);
    EXPECT_EQ(pr.prise, c.prise);
    EXPECT_EQ(pr.marque, c.marque);

    const auto bibliotheque = synthese(c, {});
    EXPECT_EQ(bibliotheque, synthese(c, {.bits_prise = c.prise, .bits_marque = c.marque}));

    DossierTemporaire dossier;
    const auto sortie = dossier.chemin / "defaut.wav";
    std::vector<std::string> args{cli};
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    args.insert(args.end(), {"-o", sortie.string()});
    const auto r = lancer(args);
    ASSERT_EQ(r.statut, 0) << r.erreurs;
    EXPECT_EQ(lire_fichier(sortie), normes::image_fichier(bibliotheque, 8000, normes::Format::s16, false));
}

INSTANTIATE_TEST_SUITE_P(Cas, DefautsNormes, testing::ValuesIn(cas_defauts),
                         [](const testing::TestParamInfo<CasDefaut>& i) { return std::string(i.param.nom); });

// The generator's DTMF digit and pause lengths by default are inside the lengths a receiver takes.
TEST(DefautsNormes, DtmfDansLesLimites) {
    const normes::ParametresSignal p;
    const auto& d = faits::descripteur(NormeEmission::dtmf);
    EXPECT_TRUE(d.duree_tonalite_ms.contient(p.duree_tonalite_ms));
    EXPECT_TRUE(d.duree_pause_ms.contient(p.duree_pause_ms));
}
