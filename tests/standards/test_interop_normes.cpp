// Independent proof: spandsp's caller-ID receiver (adsi_rx) takes every
// message of every standard and variant, from the file image in every
// format at 8000, 22050 and 48000 Hz (read back by libsndfile, brought to
// 8000 Hz by libsamplerate), and its field parser finds the same fields.
// minimodem reads the bytes of the FSK standards. Bad messages are refused.
#include "outils_normes.h"

#include "standards/ecriture_formats.h"
#include "standards/signal_normes.h"

#include "faits/preambules.h"

#include "dossier_temporaire.h"
#include "processus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <tuple>

using namespace normes;
using namespace essais_normes;

namespace {

struct Variante {
    const char* nom;
    ChampsMessage champs;
    std::vector<Champ> champs_attendus;  // as spandsp splits them, message type first
};

void PrintTo(const Variante& v, std::ostream* os) { *os << v.nom; }

const Variante variantes[] = {
    {"EtsiAppel",
     {.date = "12251830", .numero = "0123456789", .nom = "DUPONT JEAN"},
     {{0x80, ""}, {0x01, "12251830"}, {0x02, "0123456789"}, {0x07, "DUPONT JEAN"}}},
    {"EtsiAppelVingtChiffresCinquanteLettres",
     {.date = "02290000", .numero = "01234567890123456789", .nom = std::string(50, 'X')},
     {{0x80, ""}, {0x01, "02290000"}, {0x02, "01234567890123456789"}, {0x07, std::string(50, 'X')}}},
    {"EtsiAppelSecret",
     {.date = "07141200", .absence_numero = 'P', .absence_nom = 'P'},
     {{0x80, ""}, {0x01, "07141200"}, {0x04, "P"}, {0x08, "P"}}},
    {"EtsiAppelIndisponibleTypeAppel",
     {.date = "07141200", .absence_numero = 'O', .absence_nom = 'O', .type_appel = 1},
     {{0x80, ""}, {0x01, "07141200"}, {0x04, "O"}, {0x08, "O"}, {0x11, "\x01"}}},
    {"EtsiAppelParamBrut",
     {.numero = "123", .params_bruts = {0x0D, 0x02, 0x41, 0x42}},
     {{0x80, ""}, {0x02, "123"}, {0x0D, "AB"}}},
    {"EtsiAttente",
     {.attente = true, .date = "01020304", .nombre_messages = 3},
     {{0x82, ""}, {0x01, "01020304"}, {0x0B, "\xFF"}, {0x13, "\x03"}}},
    {"EtsiAttenteInactive", {.attente = true, .indicateur_actif = false}, {{0x82, ""}, {0x0B, std::string(1, '\0')}}},
    {"BellcoreSdmf",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .date = "12251830", .numero = "5551234567"},
     {{0x04, ""}, {0x00, "122518305551234567"}}},
    {"BellcoreSdmfPrive",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .date = "12251830", .absence_numero = 'P'},
     {{0x04, ""}, {0x00, "12251830P"}}},
    {"BellcoreSdmfAttenteActive",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .attente = true},
     {{0x06, ""}, {0x00, "BBB"}}},
    {"BellcoreSdmfAttenteInactive",
     {.norme = NormeEmission::bellcore, .trame = FormeMessage::sdmf, .attente = true, .indicateur_actif = false},
     {{0x06, ""}, {0x00, "ooo"}}},
    {"BellcoreMdmf",
     {.norme = NormeEmission::bellcore, .date = "03141559", .numero = "5551234567", .nom = "SMITH JOHN"},
     {{0x80, ""}, {0x01, "03141559"}, {0x02, "5551234567"}, {0x07, "SMITH JOHN"}}},
    {"BellcoreMdmfAbsences",
     {.norme = NormeEmission::bellcore, .date = "03141559", .absence_numero = 'O', .absence_nom = 'P'},
     {{0x80, ""}, {0x01, "03141559"}, {0x04, "O"}, {0x08, "P"}}},
    {"BellcoreMdmfNomQuinze",
     {.norme = NormeEmission::bellcore, .numero = "5551234567", .nom = "ABCDEFGHIJKLMNO"},
     {{0x80, ""}, {0x02, "5551234567"}, {0x07, "ABCDEFGHIJKLMNO"}}},
    {"BellcoreMdmfAttente",
     {.norme = NormeEmission::bellcore, .attente = true, .date = "11111111"},
     {{0x82, ""}, {0x01, "11111111"}, {0x0B, "\xFF"}}},
    {"DtmfNumero", {.norme = NormeEmission::dtmf, .numero = "0123456789"}, {{'C', ""}, {'A', "0123456789"}}},
    {"DtmfDiese",
     {.norme = NormeEmission::dtmf, .numero = "0612345678", .chiffre_fin = '#'},
     {{'#', ""}, {'A', "0612345678"}}},
    {"DtmfDebutD",
     {.norme = NormeEmission::dtmf, .numero = "22334455", .chiffre_debut = 'D'},
     {{'C', ""}, {'D', "22334455"}}},
    {"DtmfIndisponible", {.norme = NormeEmission::dtmf, .absence_numero = 'O'}, {{'C', ""}, {'B', "00"}}},
    {"DtmfSecret", {.norme = NormeEmission::dtmf, .absence_numero = 'P'}, {{'C', ""}, {'B', "10"}}},
    {"BtAppel",
     {.norme = NormeEmission::bt, .date = "12251830", .numero = "01632960123", .nom = "BLOGGS JOE"},
     {{0x80, ""}, {0x01, "12251830"}, {0x02, "01632960123"}, {0x07, "BLOGGS JOE"}}},
    {"AclipMdmf",
     {.norme = NormeEmission::aclip,
      .date = "12251830",
      .numero = "61234567",
      .numero_appele = "67654321",
      .nom = "TAN AH KOW"},
     {{0x80, ""}, {0x01, "12251830"}, {0x02, "61234567"}, {0x03, "67654321"}, {0x07, "TAN AH KOW"}}},
    {"AclipSdmf",
     {.norme = NormeEmission::aclip, .trame = FormeMessage::sdmf, .date = "12251830", .numero = "61234567"},
     {{0x04, ""}, {0x00, "1225183061234567"}}},
    {"NttNumero", {.norme = NormeEmission::ntt, .numero = "0312345678"}, {{0x40, ""}, {0x02, "0312345678"}}},
    {"NttSecretEtNumeroCompose",
     {.norme = NormeEmission::ntt, .absence_numero = 'P', .numero_appele = "0120444444"},
     {{0x40, ""}, {0x04, "P"}, {0x09, "0120444444"}}},
};

