// The pieces of a test plan without running one: each plan line read or refused with its number and the option
// reader's own text, the device's readings (modem lines, the receiver's JSON, typed) judged field by field, the
// log written and read back (a line cut by a crash left out, another plan's log refused), the two rules of the
// receiver test procedures, the report's tables, and the plans made from each standard's limits.
#include "dossier_temporaire.h"

#include "generator/plan/execution_plan.h"
#include "generator/plan/journal_plan.h"
#include "generator/plan/lecture_appareil.h"
#include "generator/plan/plan_essai.h"
#include "generator/plan/plan_type.h"
#include "generator/plan/rapport_plan.h"
#include "faits/descripteurs.h"
#include "recepteur/noyau/recepteur.h"
#include "standards/ecriture_formats.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace plan;

namespace {

const char* const etsi = "--norme etsi --date 01021230 --numero 0123456789 --nom 'DUPONT JEAN'";

Plan plan_de(const std::string& texte) { return lire_plan(texte); }

// ---- The plan file ----

TEST(PlanFichier, LitLesOptionsDuPlanEtCellesDuSignal) {
    const Plan p = plan_de(std::string("# un commentaire\n\n   \n--fois 12 --pause=0,5 --groupe extremes --limite "
                                       "'niveau -40 dBV' ") +
                           etsi + " --niveau-dbm0 -37.78\n--attendu rien --norme bellcore --numero 5551234567\n");
    ASSERT_EQ(p.etapes.size(), 2u);
    const Etape& a = p.etapes[0];
    EXPECT_EQ(a.ligne, 4);
    EXPECT_EQ(a.fois, 12);
    EXPECT_DOUBLE_EQ(a.pause_s, 0.5);
    EXPECT_EQ(a.groupe, "extremes");
    EXPECT_EQ(a.limite, "niveau -40 dBV");
    EXPECT_EQ(a.attendu, Attendu::champs);
    EXPECT_EQ(a.commande.champs.norme, normes::NormeEmission::etsi);
    EXPECT_NEAR(a.commande.signal.niveau_dbfs, -37.78 + normes::dbm0_en_dbfs, 1e-9);
    EXPECT_EQ(a.champs, (ChampsAffiches{"0102", "1230", "0123456789", "DUPONT JEAN"}));
    EXPECT_EQ(a.regle, Regle::fsk);
    const Etape& b = p.etapes[1];
    EXPECT_EQ(b.ligne, 5);
    EXPECT_EQ(b.fois, 1);
    EXPECT_DOUBLE_EQ(b.pause_s, 2);
    EXPECT_EQ(b.attendu, Attendu::rien);
    EXPECT_EQ(b.commande.champs.norme, normes::NormeEmission::bellcore);
}

TEST(PlanFichier, UneSequenceDAlerteSeJugeParLaRegleDesAlertes) {
    const Plan p = plan_de("--norme bellcore --numero 5551234567 --sequence type2\n");
    EXPECT_EQ(p.etapes[0].regle, Regle::alerte);
}

TEST(PlanFichier, LesAbsencesSAffichentParLeurLettre) {
    const Plan p = plan_de("--norme etsi --sans-date --absence-numero P --absence-nom O\n");
    EXPECT_EQ(p.etapes[0].champs, (ChampsAffiches{std::nullopt, std::nullopt, "P", "O"}));
}

struct CasRefus {
    const char* nom;
    const char* plan;
    int ligne;
    const char* texte;  // the whole refusal
};
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

const CasRefus cas_refus[] = {
    {"OptionInconnue", "# c\n--norme etsi --numero 1 --volume 3\n", 2, "ligne 2 : --volume : option inconnue"},
    {"ChampRefuse", "\n\n--norme etsi --numero 01234x6789\n", 3,
     "ligne 3 : --numero : numéro incorrect (chiffres 0 à 9 seulement) : 01234x6789"},
    {"PlageDuLecteur", "--norme etsi --numero 1 --freq 7999\n", 1,
     "ligne 1 : --freq : valeur hors plage : 8000 à 96000 : 7999"},
    {"NormeManquante", "--numero 1\n", 1, "ligne 1 : --norme : valeur de --norme manquante"},
    {"ValeurManquante", "--norme etsi --nom\n", 1, "ligne 1 : --nom : valeur manquante"},
    {"FoisNul", "--fois 0 --norme etsi --numero 1\n", 1, "ligne 1 : --fois : valeur hors plage : 1 à 100000 : 0"},
    {"FoisDecimal", "--fois 2.5 --norme etsi --numero 1\n", 1,
     "ligne 1 : --fois : valeur hors plage : 1 à 100000 : 2.5"},
    {"PauseNegative", "--pause -1 --norme etsi --numero 1\n", 1,
     "ligne 1 : --pause : valeur hors plage : 0 à 3600 : -1"},
    {"AttenduInconnu", "--attendu tout --norme etsi --numero 1\n", 1,
     "ligne 1 : --attendu : attendu inconnu (champs ou rien) : tout"},
    {"SortieDansLePlan", "--norme etsi --numero 1 -o x.wav\n", 1, "ligne 1 : -o : sans objet dans un plan"},
    {"JouerDansLePlan", "--norme etsi --numero 1 --jouer\n", 1, "ligne 1 : --jouer : sans objet dans un plan"},
    {"GuillemetOuvert", "--norme etsi --nom 'DUPONT\n", 1, "ligne 1 : guillemet non fermé"},
    {"PlanVide", "# rien\n\n", 0, "le plan n'a aucune étape"},
};

class PlanRefus : public testing::TestWithParam<CasRefus> {};

TEST_P(PlanRefus, NommeSaLigneEtLeTexteDuLecteur) {
    const auto& c = GetParam();
    try {
        lire_plan(c.plan);
        FAIL() << "plan accepté";
    } catch (const ErreurPlan& e) {
        EXPECT_EQ(e.ligne, c.ligne);
        EXPECT_EQ(texte_erreur(e), c.texte);
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, PlanRefus, testing::ValuesIn(cas_refus),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(PlanFichier, UneLigneRelueDonneLaMemeEtape) {
    const Plan p = plan_de(std::string("--fois 3 --pause 1.5 --attendu rien --groupe 'sous minimum' --limite "
                                       "\"niveau d'essai\" ") +
                           etsi + "\n");
    const Plan q = plan_de(ligne_de_plan(p.etapes[0]) + "\n");
    EXPECT_EQ(q.etapes[0].arguments, p.etapes[0].arguments);
    EXPECT_EQ(q.etapes[0].fois, 3);
    EXPECT_DOUBLE_EQ(q.etapes[0].pause_s, 1.5);
    EXPECT_EQ(q.etapes[0].attendu, Attendu::rien);
    EXPECT_EQ(q.etapes[0].groupe, "sous minimum");
    EXPECT_EQ(q.etapes[0].limite, "niveau d'essai");
}

TEST(PlanFichier, ChaqueEssaiBruiteAUneAutreGraine) {
    const Plan p = plan_de(std::string(etsi) + " --bruit 20 --graine 7\n");
    const auto a = normes::synthetiser_normes(commande_essai(p.etapes[0], 1));
    const auto b = normes::synthetiser_normes(commande_essai(p.etapes[0], 2));
    EXPECT_EQ(commande_essai(p.etapes[0], 1).signal.graine, 7u);
    EXPECT_EQ(commande_essai(p.etapes[0], 2).signal.graine, 8u);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a, b);
}

// ---- The device's readings ----

TEST(Lecture, LignesDeModemComparéesChampParChamp) {
    const Plan p = plan_de(std::string(etsi) + "\n");
    struct Cas {
        const char* lignes;
        Vu vu;
        const char* ecarts;
    } cas[] = {
        {"RING\r\n\r\nDATE = 0102\r\nTIME = 1230\r\nNMBR = 0123456789\r\nNAME = DUPONT JEAN\r\n", Vu::correct, ""},
        {"DATE=0102\nTIME=1230\nNMBR=0123456780\nNAME=DUPONT JEAN\n", Vu::faux, "NMBR : 0123456789 ≠ 0123456780"},
        {"DATE = 0102\r\nTIME = 1230\r\nNMBR = 0123456789\r\n", Vu::faux, "NAME : DUPONT JEAN ≠ -"},
        {"RING\r\nRING\r\n", Vu::rien, ""},
        {"OK\r\n", Vu::rien, ""},
        {"DATE = 0102\r\nTIME = 1230\r\nNMBR = 0123456789\r\nNAME = DUPONT JEAN\r\nNMBR = 0123456780\r\n", Vu::faux,
         ""},
    };
    for (const auto& c : cas) {
        Lecture l;
        ajouter_lignes(l, c.lignes);
        juger(l, p.etapes[0]);
        EXPECT_EQ(l.vu, c.vu) << c.lignes;
        EXPECT_EQ(l.ecarts, c.ecarts) << c.lignes;
    }
}

TEST(Lecture, RienAttenduEtDesChampsVusEchoue) {
    const Plan p = plan_de(std::string("--attendu rien ") + etsi + "\n");
    Lecture l;
    ajouter_lignes(l, "NMBR = 0123456789\r\n");
    juger(l, p.etapes[0]);
    EXPECT_EQ(l.vu, Vu::faux);
    EXPECT_EQ(reussi(p.etapes[0], l.vu), false);
    EXPECT_EQ(reussi(p.etapes[0], Vu::rien), true);
    EXPECT_EQ(reussi(p.etapes[0], Vu::inconnu), std::nullopt);
    const Plan q = plan_de(std::string(etsi) + "\n");
    EXPECT_EQ(reussi(q.etapes[0], Vu::correct), true);
    EXPECT_EQ(reussi(q.etapes[0], Vu::rien), false);
    EXPECT_EQ(reussi(q.etapes[0], Vu::faux), false);
}

// The receiver's own decoding of the step's signal, as ostrevy-cli --recepteur --jsonl prints it and as a
// modem simulated from it prints it: both read as the expected fields.
TEST(Lecture, CeQueLeRecepteurEntendSeLitCommeLAttendu) {
    for (const char* ligne : {"--norme etsi --date 01021230 --numero 0123456789 --nom 'DUPONT JEAN'",
                              "--norme bellcore --trame sdmf --date 03141559 --numero 5551234567",
                              "--norme bellcore --date 03141559 --absence-numero P --nom 'SMITH JOHN'",
                              "--norme bt --date 12251830 --numero 01632960123 --nom 'BLOGGS JOE'",
                              "--norme ntt --numero 0312345678"}) {
        const Plan p = plan_de(std::string(ligne) + "\n");
        const auto& c = p.etapes[0].commande;
        const auto image = normes::image_fichier(normes::synthetiser_normes(c), c.signal.frequence_ech, c.format, false);
        const auto r = recepteur::recevoir_memoire(image);
        ASSERT_EQ(r.salves.size(), 1u) << ligne;
        Lecture l;
        ajouter_lignes(l, lignes_modem(r.salves[0]));
        juger(l, p.etapes[0]);
        EXPECT_EQ(l.vu, Vu::correct) << ligne << " : " << l.ecarts;
        EXPECT_FALSE(l.champs.vide()) << ligne;
    }
}

TEST(Lecture, ObjetJsonDuRecepteurSansControleBonNeMontreRien) {
    const Plan p = plan_de(std::string(etsi) + "\n");
    Lecture l;
    ajouter_lignes(l, R"({"controle_ok":false,"champs":[{"type":2,"libelle":"numéro de l'appelant",)"
                      R"("valeur":"0123456789","octets":[48,49,50,51,52,53,54,55,56,57]}]})"
                      "\n");
    juger(l, p.etapes[0]);
    EXPECT_EQ(l.vu, Vu::rien);
}

// ---- The log ----

Envoi envoi_de(const Plan& p, int rang, int essai, Vu vu) {
    Envoi e = preparer_envoi(p.etapes[rang - 1], rang, essai);
    marquer_envoi(e);
    e.lecture.vu = vu;
    e.lecture.note = "note, \"citée\"";
    conclure(e, p.etapes[rang - 1]);
    return e;
}

TEST(Journal, RelitChaqueEnvoiEtLaisseUneLigneCoupee) {
    essais::DossierTemporaire d;
    const Plan p = plan_de(std::string(etsi) + " --bruit 30\n--attendu rien --norme etsi --numero 1\n");
    const std::string chemin = (d.chemin / "j.jsonl").string();
    {
        Journal j(chemin);
        j.ecrire(envoi_de(p, 1, 1, Vu::correct));
        j.ecrire(envoi_de(p, 2, 1, Vu::faux));
    }
    {
        std::ofstream f(chemin, std::ios::app);
        f << R"({"heure":"2027-01-01T00:00:00","etape":2,"essai":2,"par)";
    }
    couper_ligne_entamee(chemin);
    const auto lus = lire_journal(chemin, p);
    ASSERT_EQ(lus.size(), 2u);
    EXPECT_EQ(lus[0].etape, 1);
    EXPECT_EQ(lus[0].lecture.vu, Vu::correct);
    EXPECT_EQ(lus[0].reussi, true);
    EXPECT_EQ(lus[0].lecture.note, "note, \"citée\"");
    EXPECT_EQ(lus[0].heure_envoi.size(), std::string("2027-01-01T19:15:14.507+00:00").size()) << lus[0].heure_envoi;
    EXPECT_LE(lus[0].heure_envoi, lus[0].heure);
    EXPECT_EQ(lus[0].mesures.rsb_db, 30);
    EXPECT_EQ(lus[0].octets.substr(0, 5), "80 23");
    EXPECT_EQ(lus[0].champs_attendus, p.etapes[0].champs);
    EXPECT_EQ(lus[1].attendu, Attendu::rien);
    EXPECT_EQ(lus[1].reussi, false);
    EXPECT_EQ(envois_faits(lus), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}}));
    // The next line starts on its own.
    {
        Journal j(chemin);
        j.ecrire(envoi_de(p, 2, 2, Vu::rien));
    }
    EXPECT_EQ(lire_journal(chemin, p).size(), 3u);
}

