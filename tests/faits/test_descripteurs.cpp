// Each standard's descriptor against the numbers its texts print: BT's SIN 227 and SIN 242 (tables 1 to 4,
// figures 2 and 3, 3.2.2), the receiver chip's data sheet for ETSI, Telcordia and CAS, spandsp's transmitter for
// NTT; the shared tables it refers to; and that a limit with no text holds no value.
#include "faits/descripteurs.h"
#include "faits/formes_dtmf.h"
#include "faits/tdd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using faits::Appui;
using faits::Plage;

struct CasLimite {
    const char* nom;
    Plage limite;
    double min, max;  // as the text prints them
    Appui appui;
};

void PrintTo(const CasLimite& c, std::ostream* os) { *os << c.nom; }

using faits::Alerte;
using faits::descripteur;
using faits::Enchainement;
using faits::Norme;

constexpr double inf = faits::infini;

const CasLimite cas_limites[] = {
    // SIN 227 3.2.1.1.6 table 2; SIN 242 table 1-5 prints the same as 1280.5-1319.5 Hz and 1188-1212 baud.
    {"BtEcartFrequence", descripteur(Norme::bt).ecart_freq_pct, (1280.5 / 1300 - 1) * 100, (1319.5 / 1300 - 1) * 100,
     Appui::norme},
    {"BtEcartDebit", descripteur(Norme::bt).ecart_debit_pct, (1188.0 / 1200 - 1) * 100, (1212.0 / 1200 - 1) * 100,
     Appui::norme},
    {"BtNiveauRaccroche", descripteur(Norme::bt).niveau_raccroche, -40, -8, Appui::norme},
    {"BtNiveauDecroche", descripteur(Norme::bt).niveau_decroche, -40, -8, Appui::norme},
    {"BtTorsion", descripteur(Norme::bt).torsion_db, -6, 6, Appui::norme},
    {"BtRsb", descripteur(Norme::bt).rsb_db, 20, inf, Appui::norme},
    {"BtArrets", descripteur(Norme::bt).arrets, 1, 10, Appui::norme},
    {"BtPrise", descripteur(Norme::bt).prise_bits, 96, 315, Appui::norme},
    {"BtMarque", descripteur(Norme::bt).marque_bits, 55, inf, Appui::norme},
    {"BtMarqueFinale", descripteur(Norme::bt).marque_finale, 2, inf, Appui::norme},
    {"BtOctets", descripteur(Norme::bt).octets_message, 0, 255, Appui::norme},
    // SIN 227 3.2.1.1.3 table 1 and 3.2.1.2.2 table 3.
    {"BtRepos", descripteur(Alerte::dtas_bt_repos).ecart_pct, -1.1, 1.1, Appui::norme},
    {"BtReposDuree", descripteur(Alerte::dtas_bt_repos).duree_ms, 88, 110, Appui::norme},
    {"BtReposNiveau", descripteur(Alerte::dtas_bt_repos).niveau, -40, -2, Appui::norme},
    {"BtReposTorsion", descripteur(Alerte::dtas_bt_repos).torsion_db, -7, 7, Appui::norme},
    {"BtReposNiveauRefuse", descripteur(Alerte::dtas_bt_repos).niveau_refuse, -inf, -46, Appui::norme},
    {"BtLigne", descripteur(Alerte::dtas_bt_ligne).ecart_pct, -0.6, 0.6, Appui::norme},
    {"BtLigneDuree", descripteur(Alerte::dtas_bt_ligne).duree_ms, 80, 85, Appui::norme},
    // SIN 227 figure 2 (idle state) and SIN 242 table 1-3 (the silent periods, up to 4.8 s).
    {"ReposSilence", descripteur(Enchainement::repos_bt).silence_ms, 100, 4800, Appui::norme},
    {"ReposAvantDonnees", descripteur(Enchainement::repos_bt).avant_donnees_ms, 45, 4800, Appui::norme},
    {"ReposPrise", descripteur(Enchainement::repos_bt).prise_ms, 80, 262, Appui::norme},
    {"ReposMarque", descripteur(Enchainement::repos_bt).marque_ms, 45, 75, Appui::norme},
    {"ReposDonnees", descripteur(Enchainement::repos_bt).donnees_ms, 0, 2500, Appui::norme},
    {"ReposSonnerie", descripteur(Enchainement::repos_bt).donnees_a_sonnerie_ms, 200, inf, Appui::norme},
    // SIN 227 figure 3 (loop state).
    {"LigneSilence", descripteur(Enchainement::ligne_bt).silence_ms, 40, 50, Appui::norme},
    {"LigneAvantAcquittement", descripteur(Enchainement::ligne_bt).avant_acquittement_ms, 0, 100, Appui::norme},
    {"LigneAcquittement", descripteur(Enchainement::ligne_bt).acquittement_ms, 65, 75, Appui::norme},
    {"LigneAvantDonnees", descripteur(Enchainement::ligne_bt).avant_donnees_ms, 5, 100, Appui::norme},
    // The receiver chip's data sheet.
    {"BellcoreEcart", descripteur(Norme::bellcore).ecart_freq_pct, -1, 1, Appui::tiers},
    {"BellcoreDebit", descripteur(Norme::bellcore).ecart_debit_pct, -1, 1, Appui::tiers},
    {"BellcoreNiveau", descripteur(Norme::bellcore).niveau_raccroche, -36.2, -4.2, Appui::tiers},
    {"BellcoreRefus", descripteur(Norme::bellcore).niveau_refuse, -inf, -48, Appui::tiers},
    {"BellcoreRsb", descripteur(Norme::bellcore).rsb_db, 25, inf, Appui::tiers},
    {"EtsiEcart", descripteur(Norme::etsi).ecart_freq_pct, -1.5, 1.5, Appui::tiers},
    {"EtsiRaccroche", descripteur(Norme::etsi).niveau_raccroche, -40, -8, Appui::tiers},
    {"EtsiDecroche", descripteur(Norme::etsi).niveau_decroche, -33, -11, Appui::tiers},
    {"EtsiRsb", descripteur(Norme::etsi).rsb_db, 20, inf, Appui::tiers},
    {"CasEcart", descripteur(Alerte::cas_telcordia).ecart_pct, -0.5, 0.5, Appui::tiers},
    {"CasNiveau", descripteur(Alerte::cas_telcordia).niveau, -32, -14, Appui::tiers},
    {"CasTorsion", descripteur(Alerte::cas_telcordia).torsion_db, -6, 6, Appui::tiers},
    // A maker's summary of ITU-T Q.24.
    {"DtmfTonalite", descripteur(Norme::dtmf).duree_tonalite_ms, 45, inf, Appui::tiers},
    {"DtmfPause", descripteur(Norme::dtmf).duree_pause_ms, 23, inf, Appui::tiers},
    // No text at hand.
    {"EtsiDebit", descripteur(Norme::etsi).ecart_debit_pct, 0, 0, Appui::non_verifie},
    {"EtsiArrets", descripteur(Norme::etsi).arrets, 0, 0, Appui::non_verifie},
    {"BellcoreArrets", descripteur(Norme::bellcore).arrets, 0, 0, Appui::non_verifie},
    {"NttArrets", descripteur(Norme::ntt).arrets, 0, 0, Appui::non_verifie},
    {"DtmfEcart", descripteur(Norme::dtmf).ecart_dtmf_pct, 0, 0, Appui::non_verifie},
    {"DtasEtsiDuree", descripteur(Alerte::dtas_etsi).duree_ms, 0, 0, Appui::non_verifie},
    {"Type2TelcordiaAcquittement", descripteur(Enchainement::type2_telcordia).acquittement_ms, 0, 0,
     Appui::non_verifie},
};