// NTT's own preamble: no seizure, a mark run.
ParametresSignal preambule(const ChampsMessage& c, ParametresSignal p) {
    if (c.norme == NormeEmission::ntt) {
        p.bits_prise = faits::preambule_ntt.prise;
        p.bits_marque = faits::preambule_ntt.marque;
    }
    return p;
}

// What spandsp passes for the message: FSK without the check byte, DTMF the digits.
std::vector<std::uint8_t> attendu(const ChampsMessage& c) {
    const Contenu contenu = construire_contenu(c);
    if (c.norme == NormeEmission::dtmf) return {contenu.chiffres.begin(), contenu.chiffres.end()};
    if (c.norme == NormeEmission::ntt) {  // without the CRC, parity bits dropped
        std::vector<std::uint8_t> m(contenu.trame.begin(), contenu.trame.end() - 2);
        for (auto& o : m) o &= 0x7F;
        return m;
    }
    return {contenu.trame.begin(), contenu.trame.end() - 1};
}

void verifier_reception(const Variante& v, const std::vector<float>& signal, int fe, Format f, int nombre = 1) {
    const auto image = image_fichier(signal, fe, f, false);
    const Son son = lire_image(image);
    ASSERT_EQ(son.frequence, fe);
    ASSERT_EQ(son.format & 0xFFFF, sous_type_sndfile(f));
    const auto messages = recevoir_spandsp(v.champs.norme, vers_8000(son));
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(nombre));
    for (const auto& m : messages) {
        EXPECT_EQ(m, attendu(v.champs));
        EXPECT_EQ(champs_spandsp(v.champs.norme, m), v.champs_attendus);
    }
}