TEST(Journal, CeluiDUnAutrePlanEstRefuse) {
    essais::DossierTemporaire d;
    const Plan p = plan_de(std::string(etsi) + "\n");
    const Plan autre = plan_de("--norme bellcore --numero 5551234567\n");
    const std::string chemin = (d.chemin / "j.jsonl").string();
    Journal(chemin).ecrire(envoi_de(p, 1, 1, Vu::correct));
    try {
        lire_journal(chemin, autre);
        FAIL();
    } catch (const ErreurPlan& e) {
        EXPECT_NE(e.texte.find("autre plan"), std::string::npos) << e.texte;
    }
}

// ---- The rules and the report ----

TEST(Regles, DixSansEchecOuCentAvecUnAuPlus) {
    struct Cas {
        Regle r;
        int essais, echecs, prevus;
        Verdict v;
    } cas[] = {
        {Regle::fsk, 10, 0, 10, Verdict::conforme},       {Regle::fsk, 9, 0, 10, Verdict::incomplet},
        {Regle::fsk, 9, 0, 9, Verdict::non_conforme},     {Regle::fsk, 10, 1, 10, Verdict::non_conforme},
        {Regle::fsk, 10, 1, 100, Verdict::incomplet},     {Regle::fsk, 100, 1, 100, Verdict::conforme},
        {Regle::fsk, 50, 2, 100, Verdict::non_conforme},  {Regle::alerte, 10, 0, 10, Verdict::non_conforme},
        {Regle::alerte, 99, 0, 100, Verdict::incomplet},  {Regle::alerte, 100, 0, 100, Verdict::conforme},
        {Regle::alerte, 100, 1, 1000, Verdict::incomplet}, {Regle::alerte, 1000, 1, 1000, Verdict::conforme},
        {Regle::alerte, 1000, 2, 1000, Verdict::non_conforme},
    };
    for (const auto& c : cas)
        EXPECT_EQ(juger_cas(c.r, c.essais, c.echecs, c.prevus), c.v)
            << static_cast<int>(c.r) << " " << c.essais << " " << c.echecs << " " << c.prevus;
}

