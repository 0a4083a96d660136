// Tavolin's signals of the common standards, received: every standard and
// variant that tavolin-cli --norme makes, written as a file in one of its
// formats, gives one burst that passes its check, with the same bytes or
// digits and the fields read back in French.
#include "recepteur/message/message_recu.h"
#include "recepteur/noyau/recepteur.h"
#include "recepteur/textes/textes_recepteur.h"
#include "standards/ecriture_formats.h"
#include "standards/signal_normes.h"

#include "faits/preambules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace t = recepteur::textes;

struct CasAllerRetour {
    const char* nom;
    normes::ChampsMessage champs;
    int frequence;
    normes::Format format;
    recepteur::Modulation norme;
    std::vector<std::pair<std::string, std::string>> attendus;  // label, value
};

void PrintTo(const CasAllerRetour& c, std::ostream* os) { *os << c.nom; }

normes::ChampsMessage champs(normes::NormeEmission n) {
    normes::ChampsMessage c;
    c.norme = n;
    c.date = "12251830";
    c.numero = "0123456789";
    return c;
}

std::string avec(const char* code, const char* texte) { return std::string(code) + " : " + texte; }

std::vector<CasAllerRetour> cas() {
    using normes::Format;
    using normes::NormeEmission;
    using R = recepteur::Modulation;
    std::vector<CasAllerRetour> v;

    auto etsi = champs(NormeEmission::etsi);
    etsi.nom = "DUPONT JEAN";
    v.push_back(
        {"EtsiNomEtNumero",
         etsi,
         8000,
         Format::alaw,
         R::v23,
         {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "0123456789"}, {t::p_nom_appelant, "DUPONT JEAN"}}});

    auto secret = champs(NormeEmission::etsi);
    secret.numero.reset();
    secret.absence_numero = 'P';
    secret.absence_nom = 'O';
    v.push_back({"EtsiSecret",
                 secret,
                 22050,
                 Format::s16,
                 R::v23,
                 {{t::p_absence_numero, avec("P", t::secret)}, {t::p_absence_nom, avec("O", t::indisponible)}}});

    // A type the framing knows but no service names: its fields read all the same, none left over.
    auto type_81 = champs(NormeEmission::etsi);
    type_81.type_message = 0x81;
    v.push_back({"EtsiType81",
                 type_81,
                 8000,
                 Format::s16,
                 R::v23,
                 {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "0123456789"}}});

    // A type no standard names: its real type, its fields read all the same.
    for (int type : {0x11, 0x40, 0xFF}) {
        auto inconnu = champs(NormeEmission::etsi);
        inconnu.type_message = type;
        v.push_back({type == 0x11   ? "EtsiType11"
                     : type == 0x40 ? "EtsiType40"
                                    : "EtsiTypeFF",
                     inconnu,
                     8000,
                     Format::s16,
                     R::v23,
                     {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "0123456789"}}});
    }

    auto bt = champs(NormeEmission::bt);
    bt.nom = "BLOGGS JOE";
    v.push_back(
        {"Bt",
         bt,
         8000,
         Format::s16,
         R::v23,
         {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "0123456789"}, {t::p_nom_appelant, "BLOGGS JOE"}}});

    auto ntt = champs(NormeEmission::ntt);
    ntt.date.reset();
    ntt.numero_appele = "0120444444";
    v.push_back({"Ntt",
                 ntt,
                 8000,
                 Format::s16,
                 R::v23,
                 {{t::p_numero_appelant, "0123456789"}, {t::p_numero_compose, "0120444444"}}});
    auto ntt_cabine = champs(NormeEmission::ntt);
    ntt_cabine.date.reset();
    ntt_cabine.numero.reset();
    ntt_cabine.absence_numero = 'C';
    v.push_back(
        {"NttCabine", ntt_cabine, 48000, Format::f32, R::v23, {{t::p_absence_numero, avec("C", t::cabine_publique)}}});

    auto mdmf = champs(NormeEmission::bellcore);
    mdmf.nom = "SMITH JOHN";
    v.push_back({"BellcoreMdmf",
                 mdmf,
                 48000,
                 Format::f32,
                 R::bell202,
                 {{t::p_numero_appelant, "0123456789"}, {t::p_nom_appelant, "SMITH JOHN"}}});

    auto sdmf = champs(NormeEmission::bellcore);
    sdmf.trame = normes::FormeMessage::sdmf;
    v.push_back({"BellcoreSdmf",
                 sdmf,
                 8000,
                 Format::ulaw,
                 R::bell202,
                 {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "0123456789"}}});

    auto aclip = champs(NormeEmission::aclip);
    aclip.numero_appele = "67654321";
    v.push_back(
        {"AclipMdmf",
         aclip,
         8000,
         Format::alaw,
         R::v23,
         {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "0123456789"}, {t::p_numero_appele, "67654321"}}});
    auto aclip_sdmf = champs(NormeEmission::aclip);
    aclip_sdmf.trame = normes::FormeMessage::sdmf;
    v.push_back({"AclipSdmf",
                 aclip_sdmf,
                 22050,
                 Format::s16,
                 R::v23,
                 {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "0123456789"}}});

    v.push_back({"DtmfNumero",
                 champs(NormeEmission::dtmf),
                 8000,
                 Format::s16,
                 R::dtmf,
                 {{t::p_numero_appelant, "0123456789"}}});

    for (auto [nom, raison, code, texte] :
         {std::tuple{"DtmfIndisponible", 'O', "00", t::indisponible}, std::tuple{"DtmfSecret", 'P', "10", t::secret}}) {
        auto d = champs(NormeEmission::dtmf);
        d.numero.reset();
        d.absence_numero = raison;
        d.chiffre_debut = 'B';
        v.push_back({nom, d, 16000, Format::s24, R::dtmf, {{t::p_absence_numero, avec(code, texte)}}});
    }
    return v;
}