using Cas = std::tuple<Variante, int, Format>;

class Spandsp : public testing::TestWithParam<Cas> {};

std::string nom_cas(const testing::TestParamInfo<Cas>& i) {
    return std::string(std::get<0>(i.param).nom) + "_" + std::to_string(std::get<1>(i.param)) + "_" +
           std::string(nom_format(std::get<2>(i.param)));
}

}  // namespace

TEST_P(Spandsp, MessageEtChampsRecus) {
    const auto& [v, fe, f] = GetParam();
    const ParametresSignal p =
        preambule(v.champs, {.frequence_ech = fe, .silence_avant_ms = 20, .silence_apres_ms = 20});
    verifier_reception(v, synthetiser(v.champs, p), fe, f);
}

INSTANTIATE_TEST_SUITE_P(Cas, Spandsp,
                         testing::Combine(testing::ValuesIn(variantes), testing::Values(8000, 22050, 48000),
                                          testing::Values(Format::u8, Format::s16, Format::s24, Format::f32,
                                                          Format::alaw, Format::ulaw)),
                         nom_cas);

namespace {

struct CasAltere {
    const char* nom;
    ParametresSignal signal;
};

void PrintTo(const CasAltere& c, std::ostream* os) { *os << c.nom; }

const CasAltere cas_alteres[] = {
    {"Bruit15dB", {.rsb_db = 15, .graine = 3}},
    {"Niveau28dBm0", {.niveau_dbfs = -28 + dbm0_en_dbfs}},
    {"TonsPlus1pc", {.ecart_freq_pct = 1}},
    {"TonsMoins1pc", {.ecart_freq_pct = -1}},
    {"DebitPlus2pc", {.ecart_debit_pct = 2}},
    {"DebitMoins2pc", {.ecart_debit_pct = -2}},
    {"ContinuEtGain", {.continu = 0.05, .gain_db = -6}},
    {"PriseEtMarqueCourtes", {.bits_prise = 100, .bits_marque = 80}},
    {"DeuxBitsArret", {.bits_arret = 2}},
    {"DixBitsArret", {.bits_arret = 10}},
    {"TroisMessages", {.silence_avant_ms = 100, .silence_apres_ms = 100, .nombre = 3, .intervalle_ms = 300}},
    {"DtmfCourt", {.duree_tonalite_ms = 45, .duree_pause_ms = 45}},
};

using CasA = std::tuple<const char*, CasAltere, int>;  // variant name, impairment, rate

class SpandspAltere : public testing::TestWithParam<CasA> {};

constexpr const char* variantes_alterees[] = {"EtsiAppel", "BellcoreMdmf", "DtmfNumero", "NttNumero"};

const Variante& variante_nommee(std::string_view nom) {
    for (const auto& v : variantes)
        if (v.nom == nom) return v;
    throw std::invalid_argument(std::string(nom));
}

}  // namespace

TEST_P(SpandspAltere, MessageRecu) {
    const auto& [nom, a, fe] = GetParam();
    const Variante& v = variante_nommee(nom);
    ParametresSignal p = preambule(v.champs, a.signal);
    p.frequence_ech = fe;
    verifier_reception(v, synthetiser(v.champs, p), fe, Format::s16, p.nombre);
}

INSTANTIATE_TEST_SUITE_P(Cas, SpandspAltere,
                         testing::Combine(testing::ValuesIn(variantes_alterees), testing::ValuesIn(cas_alteres),
                                          testing::Values(8000, 48000)),
                         [](const testing::TestParamInfo<CasA>& i) {
                             return std::string(std::get<0>(i.param)) + "_" + std::get<1>(i.param).nom + "_" +
                                    std::to_string(std::get<2>(i.param));
                         });