TEST(Rapport, GroupesVerdictTablesEtCourbes) {
    const Plan p = plan_de(std::string("--fois 10 --groupe nominal ") + etsi + " --niveau-dbm0 -20\n" +
                           "--fois 10 --groupe extremes " + etsi + " --niveau-dbm0 -37.78\n" +
                           "--fois 10 --groupe extremes " + etsi + " --niveau-dbm0 -5.78\n");
    std::vector<Envoi> envois;
    for (int rang = 1; rang <= 3; ++rang)
        for (int essai = 1; essai <= 10; ++essai)
            envois.push_back(envoi_de(p, rang, essai, rang == 2 && essai == 4 ? Vu::faux : Vu::correct));
    const Rapport r = faire_rapport(p, envois);
    ASSERT_EQ(r.groupes.size(), 2u);
    EXPECT_EQ(r.groupes[0].verdict, Verdict::conforme);
    EXPECT_EQ(r.groupes[1].verdict, Verdict::non_conforme);
    EXPECT_EQ(r.cas[1].echecs, 1);
    EXPECT_EQ(r.verdict, Verdict::non_conforme);
    ASSERT_EQ(r.courbes.size(), 1u);
    EXPECT_EQ(r.courbes[0].parametre, "niveau (dBm0)");
    ASSERT_EQ(r.courbes[0].points.size(), 3u);
    EXPECT_DOUBLE_EQ(r.courbes[0].points[0].valeur, -37.78);
    EXPECT_EQ(r.courbes[0].points[0].reussis, 9);

    const std::string csv = csv_envois(r);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 31);
    EXPECT_NE(csv.find("2,4,2,extremes,,--norme etsi"), std::string::npos);
    EXPECT_NE(csv.find("\"note, \"\"citée\"\"\""), std::string::npos);
    const std::string bilan = csv_bilan(r);
    EXPECT_NE(bilan.find("extremes,2,,\"10 essais sans échec, ou 100 avec un échec au plus\",10,10,1,0,NON CONFORME"),
              std::string::npos)
        << bilan;
    const std::string page = html_rapport(r, "Rapport <essai>");
    EXPECT_NE(page.find("<title>Rapport &lt;essai&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("http"), page.find("http://www.w3.org/2000/svg"));  // nothing fetched
    EXPECT_NE(page.find("NON CONFORME"), std::string::npos);
}

TEST(Rapport, UnEssaiNonLuLaisseLeCasIncomplet) {
    const Plan p = plan_de(std::string("--fois 2 ") + etsi + "\n");
    const Rapport r = faire_rapport(p, {envoi_de(p, 1, 1, Vu::correct), envoi_de(p, 1, 2, Vu::inconnu)});
    EXPECT_EQ(r.cas[0].non_lus, 1);
    EXPECT_EQ(r.verdict, Verdict::non_conforme);  // 2 trials planned: the rule asks for 10
    const Plan q = plan_de(std::string("--fois 10 ") + etsi + "\n");
    EXPECT_EQ(faire_rapport(q, {envoi_de(q, 1, 1, Vu::correct)}).verdict, Verdict::incomplet);
}

// ---- Plans made from the limits ----

TEST(PlanType, ChaqueNormeDonneUnPlanQueLeLecteurAccepte) {
    for (auto norme : normes_avec_plan()) {
        const auto texte = plan_type(norme);
        ASSERT_TRUE(texte) << norme;
        const Plan p = lire_plan(*texte);  // throws on a refused line
        bool nominal = false;
        for (const auto& e : p.etapes) {
            EXPECT_FALSE(e.limite.empty()) << norme << " ligne " << e.ligne;
            EXPECT_TRUE(groupe_nomme(e.groupe)) << e.groupe;
            EXPECT_EQ(e.fois, e.regle == Regle::alerte ? 100 : 10);
            nominal = nominal || e.groupe == "nominal";
        }
        EXPECT_TRUE(nominal) << norme;
    }
    EXPECT_FALSE(plan_type("dtmf"));
}

// The extremes are the descriptor's own values.
TEST(PlanType, BellcoreAuxExtremesDeSonDescripteurEtSousLeRefus) {
    const auto& d = faits::descripteur(faits::Norme::bellcore);
    const Plan p = lire_plan(*plan_type("bellcore"));
    std::set<std::string> groupes;
    bool sous = false, niveau_min = false, freq_max = false, alerte_torsion = false;
    for (const auto& e : p.etapes) {
        groupes.insert(e.groupe);
        const auto& s = e.commande.signal;
        const double dbm = s.niveau_dbfs - normes::dbm0_en_dbfs;
        if (e.groupe == "sous-minimum") {
            sous = true;
            EXPECT_EQ(e.attendu, Attendu::rien);
            EXPECT_LT(dbm, d.niveau_refuse.max);
        }
        if (e.groupe == "extremes" && std::abs(dbm - d.niveau_raccroche.min) < 1e-9) niveau_min = true;
        if (e.groupe == "extremes" && s.ecart_freq_pct == d.ecart_freq_pct.max) freq_max = true;
        if (e.groupe == "extremes" && e.regle == Regle::alerte &&
            e.commande.sequence.torsion_alerte_db == faits::descripteur(faits::Alerte::cas_telcordia).torsion_db.min)
            alerte_torsion = true;
        if (e.groupe == "combines" && e.regle == Regle::fsk) {
            EXPECT_DOUBLE_EQ(std::abs(s.ecart_freq_pct), 0.9 * d.ecart_freq_pct.max);
            EXPECT_TRUE(s.rsb_db);
        }
    }
    EXPECT_EQ(groupes, (std::set<std::string>{"nominal", "extremes", "combines", "sous-minimum"}));
    EXPECT_TRUE(sous && niveau_min && freq_max && alerte_torsion);
}

// BT: the seizure's extremes from SIN 227, the alert cases in BT's idle-state sequence (sent as ETSI messages).
TEST(PlanType, BtSaPriseEtSesAlertes) {
    const auto& d = faits::descripteur(faits::Norme::bt);
    const Plan p = lire_plan(*plan_type("bt"));
    std::set<int> prises;
    int alertes = 0;
    for (const auto& e : p.etapes) {
        if (e.groupe == "extremes" && e.limite.rfind("prise", 0) == 0) prises.insert(e.commande.signal.bits_prise.value_or(-1));
        if (e.regle == Regle::alerte) {
            ++alertes;
            EXPECT_EQ(e.commande.sequence.sequence, normes::Sequence::bt);
            EXPECT_EQ(e.fois, 100);
        }
        if (e.groupe == "extremes") {
            EXPECT_NE(e.limite.find("[SIN 2"), std::string::npos) << e.limite;
        }
    }
    EXPECT_EQ(prises, (std::set<int>{static_cast<int>(d.prise_bits.min), static_cast<int>(d.prise_bits.max)}));
    EXPECT_GT(alertes, 4);
    // What has no step is said in the plan.
    EXPECT_NE(plan_type("bt")->find("# Sans étape : torsion"), std::string::npos);
}

TEST(PlanType, UnSeulGroupe) {
    const Plan p = lire_plan(*plan_type("etsi", {Groupe::extremes}));
    for (const auto& e : p.etapes) EXPECT_EQ(e.groupe, "extremes");
    EXPECT_GT(p.etapes.size(), 3u);
}

}  // namespace