class Limites : public testing::TestWithParam<CasLimite> {};

// Equal, an infinite bound included.
void egal(double v, double attendu) {
    if (std::isinf(attendu))
        EXPECT_EQ(v, attendu);
    else
        EXPECT_NEAR(v, attendu, 1e-9);
}

TEST_P(Limites, CommeLeTexte) {
    const auto& c = GetParam();
    egal(c.limite.min, c.min);
    egal(c.limite.max, c.max);
    EXPECT_EQ(c.limite.origine.appui, c.appui);
    // A value read somewhere says where.
    if (c.appui != Appui::non_verifie) {
        EXPECT_FALSE(c.limite.origine.clause.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, Limites, testing::ValuesIn(cas_limites),
                         [](const testing::TestParamInfo<CasLimite>& i) { return std::string(i.param.nom); });

// SIN 242 table 1-5 prints the space as 2069.5 to 2131.5 Hz: inside SIN 227's 2100 Hz ± 1.5 % (its lower end is
// 1 Hz inside it).
TEST(Descripteurs, EspaceBtDeSin242) {
    const auto& e = descripteur(Norme::bt).ecart_freq_pct;
    for (double f : {2069.5, 2131.5}) EXPECT_TRUE(e.contient((f / 2100 - 1) * 100)) << f;
    EXPECT_FALSE(e.contient((2068 / 2100.0 - 1) * 100));
}

// SIN 227 3.2.2.1 gives the seizure in bits and in milliseconds at 1200 bit/s (96 bits, 80 ms; 315, 262 ms), and
// figure 2 the mark in milliseconds: the two forms of the descriptor agree.
TEST(Descripteurs, BitsEtMillisecondesDeBt) {
    const auto& d = descripteur(Norme::bt);
    const auto& repos = descripteur(Enchainement::repos_bt);
    const double ms_par_bit = 1000.0 / d.tons->debit;
    EXPECT_NEAR(d.prise_bits.min * ms_par_bit, repos.prise_ms.min, 0.5);
    EXPECT_NEAR(d.prise_bits.max * ms_par_bit, repos.prise_ms.max, 0.5);
    EXPECT_NEAR(d.marque_bits.min * ms_par_bit, repos.marque_ms.min, 1);
}

// SIN 242 tables 1-4a and 1-4b: 2110, 2150, 2720, 2780 Hz (and 2745 Hz with 2110) must be taken; 2130 ± 75 Hz and
// 2750 ± 95 Hz refused.
TEST(Descripteurs, AlerteBtCommeLesCasDeSin242) {
    const auto& a = descripteur(Alerte::dtas_bt_repos);
    auto ecart = [](double f, double nominal) { return std::abs(f / nominal - 1) * 100; };
    for (double f : {2110.0, 2150.0}) EXPECT_TRUE(a.ecart_pct.contient(ecart(f, a.f_bas))) << f;
    for (double f : {2720.0, 2745.0, 2780.0}) EXPECT_TRUE(a.ecart_pct.contient(ecart(f, a.f_haut))) << f;
    EXPECT_TRUE(a.ecart_refuse_pct.contient(ecart(2130 + 75, a.f_bas)));
    EXPECT_TRUE(a.ecart_refuse_pct.contient(ecart(2750 - 95, a.f_haut)));
    EXPECT_FALSE(a.ecart_refuse_pct.contient(ecart(2150, a.f_bas)));
    EXPECT_EQ(a.f_bas, 2130);
    EXPECT_EQ(a.f_haut, 2750);
}

// Each standard's default preamble lies inside the limits a text gives (BT: 300 and 55 within SIN 227 3.2.2).
TEST(Descripteurs, PreamblesDansLesLimites) {
    for (const auto& d : faits::descripteurs) {
        SCOPED_TRACE(std::string(d.cle));
        if (d.prise_bits.connue()) {
            EXPECT_TRUE(d.prise_bits.contient(d.preambule.prise));
        }
        if (d.marque_bits.connue()) {
            EXPECT_TRUE(d.marque_bits.contient(d.preambule.marque));
        }
    }
    EXPECT_TRUE(descripteur(Norme::bt).prise_bits.connue());
}

// The generator's timings lie inside every window that a text gives.
TEST(Descripteurs, ChronologiesDansLesFenetres) {
    for (const auto& e : faits::descripteurs_enchainement) {
        if (!e.defauts) continue;
        SCOPED_TRACE(std::string(e.nom));
        const auto& ch = *e.defauts;
        auto dans = [](const Plage& p, double v) { return !p.connue() || p.contient(v); };
        EXPECT_TRUE(dans(e.silence_ms, ch.silence));
        if (e.alerte) {
            EXPECT_TRUE(dans(descripteur(*e.alerte).duree_ms, ch.alerte));
        }
        EXPECT_TRUE(dans(e.avant_donnees_ms, ch.avant_donnees));
        EXPECT_TRUE(dans(e.prise_ms, ch.bits_prise * 1000.0 / 1200));
        EXPECT_TRUE(dans(e.marque_ms, ch.bits_marque * 1000.0 / 1200));
        EXPECT_TRUE(dans(e.donnees_a_sonnerie_ms, ch.apres_donnees));
        EXPECT_EQ(e.acquittement, ch.acquittement > 0);
    }
}

// One table per fact: the descriptors point at the shared tone plans and preambles, and name their standards'
// --norme words.
TEST(Descripteurs, TablesPartageesEtNoms) {
    EXPECT_EQ(descripteur(Norme::etsi).tons, &faits::v23);
    EXPECT_EQ(descripteur(Norme::bt).tons, &faits::v23);
    EXPECT_EQ(descripteur(Norme::ntt).tons, &faits::v23);
    EXPECT_EQ(descripteur(Norme::aclip).tons, &faits::v23);
    EXPECT_EQ(descripteur(Norme::bellcore).tons, &faits::bell202);
    EXPECT_EQ(descripteur(Norme::dtmf).tons, nullptr);
    EXPECT_EQ(faits::v23.marque, 1300);
    EXPECT_EQ(faits::v23.espace, 2100);
    EXPECT_EQ(faits::bell202.marque, 1200);
    EXPECT_EQ(faits::bell202.espace, 2200);
    // spandsp's adsi_tx_set_preamble: JCLIP none and 75.
    EXPECT_EQ(descripteur(Norme::ntt).preambule.prise, 0);
    EXPECT_EQ(descripteur(Norme::ntt).preambule.marque, 75);
    for (const auto& d : faits::descripteurs) {
        EXPECT_EQ(faits::norme_nommee(d.cle), d.norme) << d.cle;
        EXPECT_EQ(&descripteur(d.norme), &d);
    }
    EXPECT_EQ(faits::norme_nommee("jclip"), Norme::ntt);
    EXPECT_FALSE(faits::norme_nommee("v23"));
}

// A limit with no text holds no value; a limit with one names it.
TEST(Descripteurs, SansTexteSansValeur) {
    auto verifier = [](const Plage& p, const char* quoi) {
        if (!p.connue()) {
            EXPECT_EQ(p.min, 0) << quoi;
            EXPECT_EQ(p.max, 0) << quoi;
        } else {
            EXPECT_FALSE(p.origine.clause.empty()) << quoi;
            EXPECT_LE(p.min, p.max) << quoi;
        }
    };
    using D = faits::Descripteur;
    const Plage D::*champs[] = {&D::prise_bits,        &D::marque_bits,    &D::arrets,          &D::marque_finale,
                                &D::octets_message,    &D::ecart_freq_pct, &D::ecart_debit_pct, &D::niveau_raccroche,
                                &D::niveau_decroche,   &D::niveau_refuse,  &D::torsion_db,      &D::rsb_db,
                                &D::duree_tonalite_ms, &D::duree_pause_ms, &D::ecart_dtmf_pct,  &D::torsion_dtmf_db};
    for (const auto& d : faits::descripteurs)
        for (auto c : champs) verifier(d.*c, d.cle.data());
    using A = faits::DescripteurAlerte;
    for (const auto& a : faits::descripteurs_alerte)
        for (auto c :
             {&A::ecart_pct, &A::ecart_refuse_pct, &A::duree_ms, &A::niveau, &A::niveau_refuse, &A::torsion_db})
            verifier(a.*c, a.nom.data());
    using E = faits::DescripteurEnchainement;
    for (const auto& e : faits::descripteurs_enchainement)
        for (auto c :
             {&E::silence_ms, &E::avant_acquittement_ms, &E::acquittement_ms, &E::avant_donnees_ms, &E::prise_ms,
              &E::marque_ms, &E::donnees_ms, &E::sonnerie_a_donnees_ms, &E::donnees_a_sonnerie_ms})
            verifier(e.*c, e.nom.data());
}

// Each standard's fields as its framing has them: a name in ETSI's and Telcordia's MDMF, none in SDMF nor NTT
// nor DTMF; the dialled number in NTT and ACLIP only; the forms' own fields in DTMF.
TEST(Descripteurs, ChampsDesNormes) {
    using faits::Champ;
    EXPECT_TRUE(descripteur(Norme::etsi).champs.a(Champ::nom));
    EXPECT_TRUE(descripteur(Norme::bellcore).champs.a(Champ::nom));
    EXPECT_FALSE(descripteur(Norme::bellcore).champs_sdmf.a(Champ::nom));
    EXPECT_FALSE(descripteur(Norme::ntt).champs.a(Champ::nom));
    EXPECT_FALSE(descripteur(Norme::dtmf).champs.a(Champ::date));
    EXPECT_TRUE(descripteur(Norme::ntt).champs.a(Champ::numero_appele));
    EXPECT_TRUE(descripteur(Norme::aclip).champs.a(Champ::numero_appele));
    EXPECT_FALSE(descripteur(Norme::aclip).champs_sdmf.a(Champ::numero_appele));
    EXPECT_FALSE(descripteur(Norme::bellcore).champs.a(Champ::numero_appele));
    EXPECT_FALSE(descripteur(Norme::etsi).champs.a(Champ::trame));
    EXPECT_TRUE(descripteur(Norme::tdd).champs.a(Champ::texte));
    EXPECT_FALSE(descripteur(Norme::tdd).champs.a(Champ::prise));
    EXPECT_EQ(descripteur(Norme::bellcore).nom_max, 15);
    // The forms of formes_dtmf.h: only a-c carries a diverting number; d-c and diese have no absence code.
    for (const auto& f : formes_dtmf::formes) {
        EXPECT_EQ(f.renvoi, f.variante == formes_dtmf::Variante::a_c) << f.cle;
        EXPECT_EQ(f.absence, formes_dtmf::suit(f.variante, f.variante == formes_dtmf::Variante::a_c ? "B00C" : "D3#"))
            << f.cle;
    }
}

}  // namespace
