// Every DTMF caller-ID form in use, both ways: the generator's string for each (tavolin-cli --norme dtmf
// --variante) is received with its fields and passes its check, and spandsp's adsi_rx takes the same samples as
// the same message; spandsp's adsi_tx string of each form is received with the same fields.
#include "outils_recepteur.h"

#include "recepteur/dtmf/dtmf.h"
#include "recepteur/message/message_recu.h"
#include "recepteur/textes/textes_recepteur.h"
#include "standards/signal_normes.h"

#include <gtest/gtest.h>
#include <spandsp.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace essais;

namespace {

namespace t = recepteur::textes;

struct Cas {
    std::string nom;
    std::string forme;
    std::optional<std::string> numero, renvoi;
    std::optional<char> absence;
    std::string chaine;                                         // the digits sent, start to end
    std::vector<std::pair<std::string, std::string>> attendus;  // label, value
    std::uint8_t fin_spandsp;                                   // spandsp's message type: the end digit
    std::vector<ChampAdsi> champs_spandsp;
};

void PrintTo(const Cas& c, std::ostream* o) { *o << c.nom; }

std::string avec(const char* code, const char* texte) { return std::string(code) + " : " + texte; }

const std::vector<Cas> cas = {
    {"AcNumero",
     "a-c",
     "0123456789",
     {},
     {},
     "A0123456789C",
     {{t::p_numero_appelant, "0123456789"}},
     'C',
     {{'A', "0123456789"}}},
    {"AcNumeroEtRenvoi",
     "a-c",
     "0123",
     "0611",
     {},
     "A0123D0611C",
     {{t::p_numero_appelant, "0123"}, {t::p_numero_renvoi, "0611"}},
     'C',
     {{'A', "0123"}, {'D', "0611"}}},
    {"AcIndisponible",
     "a-c",
     {},
     {},
     'O',
     "B00C",
     {{t::p_absence_numero, avec("00", t::indisponible)}},
     'C',
     {{'B', "00"}}},
    {"AcSecret", "a-c", {}, {}, 'P', "B10C", {{t::p_absence_numero, avec("10", t::secret)}}, 'C', {{'B', "10"}}},
    {"AcRenvoiSansNumero",
     "a-c",
     {},
     "0611",
     'O',
     "D0611B00C",
     {{t::p_numero_renvoi, "0611"}, {t::p_absence_numero, avec("00", t::indisponible)}},
     'C',
     {{'D', "0611"}, {'B', "00"}}},
    {"ADieseNumero",
     "a-diese",
     "0612345678",
     {},
     {},
     "A0612345678#",
     {{t::p_numero_appelant, "0612345678"}},
     '#',
     {{'A', "0612345678"}}},
    {"ADieseSecret", "a-diese", {}, {}, 'P', "D1#", {{t::p_absence_numero, avec("1", t::secret)}}, '#', {{'D', "1"}}},
    {"ADieseInternational",
     "a-diese",
     {},
     {},
     'I',
     "D2#",
     {{t::p_absence_numero, avec("2", t::appel_international)}},
     '#',
     {{'D', "2"}}},
    {"ADieseIndisponible",
     "a-diese",
     {},
     {},
     'O',
     "D3#",
     {{t::p_absence_numero, avec("3", t::indisponible)}},
     '#',
     {{'D', "3"}}},
    {"DcTaiwan",
     "d-c",
     "0223456789",
     {},
     {},
     "D0223456789C",
     {{t::p_renvoi_ou_appelant, "0223456789"}},
     'C',
     {{'D', "0223456789"}}},
    {"DieseSansDebut",
     "diese",
     "38123456",
     {},
     {},
     "38123456#",
     {{t::p_numero_appelant, "38123456"}},
     '#',
     {{0, "38123456"}}},
};

std::string chaine_de(const recepteur::Salve& s) {
    std::string r = s.chiffre_debut ? std::string(1, s.chiffre_debut) : "";
    r += s.chiffres;
    if (s.chiffre_fin) r += s.chiffre_fin;
    return r;
}

std::vector<recepteur::Salve> recevoir(const Echantillons& x) {
    recepteur::DetecteurDtmf d(8000, 0);
    std::vector<recepteur::Salve> sortie;
    d.pousser(x.data(), x.size(), sortie);
    d.terminer(sortie);
    return sortie;
}

// One burst that passes, with the string and the fields; the form field names the form.
void verifier(const Cas& c, const Echantillons& x) {
    const auto salves = recevoir(x);
    ASSERT_EQ(salves.size(), 1u);
    EXPECT_TRUE(salves[0].controle_ok);
    EXPECT_EQ(chaine_de(salves[0]), c.chaine);
    const auto m = recepteur::interpreter(salves[0]);
    for (const auto& [libelle, valeur] : c.attendus) {
        bool vu = false;
        for (const auto& champ : m.champs) vu |= champ.libelle == libelle && champ.valeur == valeur;
        EXPECT_TRUE(vu) << libelle << " : " << valeur;
    }
    bool forme = false;
    for (const auto& champ : m.champs)
        forme |= champ.libelle == t::p_forme_dtmf && champ.valeur.find(c.forme + " (") != std::string::npos;
    EXPECT_TRUE(forme) << c.forme;
}

void message_spandsp(void* u, const std::uint8_t* m, int n) {
    static_cast<std::vector<std::string>*>(u)->emplace_back(reinterpret_cast<const char*>(m), std::size_t(n));
}

class FormesDtmf : public testing::TestWithParam<Cas> {};

TEST_P(FormesDtmf, GenerateurVersRecepteurEtSpandsp) {
    const auto& c = GetParam();
    normes::ChampsMessage champs;
    champs.norme = normes::NormeEmission::dtmf;
    champs.forme_dtmf = c.forme;
    champs.numero = c.numero;
    champs.renvoi = c.renvoi;
    champs.absence_numero = c.absence;
    EXPECT_EQ(normes::construire_contenu(champs).chiffres, c.chaine);
    normes::ParametresSignal p;
    p.silence_avant_ms = 300;
    p.silence_apres_ms = 800;
    const auto x = normes::synthetiser(champs, p);
    verifier(c, x);

    std::vector<std::string> recus;
    adsi_rx_state_t* rx = adsi_rx_init(nullptr, ADSI_STANDARD_CLIP_DTMF, message_spandsp, &recus);
    std::vector<std::int16_t> e(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) e[k] = static_cast<std::int16_t>(std::lround(x[k] * 32767.0f));
    adsi_rx(rx, e.data(), static_cast<int>(e.size()));
    adsi_rx_free(rx);
    ASSERT_EQ(recus.size(), 1u);
    EXPECT_EQ(recus[0], c.chaine);
}

TEST_P(FormesDtmf, SpandspVersRecepteur) {
    const auto& c = GetParam();
    std::vector<std::uint8_t> message;
    const auto salve = salve_spandsp(ADSI_STANDARD_CLIP_DTMF, c.fin_spandsp, c.champs_spandsp, &message);
    ASSERT_EQ(std::string(message.begin(), message.end()), c.chaine);
    verifier(c, suite({silence(0.3), salve, silence(0.8)}));
}

INSTANTIATE_TEST_SUITE_P(Formes, FormesDtmf, testing::ValuesIn(cas),
                         [](const testing::TestParamInfo<Cas>& i) { return i.param.nom; });

}  // namespace