class AllerRetour : public testing::TestWithParam<CasAllerRetour> {};

TEST_P(AllerRetour, UneSalveCorrecteAvecSesChamps) {
    const auto& c = GetParam();
    normes::ParametresSignal p;
    if (c.champs.norme == normes::NormeEmission::ntt) {
        p.bits_prise = faits::preambule_ntt.prise;
        p.bits_marque = faits::preambule_ntt.marque;
    }
    p.frequence_ech = c.frequence;
    p.silence_avant_ms = 300;
    p.silence_apres_ms = 300;
    const auto image = normes::image_fichier(normes::synthetiser(c.champs, p), c.frequence, c.format, false);

    const auto r = recepteur::recevoir_memoire(image);
    ASSERT_FALSE(r.erreur) << *r.erreur;
    ASSERT_EQ(r.salves.size(), 1u);
    const auto& s = r.salves[0];
    EXPECT_EQ(s.norme, c.norme);
    EXPECT_TRUE(s.controle_ok);
    const auto contenu = normes::construire_contenu(c.champs);
    if (c.norme == recepteur::Modulation::dtmf) {
        ASSERT_GE(contenu.chiffres.size(), 2u);
        EXPECT_EQ(s.chiffre_debut, contenu.chiffres.front());
        EXPECT_EQ(s.chiffre_fin, contenu.chiffres.back());
        EXPECT_EQ(s.chiffres, contenu.chiffres.substr(1, contenu.chiffres.size() - 2));
    } else {
        EXPECT_EQ(s.octets, contenu.trame);
        EXPECT_EQ(s.sens_longueur, c.champs.norme == normes::NormeEmission::ntt ? recepteur::SensLongueur::ntt
                                                                                : recepteur::SensLongueur::etsi);
        EXPECT_EQ(s.bits_corriges, 0);
    }

    const auto m = recepteur::interpreter(s);
    for (const auto& champ : m.champs) EXPECT_NE(champ.libelle, t::p_reste) << champ.valeur;
    if (c.champs.type_message) {
        EXPECT_EQ(m.type, *c.champs.type_message);
    }
    for (const auto& [libelle, valeur] : c.attendus) {
        bool vu = false;
        for (const auto& champ : m.champs) vu |= champ.libelle == libelle && champ.valeur == valeur;
        EXPECT_TRUE(vu) << libelle << " : " << valeur;
    }
}

INSTANTIATE_TEST_SUITE_P(Normes, AllerRetour, testing::ValuesIn(cas()),
                         [](const testing::TestParamInfo<CasAllerRetour>& i) { return std::string(i.param.nom); });

}  // namespace

namespace {

// A wrong CRC or a packet cut short: one burst, failed, with the bytes as they came.
TEST(AllerRetourNtt, CrcFauxOuCoupeEnEchecAvecSesOctets) {
    normes::ChampsMessage c;
    c.norme = normes::NormeEmission::ntt;
    c.numero = "0312345678";
    normes::ParametresSignal p;
    p.bits_prise = faits::preambule_ntt.prise;
    p.bits_marque = faits::preambule_ntt.marque;
    p.silence_avant_ms = 300;
    p.silence_apres_ms = 300;
    c.somme_fausse = true;
    const auto r = recepteur::recevoir_memoire(
        normes::image_fichier(normes::synthetiser(c, p), p.frequence_ech, normes::Format::s16, false));
    ASSERT_EQ(r.salves.size(), 1u);
    EXPECT_FALSE(r.salves[0].controle_ok);
    EXPECT_EQ(r.salves[0].octets, normes::construire_contenu(c).trame);

    c.somme_fausse = false;
    c.longueur_forcee = 40;  // more parameters announced than sent
    const auto coupe = recepteur::recevoir_memoire(
        normes::image_fichier(normes::synthetiser(c, p), p.frequence_ech, normes::Format::s16, false));
    ASSERT_EQ(coupe.salves.size(), 1u);
    EXPECT_FALSE(coupe.salves[0].controle_ok);
    EXPECT_EQ(coupe.salves[0].octets, normes::construire_contenu(c).trame);
}

}  // namespace
