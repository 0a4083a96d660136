// Character framing and bit decision, on synthesised signals whose message
// bytes the test chooses, and on the generator's files cut short.
#include "outils_analyse.h"

#include "analyser/chargeur.h"
#include "analyser/decodeur.h"
#include "analyser/suivi_niveau.h"
#include "analyser/textes_ostrevy.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace essais;
namespace textes = plateforme::textes;
namespace textes_ostrevy = ostrevy::textes_ostrevy;

namespace {

ostrevy::ResultatAnalyse analyser(const Octets& f) {
    ostrevy::Progression barre;
    return ostrevy::analyser_octets(f, barre);
}

// A valid message around the given bytes: type, length, date, identity, check.
Octets message(std::uint8_t type, std::uint8_t longueur) {
    return {type, longueur, 1, 8, 49, 50, 50, 53, 49, 56, 51, 48, 2, 10, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 47};
}

}  // namespace

TEST(Passe, DepartEnNbechBitPasDonneeEnUnDePlus) {
    for (std::int32_t freqech : {24000, 22050, 11025}) {
        auto f = fichier_generateur(selecteurs_exemple);
        f.octets[24] = static_cast<std::uint8_t>(freqech);
        f.octets[25] = static_cast<std::uint8_t>(freqech >> 8);
        Etat e(f.octets);
        ostrevy::preparer_suivi(e.a);
        e.a.i = 9601;
        e.a.etat = 255;
        e.a.ech = 0;
        ostrevy::parcourir_bit(e.a);
        EXPECT_EQ(e.a.i, 9601 + freqech / 1200) << freqech;
        const std::int32_t n = e.a.i;
        e.a.ech = -1;
        ostrevy::parcourir_bit(e.a);
        EXPECT_EQ(e.a.i, n + freqech / 1200 + 1) << freqech;
    }
}

struct CasFenetre {
    const char* nom;
    double frequence;  // 0: a window of zeros
    std::int32_t bit_attendu;
};
void PrintTo(const CasFenetre& c, std::ostream* os) { *os << c.nom; }

class Decision : public testing::TestWithParam<CasFenetre> {};