// A wrong check byte or a wrong length on purpose: the receiver must refuse it.
TEST(SpandspDefauts, MessagesFauxRefuses) {
    for (NormeEmission n : {NormeEmission::etsi, NormeEmission::bellcore, NormeEmission::ntt}) {
        ChampsMessage c{.norme = n, .numero = "0123456789"};
        if (n != NormeEmission::ntt) c.date = "12251830";
        ParametresSignal p{.silence_apres_ms = 50};
        EXPECT_EQ(recevoir_spandsp(n, vers_8000({synthetiser(c, p), 8000})).size(), 1u);
        c.somme_fausse = true;
        EXPECT_EQ(recevoir_spandsp(n, vers_8000({synthetiser(c, p), 8000})).size(), 0u);
        c.somme_fausse = false;
        c.longueur_forcee = 40;  // the receiver waits for bytes that never come
        EXPECT_EQ(recevoir_spandsp(n, vers_8000({synthetiser(c, p), 8000})).size(), 0u);
        c.longueur_forcee = 5;  // a check byte where there is none
        EXPECT_EQ(recevoir_spandsp(n, vers_8000({synthetiser(c, p), 8000})).size(), 0u);
    }
}

namespace {

// minimodem's decoded bytes for a WAV file.
std::string minimodem(const std::filesystem::path& f, int mark, int space) {
    const std::string commande = "minimodem --rx -q -M " + std::to_string(mark) + " -S " + std::to_string(space) +
                                 " -f '" + f.string() + "' 1200 2>/dev/null";
    return essais::lancer({"/bin/sh", "-c", commande}).sortie;
}

}  // namespace

// minimodem, an independent FSK decoder, finds the whole message, check byte
// included, after the seizure's 0x55 bytes.
TEST(Minimodem, LitLesOctets) {
    essais::DossierTemporaire dossier;
    for (std::string_view nom : {"EtsiAppel", "EtsiAppelSecret", "EtsiAttente", "BellcoreSdmf", "BellcoreMdmf",
                                 "BellcoreMdmfAttente", "BtAppel"}) {
        const Variante& v = variante_nommee(nom);
        const TonsFsk tons = tons_de(v.champs.norme);
        for (int fe : {8000, 22050, 48000}) {
            for (Format f : {Format::s16, Format::alaw}) {
                ParametresSignal p{.frequence_ech = fe, .silence_avant_ms = 100, .silence_apres_ms = 100};
                const auto image = image_fichier(synthetiser(v.champs, p), fe, f, false);
                const auto chemin = dossier.chemin / "m.wav";
                std::ofstream(chemin, std::ios::binary)
                    .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
                const auto trame = construire_contenu(v.champs).trame;
                const std::string lu = minimodem(chemin, static_cast<int>(tons.un), static_cast<int>(tons.zero));
                EXPECT_NE(lu.find(std::string(trame.begin(), trame.end())), std::string::npos)
                    << v.nom << " " << fe << " " << nom_format(f);
                EXPECT_NE(lu.find("UUUUUUUUUU"), std::string::npos) << v.nom << " " << fe;
            }
        }
    }
}

namespace {

class SpandspAutresFrequences : public testing::TestWithParam<std::tuple<const char*, int>> {};

}  // namespace

// The other common rates, up to the highest.
TEST_P(SpandspAutresFrequences, MessageRecu) {
    const auto& [nom, fe] = GetParam();
    const Variante& v = variante_nommee(nom);
    const ParametresSignal p =
        preambule(v.champs, {.frequence_ech = fe, .silence_avant_ms = 20, .silence_apres_ms = 20});
    verifier_reception(v, synthetiser(v.champs, p), fe, Format::f32);
}

INSTANTIATE_TEST_SUITE_P(Cas, SpandspAutresFrequences,
                         testing::Combine(testing::ValuesIn(variantes_alterees),
                                          testing::Values(11025, 16000, 32000, 44100, 88200, 96000)),
                         [](const testing::TestParamInfo<std::tuple<const char*, int>>& i) {
                             return std::string(std::get<0>(i.param)) + "_" + std::to_string(std::get<1>(i.param));
                         });