TEST_P(Decision, SurVingtEchantillons) {
    Octets f = entete(24000);
    f.resize(58 + 200, 0);
    for (int k = 0; k < 20 && GetParam().frequence > 0; ++k)
        f[58 + 51 + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(std::lround(127 + 120 * std::sin(2 * M_PI * GetParam().frequence * k / 24000)));
    Etat e(f);
    ostrevy::preparer_suivi(e.a);
    e.a.n = 50;
    e.a.i = 50;
    e.a.facteur = 4;
    ostrevy::decider_bit(e.a);
    EXPECT_EQ(e.a.bit, GetParam().bit_attendu);
    EXPECT_EQ(e.a.i, 70);
    EXPECT_EQ(e.barre.position, 69);
}

INSTANTIATE_TEST_SUITE_P(Fenetres, Decision,
                         testing::Values(CasFenetre{"marque", 1300, 4}, CasFenetre{"espace", 2100, 0},
                                         CasFenetre{"zeros", 0, 4}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(Decision, FenetreAuDelaDesTableaux) {
    // The window runs 15 positions past the arrays: those count as 0, like
    // the last 58 positions, so the two amplitudes are 0 and the bit is 1.
    Octets f = entete(24000);
    for (int k = 0; k < 70; ++k) f.push_back(static_cast<std::uint8_t>(k % 2 ? 250 : 3));
    Etat e(f);
    ostrevy::preparer_suivi(e.a);
    e.a.n = e.a.i = e.a.taille - 5;
    e.a.facteur = 8;
    ostrevy::decider_bit(e.a);
    EXPECT_EQ(e.a.bit, 8);
    EXPECT_EQ(e.a.i, e.a.taille + 15);
}

TEST(Depart, IntrouvableApresLaMarque) {
    // Eleven long runs, then one level to the data end.
    auto r = analyser(wav_niveaux(24000, std::vector<int>(12, 10), 300));
    EXPECT_EQ(r.erreur, textes_ostrevy::depart_introuvable);
    EXPECT_EQ(r.message_clip[2], 0);
}

// The search stops with the run that reaches the data end: its last step
// shows taille - 3, and no run of one more step follows.
TEST(Depart, IntrouvableLaBarreFinitATailleMoinsTrois) {
    const Octets niveaux = wav_niveaux(24000, std::vector<int>(12, 10), 300);
    ostrevy::Progression barre;
    auto r = ostrevy::analyser_octets(niveaux, barre);
    ASSERT_EQ(r.erreur, ostrevy::textes_ostrevy::depart_introuvable);
    EXPECT_EQ(barre.position, static_cast<std::int32_t>(niveaux.size()) - 3);

    // Every cut of the generator's file that ends so: those that end between
    // the end of the mark search (6084) and the first start bit (9601).
    const auto f = fichier_generateur(selecteurs_exemple);
    int vus = 0;
    for (std::size_t taille = 6000; taille <= 9800; ++taille) {
        const Octets coupe(f.octets.begin(), f.octets.begin() + static_cast<std::ptrdiff_t>(taille));
        ostrevy::Progression b;
        auto rc = ostrevy::analyser_octets(coupe, b);
        if (rc.erreur != ostrevy::textes_ostrevy::depart_introuvable) continue;
        ++vus;
        ASSERT_EQ(b.position, static_cast<std::int32_t>(taille) - 3) << "taille " << taille;
    }
    EXPECT_GT(vus, 0) << "no cut ends without a start bit";
}

struct CasMessage {
    const char* nom;
    Octets octets;
    std::vector<std::int32_t> attendu;  // message_clip from position 1
    std::optional<std::string> erreur;
};
void PrintTo(const CasMessage& c, std::ostream* os) { *os << c.nom; }

class Messages : public testing::TestWithParam<CasMessage> {};

TEST_P(Messages, Decodes) {
    auto r = analyser(wav_fsk(GetParam().octets));
    EXPECT_EQ(r.erreur, GetParam().erreur);
    const auto& attendu = GetParam().attendu;
    for (std::size_t k = 0; k < 100; ++k)
        EXPECT_EQ(r.message_clip[k + 1], k < attendu.size() ? attendu[k] : 0) << "position " << k + 1;
}

std::vector<CasMessage> cas_messages() {
    std::vector<CasMessage> cas;
    auto m = message(128, 25);
    std::vector<std::int32_t> m_int(m.begin(), m.end());
    cas.push_back({"exemple", m, m_int, std::nullopt});

    // Bytes of 64 and more from the third on lose their two high bits.
    auto hauts = m;
    hauts[4] = 0xF1;
    hauts[14] = 0x70;
    auto hauts_int = m_int;
    hauts_int[4] = 0x31;
    hauts_int[14] = 0x30;
    cas.push_back({"octets_hauts_modulo_64", hauts, hauts_int, std::nullopt});

    // Length 2: two characters, the rest of the signal is not read.
    auto deux = message(128, 2);
    cas.push_back({"longueur_2", deux, {128, 2}, std::nullopt});

    // Lengths 0 and 1 stop nothing: everything up to the data end.
    for (std::uint8_t l : {0, 1}) {
        auto v = message(128, l);
        std::vector<std::int32_t> a(v.begin(), v.end());
        cas.push_back({l ? "longueur_1" : "longueur_0", v, a, std::nullopt});
    }

    // Length 0 and 101 characters: the 101st ends the command.
    Octets cent_un = {128, 0};
    for (int k = 2; k < 101; ++k) cent_un.push_back(static_cast<std::uint8_t>(k % 64));
    std::vector<std::int32_t> cent(cent_un.begin(), cent_un.begin() + 100);
    cent_un.push_back(7);
    cas.push_back({"cent_un_caracteres", cent_un, cent, std::string(textes::verification_etendue)});

    // A length of 150 with 25 characters: decoded, then the listing stops at 100.
    auto l150 = message(128, 150);
    std::vector<std::int32_t> a150(l150.begin(), l150.end());
    cas.push_back({"longueur_150", l150, a150, std::string(textes::verification_etendue)});
    return cas;
}

INSTANTIATE_TEST_SUITE_P(Synthese, Messages, testing::ValuesIn(cas_messages()),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(Messages, LongueurAuDelaDeCentGardeCentEntrees) {
    auto r = analyser(wav_fsk(message(128, 150)));
    ASSERT_TRUE(r.libelles.Label3);
    std::string attendu;
    auto m = message(128, 150);
    for (int k = 0; k < 100; ++k) attendu += std::to_string(k < 25 ? m[static_cast<std::size_t>(k)] : 0) + "  ";
    EXPECT_EQ(*r.libelles.Label3, attendu);
    EXPECT_FALSE(r.libelles.Label5);
    EXPECT_FALSE(r.libelles.Label9);
}

TEST(Messages, DebitSous1200Hz) {
    // Every run is long (nbech_1 = -1), the start bit needs a run under 4,
    // and the first correlation divides by nbech_bit = 0.
    std::vector<int> runs(12, 5);
    runs.insert(runs.end(), {2, 6, 6, 6});
    auto r = analyser(wav_niveaux(1000, runs));
    EXPECT_EQ(r.erreur, textes::virgule_flottante_incorrecte);
    EXPECT_FALSE(r.libelles.Label3);
}

TEST(Messages, DebitAuxBornesDuChampDEntete) {
    auto f = wav_fsk(message(128, 25));
    f[27] = 0x80;
    auto r = analyser(f);
    EXPECT_EQ(r.erreur, textes::debordement_entier);
    EXPECT_FALSE(r.freqech);
    EXPECT_FALSE(r.taille);
    f[27] = 0x7F;
    r = analyser(f);
    EXPECT_EQ(r.freqech, 0x7F005DC0);
    EXPECT_EQ(r.erreur, textes_ostrevy::marque_introuvable);
}

// Cut short. Character k's start bit is at position 9600 + 200 (k - 1); a
// file of 58 + 9600 + 200 (k - 1) + d bytes keeps d samples of it, and its
// data end comes 55 positions later, inside the character's data bits.
struct CasCoupe {
    int taille;
    int caractere;  // 0: no character; the error then says why
    std::optional<std::string> erreur;
};
void PrintTo(const CasCoupe& c, std::ostream* os) { *os << c.taille << " octets"; }

class Coupes : public testing::TestWithParam<CasCoupe> {};

TEST_P(Coupes, FinDesDonnees) {
    auto complet = fichier_generateur(selecteurs_exemple);
    auto entier = analyser(complet.octets);
    Octets f(complet.octets.begin(), complet.octets.begin() + GetParam().taille);
    auto r = analyser(f);
    EXPECT_EQ(r.erreur, GetParam().erreur);
    EXPECT_EQ(r.taille, GetParam().taille);
    const int k = GetParam().caractere;
    if (k == 0) {
        EXPECT_FALSE(r.libelles.Label3);
        for (std::size_t p = 1; p <= 100; ++p) EXPECT_EQ(r.message_clip[p], 0);
        return;
    }
    for (int p = 1; p < k; ++p) EXPECT_EQ(r.message_clip[p], entier.message_clip[p]) << p;
    for (int p = k + 1; p <= 100; ++p) EXPECT_EQ(r.message_clip[p], p == 2 ? 25 : 0) << p;
    // Position 2 holds 25 when the length character was never decoded.
    ASSERT_TRUE(r.libelles.Label3);
    std::size_t entrees = 0;
    for (std::size_t at = 0; (at = r.libelles.Label3->find("  ", at)) != std::string::npos; at += 2) ++entrees;
    EXPECT_EQ(entrees, static_cast<std::size_t>(r.message_clip[2]));
}

constexpr int coupe(int k, int d) { return 58 + 9600 + 200 * (k - 1) + d; }

INSTANTIATE_TEST_SUITE_P(Longueurs, Coupes,
                         testing::Values(CasCoupe{0, 0, std::string(textes_ostrevy::marque_introuvable)},
                                         CasCoupe{1, 0, std::string(textes_ostrevy::marque_introuvable)},
                                         CasCoupe{2, 0, std::string(textes_ostrevy::marque_introuvable)},
                                         CasCoupe{57, 0, std::string(textes_ostrevy::marque_introuvable)},
                                         CasCoupe{58, 0, std::string(textes_ostrevy::marque_introuvable)},
                                         CasCoupe{101, 0, std::string(textes_ostrevy::marque_introuvable)},
                                         CasCoupe{102, 0, std::string(textes_ostrevy::marque_introuvable)},
                                         CasCoupe{6000, 0, std::string(textes_ostrevy::marque_introuvable)},
                                         CasCoupe{coupe(1, 40), 1, std::nullopt},
                                         CasCoupe{coupe(3, 70), 3, std::nullopt},
                                         CasCoupe{coupe(12, 100), 12, std::nullopt},
                                         CasCoupe{coupe(25, 60), 25, std::nullopt}),
                         [](const auto& info) { return "octets_" + std::to_string(info.param.taille); });

TEST(Entete, DeQuaranteQuatreOctets) {
    // A canonical header: the rate is still at 24 to 27, and the first 14
    // samples go into the 58-byte header.
    auto g = fichier_generateur(selecteurs_exemple);
    Octets f = g.octets;
    f.erase(f.begin() + 44, f.begin() + 58);
    f[16] = 16;
    const char donnees[] = "data\x1C\x39\0";
    std::copy(donnees, donnees + 8, f.begin() + 36);
    Etat e(f);
    EXPECT_EQ(e.a.freqech, 24000);
    for (int n = 14; n < 200; ++n) ASSERT_EQ(e.a.Bufferout[n - 14], f[44 + static_cast<std::size_t>(n)]);
    auto r = analyser(f);
    auto reference = analyser(g.octets);
    EXPECT_FALSE(r.erreur);
    EXPECT_EQ(r.message_clip, reference.message_clip);
}

TEST(Entete, FichierQuiNEstPasUnWav) {
    std::string texte = "Ceci n'est pas un fichier son, seulement du texte ordinaire que l'analyse prend tel quel. ";
    Octets f(texte.begin(), texte.end());
    for (int k = 0; k < 200; ++k) f.insert(f.end(), texte.begin(), texte.end());
    Etat e(f);
    EXPECT_EQ(e.a.freqech, f[24] | f[25] << 8 | f[26] << 16 | f[27] << 24);
    EXPECT_EQ(e.a.Bufferout[0], f[58]);
    // Text bytes make a rate of some hundred million: no run is long.
    auto r = analyser(f);
    EXPECT_EQ(r.taille, static_cast<std::int32_t>(f.size()));
    EXPECT_GT(e.a.freqech, 100000000);
    EXPECT_EQ(r.erreur, textes_ostrevy::marque_introuvable);
}

TEST(Chargement, QuantificationA128) {
    Octets f = entete(24000);
    for (int v : {127, 128, 0, 255, 1, 200}) f.push_back(static_cast<std::uint8_t>(v));
    Etat e(f);
    const std::uint8_t attendu[] = {0, 255, 0, 255, 0, 255};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(e.a.bufferout_trans[k], attendu[k]) << k;
    EXPECT_EQ(e.a.taille, 64);
}

TEST(Chargement, FichierVide) {
    auto r = analyser({});
    EXPECT_EQ(r.freqech, 0);
    EXPECT_EQ(r.taille, 0);
    EXPECT_EQ(r.erreur, textes_ostrevy::marque_introuvable);
}
