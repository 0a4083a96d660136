// The whole receiver on bursts from independent transmitters: spandsp's adsi_tx (ETSI CLIP on V.23, Bellcore
// CLASS SDMF and MDMF on Bell 202), minimodem's --tx with bytes chosen here, Tavolin's own files. Each burst
// must come out with its bytes, its standard, its check verdict and its fields; a wrong check byte is
// reported as a failure, with the bytes.
#include "octet_controle.h"
#include "outils_recepteur.h"

#include "recepteur/message/message_recu.h"
#include "recepteur/noyau/recepteur.h"
#include "recepteur/sorties/sortie_recepteur.h"
#include "recepteur/textes/textes_recepteur.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

using namespace essais;
using recepteur::Modulation;
using recepteur::SensLongueur;

namespace {

namespace t = recepteur::textes;
using Octets = std::vector<std::uint8_t>;

Octets operator+(Octets a, const Octets& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using essais::octet_controle;

Octets ascii(const std::string& s) { return Octets(s.begin(), s.end()); }

struct Fabrique {
    fs::path fichier;
    Octets attendus;     // the bytes on the line, check byte included
    double debut_s = 0;  // where the burst begins
};

using Fabricant = std::function<Fabrique(const fs::path& dossier)>;

// `bits_arret`: stop bits a character (-1: spandsp's own); `rsb_db`: white noise at this SNR in 0..4000 Hz
// (the burst's power where it sends tone), none when infinite.
Fabricant spandsp(int norme, std::uint8_t type, std::vector<ChampAdsi> champs, int bits_arret = -1,
                  double rsb_db = INFINITY) {
    return [=](const fs::path& dossier) {
        Fabrique f;
        f.fichier = dossier / "spandsp.wav";
        Octets message;
        auto x = suite({silence(0.25), salve_spandsp(norme, type, champs, &message, bits_arret), silence(0.25)});
        if (std::isfinite(rsb_db)) {
            double e = 0;
            std::size_t n = 0;
            for (float v : x)
                if (v != 0) {
                    e += double(v) * v;
                    ++n;
                }
            const double rms = std::sqrt(e / double(n) / std::pow(10.0, rsb_db / 10));
            const auto b = bruit(double(x.size()) / 8000, rms, 25);
            for (std::size_t k = 0; k < x.size(); ++k) x[k] = std::clamp(x[k] + b[k], -1.0f, 1.0f);
        }
        ecrire_audio(f.fichier, x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        f.attendus = message;
        f.attendus.push_back(octet_controle(message));
        f.debut_s = 0.25;
        return f;
    };
}

// NTT's packet as spandsp's JCLIP transmitter puts it on the line: DLE SOH 07 DLE STX, type, length and
// fields, DLE ETX, each with even parity in bit 7, then spandsp's own CRC-16, low byte first.
// `bits_arret`: stop bits a character, -1 for spandsp's own (four, mark between the characters); `frequence`: the
// sampling rate, through sox from spandsp's 8000 Hz.
Fabricant spandsp_jclip(std::vector<ChampAdsi> champs, int bits_arret = 1, int frequence = 8000) {
    return [=](const fs::path& dossier) {
        Fabrique f;
        f.fichier = dossier / "jclip.wav";
        Octets message;
        auto x =
            suite({silence(0.25), salve_spandsp(ADSI_STANDARD_JCLIP, JCLIP_MDMF_CALLERID, champs, &message, bits_arret),
                   silence(0.25)});
        if (frequence == 8000) {
            ecrire_audio(f.fichier, x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        } else {
            const auto brut = dossier / "jclip_8000.wav";
            ecrire_audio(brut, x, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
            const std::string c =
                "sox '" + brut.string() + "' -r " + std::to_string(frequence) + " -b 16 '" + f.fichier.string() + "'";
            if (commande(c) != 0) throw std::runtime_error(c);
        }
        f.attendus = Octets{0x10, 0x01, 0x07, 0x10, 0x02} + message + Octets{0x10, 0x03};
        for (auto& o : f.attendus) {
            int impairs = 0;
            for (int b = 0; b < 7; ++b) impairs += (o >> b) & 1;
            o = std::uint8_t((o & 0x7F) | ((impairs & 1) << 7));
        }
        const std::uint16_t crc = crc_itu16_calc(f.attendus.data() + 2, int(f.attendus.size()) - 2, 0);
        f.attendus.push_back(std::uint8_t(crc & 0xFF));
        f.attendus.push_back(std::uint8_t(crc >> 8));
        f.debut_s = 0.25;
        return f;
    };
}

// minimodem sends the carrier (mark) while it waits for its input, then the bytes framed 8N1.
Fabricant minimodem(Octets octets, bool bell202, bool prise_de_ligne, int erreur_controle = 0) {
    return [=](const fs::path& dossier) {
        Fabrique f;
        f.fichier = dossier / "minimodem.wav";
        f.attendus = octets;
        f.attendus.push_back(std::uint8_t(octet_controle(octets) + erreur_controle));
        auto message = dossier / "message.bin", prise = dossier / "prise.bin";
        std::ofstream(message, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.attendus.data()), std::streamsize(f.attendus.size()));
        std::ofstream(prise, std::ios::binary) << std::string(prise_de_ligne ? 38 : 0, '\x55');
        std::string tons = bell202 ? "" : " -M 1300 -S 2100";
        std::string c = "(cat '" + prise.string() + "'; sleep 0.3; cat '" + message.string() +
                        "') | minimodem --tx --tx-carrier -q -f '" + f.fichier.string() + "' -R 8000" + tons + " 1200";
        if (commande(c) != 0) throw std::runtime_error(c);
        return f;
    };
}

Fabricant tavolin(const std::string& date, const std::string& numero) {
    return [=](const fs::path& dossier) {
        Fabrique f;
        f.fichier = dossier / "tavolin.wav";
        if (commande(std::string(CHEMIN_TAVOLIN_CLI) + " -o '" + f.fichier.string() + "' " + date + " " + numero) != 0)
            throw std::runtime_error("tavolin-cli");
        f.attendus = Octets{0x80, 25, 0x01, 0x08} + ascii(date) + Octets{0x02, 0x0A} + ascii(numero);
        f.attendus.push_back(octet_controle(f.attendus));
        return f;
    };
}

struct Cas {
    std::string nom;
    Fabricant fabricant;
    Modulation norme;
    bool controle_ok;
    SensLongueur sens;
    std::vector<std::pair<std::string, std::string>> champs;  // label, value
};

void PrintTo(const Cas& c, std::ostream* o) { *o << c.nom; }

const std::vector<std::pair<std::string, std::string>> date_numero = {{t::p_date_heure, "25/12 18:30"},
                                                                      {t::p_numero_appelant, "0123456789"}};

Octets etsi(std::uint8_t type, const Octets& corps) { return Octets{type, std::uint8_t(corps.size())} + corps; }

const Octets corps_etsi = Octets{0x01, 0x08} + ascii("12251830") + Octets{0x02, 0x0A} + ascii("0123456789");

const std::vector<Cas> cas = {
    {"SpandspClipNomEtNumero",
     spandsp(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID,
             {{CLIP_DATETIME, "12251830"}, {CLIP_CALLER_NUMBER, "0123456789"}, {CLIP_CALLER_NAME, "JEAN DUPONT"}}),
     Modulation::v23,
     true,
     SensLongueur::etsi,
     {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "0123456789"}, {t::p_nom_appelant, "JEAN DUPONT"}}},
    {"SpandspClipAbsences",
     spandsp(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID,
             {{CLIP_DATETIME, "01020304"}, {CLIP_ABSENCE1, "P"}, {CLIP_ABSENCE2, "O"}, {CLIP_CALLTYPE, "\x01"}}),
     Modulation::v23,
     true,
     SensLongueur::etsi,
     {{t::p_date_heure, "02/01 03:04"},
      {t::p_absence_numero, std::string("P : ") + t::secret},
      {t::p_absence_nom, std::string("O : ") + t::indisponible},
      {t::p_type_appel, std::string("01 : ") + t::appel_vocal}}},
    {"SpandspClipMessageEnAttente",
     spandsp(ADSI_STANDARD_CLIP, CLIP_MDMF_MSG_WAITING, {{CLIP_VISUAL_INDICATOR, "\xFF"}, {CLIP_NUM_MSG, "\x02"}}),
     Modulation::v23,
     true,
     SensLongueur::etsi,
     {{t::p_indicateur_message, std::string("FF : ") + t::actif}, {t::p_nombre_messages, "2"}}},
    {"SpandspClassMdmf",
     spandsp(ADSI_STANDARD_CLASS, CLASS_MDMF_CALLERID,
             {{MCLASS_DATETIME, "12251830"}, {MCLASS_CALLER_NUMBER, "5551234567"}, {MCLASS_CALLER_NAME, "DUPONT J"}}),
     Modulation::bell202,
     true,
     SensLongueur::etsi,
     {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "5551234567"}, {t::p_nom_appelant, "DUPONT J"}}},
    {"SpandspClassSdmf", spandsp(ADSI_STANDARD_CLASS, CLASS_SDMF_CALLERID, {{0, "12251830"}, {0, "0123456789"}}),
     Modulation::bell202, true, SensLongueur::etsi, date_numero},
    {"SpandspClassSdmfSecret",
     spandsp(ADSI_STANDARD_CLASS, CLASS_SDMF_CALLERID, {{0, "07040915"}, {0, "P"}}),
     Modulation::bell202,
     true,
     SensLongueur::etsi,
     {{t::p_date_heure, "04/07 09:15"}, {t::p_absence_numero, std::string("P : ") + t::secret}}},
    // Singapore's ACLIP: V.23 tones with Telcordia's message types, SDMF included; 0x03 is the dialled number.
    {"SpandspAclipMdmf",
     spandsp(ADSI_STANDARD_ACLIP, ACLIP_MDMF_CALLERID,
             {{ACLIP_DATETIME, "12251830"},
              {ACLIP_CALLER_NUMBER, "61234567"},
              {ACLIP_DIALED_NUMBER, "67654321"},
              {ACLIP_QUALIFIER, "L"},
              {ACLIP_CALLER_NAME, "TAN AH KOW"}}),
     Modulation::v23,
     true,
     SensLongueur::etsi,
     {{t::p_date_heure, "25/12 18:30"},
      {t::p_numero_appelant, "61234567"},
      {t::p_numero_appele, "67654321"},
      {t::p_qualificatif, std::string("L : ") + t::longue_distance},
      {t::p_nom_appelant, "TAN AH KOW"}}},
    {"SpandspAclipSdmf",
     spandsp(ADSI_STANDARD_ACLIP, ACLIP_SDMF_CALLERID, {{0, "12251830"}, {0, "61234567"}}),
     Modulation::v23,
     true,
     SensLongueur::etsi,
     {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "61234567"}}},
    {"MinimodemV23", minimodem(etsi(0x80, corps_etsi), false, true), Modulation::v23, true, SensLongueur::etsi,
     date_numero},
    {"MinimodemV23SansPrise", minimodem(etsi(0x80, corps_etsi), false, false), Modulation::v23, true,
     SensLongueur::etsi, date_numero},
    {"MinimodemBell202", minimodem(etsi(0x80, corps_etsi), true, true), Modulation::bell202, true, SensLongueur::etsi,
     date_numero},
    {"MinimodemControleFaux", minimodem(etsi(0x80, corps_etsi), false, true, 0x5A), Modulation::v23, false,
     SensLongueur::etsi, date_numero},
    {"Tavolin", tavolin("12251830", "0123456789"), Modulation::v23, true, SensLongueur::message_entier, date_numero},
    {"TavolinAutresChiffres",
     tavolin("01010000", "9876543210"),
     Modulation::v23,
     true,
     SensLongueur::message_entier,
     {{t::p_date_heure, "01/01 00:00"}, {t::p_numero_appelant, "9876543210"}}},
};

// NTT's packets, each with one stop bit a character at 8000 Hz, and with spandsp's own stop bits at 8000, 11025
// and 48000 Hz.
struct PaquetJclip {
    std::string nom;
    std::vector<ChampAdsi> champs;
    std::vector<std::pair<std::string, std::string>> attendus;
};

const std::vector<PaquetJclip> paquets_jclip = {
    {"Numero",
     {{JCLIP_CALLER_NUMBER, "0312345678"}, {JCLIP_DIALED_NUMBER, "0120444444"}},
     {{t::p_numero_appelant, "0312345678"}, {t::p_numero_compose, "0120444444"}}},
    {"Absence", {{JCLIP_ABSENCE, "P"}}, {{t::p_absence_numero, std::string("P : ") + t::secret}}},
    {"Descriptions",
     {{JCLIP_CALLER_NUMBER, "0312345678"}, {JCLIP_CALLER_NUM_DES, "\x01"}, {JCLIP_ABSENCE, "C"}},
     {{t::p_numero_appelant, "0312345678"},
      {t::p_description_appelant, "01"},
      {t::p_absence_numero, std::string("C : ") + t::cabine_publique}}},
};

// Stop bits beyond the first (any number of marks between characters), clean and in noise, in each standard.
struct EnArrets {
    std::string nom;
    int norme;
    std::uint8_t type;
    std::vector<ChampAdsi> champs;
    Modulation modulation;
    std::vector<std::pair<std::string, std::string>> attendus;
};

const std::vector<EnArrets> en_arrets = {
    {"ClipDupontJean",
     ADSI_STANDARD_CLIP,
     CLIP_MDMF_CALLERID,
     {{CLIP_DATETIME, "12251830"}, {CLIP_CALLER_NUMBER, "0123456789"}, {CLIP_CALLER_NAME, "DUPONT JEAN"}},
     Modulation::v23,
     {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "0123456789"}, {t::p_nom_appelant, "DUPONT JEAN"}}},
    // BT's call set-up, number withheld.
    {"ClipSecret",
     ADSI_STANDARD_CLIP,
     CLIP_MDMF_CALLERID,
     {{CLIP_DATETIME, "01020304"}, {CLIP_ABSENCE1, "P"}},
     Modulation::v23,
     {{t::p_date_heure, "02/01 03:04"}, {t::p_absence_numero, std::string("P : ") + t::secret}}},
    {"AclipSdmf",
     ADSI_STANDARD_ACLIP,
     ACLIP_SDMF_CALLERID,
     {{0, "12251830"}, {0, "61234567"}},
     Modulation::v23,
     {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "61234567"}}},
    {"ClassMdmf",
     ADSI_STANDARD_CLASS,
     CLASS_MDMF_CALLERID,
     {{MCLASS_DATETIME, "12251830"}, {MCLASS_CALLER_NUMBER, "5551234567"}, {MCLASS_CALLER_NAME, "DUPONT JEAN"}},
     Modulation::bell202,
     {{t::p_date_heure, "25/12 18:30"}, {t::p_numero_appelant, "5551234567"}, {t::p_nom_appelant, "DUPONT JEAN"}}},
    {"ClassSdmf", ADSI_STANDARD_CLASS, CLASS_SDMF_CALLERID, {{0, "12251830"}, {0, "0123456789"}}, Modulation::bell202,
     date_numero},
};

std::vector<Cas> tous_les_cas() {
    std::vector<Cas> r;
    for (const auto& e : en_arrets)
        for (int bits : {2, 3, 4, 6, 10})
            for (double rsb : {double(INFINITY), 20.0})
                r.push_back({"Spandsp" + e.nom + "Arrets" + std::to_string(bits) + (std::isfinite(rsb) ? "Bruit20dB" : ""),
                             spandsp(e.norme, e.type, e.champs, bits, rsb), e.modulation, true, SensLongueur::etsi,
                             e.attendus});
    for (int bits : {2, 3, 6, 10})
        r.push_back({"SpandspJclipNumeroArrets" + std::to_string(bits), spandsp_jclip(paquets_jclip[0].champs, bits),
                     Modulation::v23, true, SensLongueur::ntt, paquets_jclip[0].attendus});
    for (const auto& p : paquets_jclip) {
        r.push_back(
            {"SpandspJclip" + p.nom, spandsp_jclip(p.champs), Modulation::v23, true, SensLongueur::ntt, p.attendus});
        for (int fe : {8000, 11025, 48000})
            r.push_back({"SpandspJclip" + p.nom + "ArretsParDefaut" + std::to_string(fe),
                         spandsp_jclip(p.champs, -1, fe), Modulation::v23, true, SensLongueur::ntt, p.attendus});
    }
    r.insert(r.end(), cas.begin(), cas.end());
    return r;
}

class Independants : public testing::TestWithParam<Cas> {};

TEST_P(Independants, OctetsEtChamps) {
    const auto& c = GetParam();
    DossierTemporaire d;
    auto f = c.fabricant(d.chemin);
    auto r = recepteur::recevoir_chemin(f.fichier.string());
    ASSERT_EQ(r.erreur, std::nullopt);
    ASSERT_EQ(r.salves.size(), 1u);
    const auto& s = r.salves[0];
    EXPECT_EQ(s.norme, c.norme);
    EXPECT_EQ(s.canal, 0);
    EXPECT_EQ(s.controle_ok, c.controle_ok);
    EXPECT_EQ(recepteur::en_hex(s.octets), recepteur::en_hex(f.attendus));
    if (c.controle_ok) {
        EXPECT_EQ(s.sens_longueur, c.sens);
        EXPECT_EQ(s.bits_corriges, 0);
    }
    if (f.debut_s > 0) {
        EXPECT_NEAR(s.debut_s, f.debut_s, 0.01);
    }
    auto m = recepteur::interpreter(s);
    ASSERT_EQ(m.champs.size(), c.champs.size());
    for (std::size_t k = 0; k < c.champs.size(); ++k) {
        EXPECT_EQ(m.champs[k].libelle, c.champs[k].first) << k;
        EXPECT_EQ(m.champs[k].valeur, c.champs[k].second) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Emetteurs, Independants, testing::ValuesIn(tous_les_cas()),
                         [](const testing::TestParamInfo<Cas>& i) { return i.param.nom; });

// Bursts of every kind in one stereo recording (V.23 and DTMF on the left, Bell 202 on the right): each
// found on its channel, at its time.
TEST(Independants, TousEnUnEnregistrementStereo) {
    DossierTemporaire d;
    auto clip = salve_spandsp(ADSI_STANDARD_CLIP, CLIP_MDMF_CALLERID, {{CLIP_CALLER_NUMBER, "0123456789"}});
    auto classe = salve_spandsp(ADSI_STANDARD_CLASS, CLASS_SDMF_CALLERID, {{0, "12251830"}, {0, "0987654321"}});
    auto dtmf = salve_spandsp(ADSI_STANDARD_CLIP_DTMF, 0, {{'A', "0612"}, {'C', ""}});
    auto gauche = suite({silence(1), clip, silence(2), dtmf, silence(1)});
    auto droite = suite({silence(2.5), classe, silence(1)});
    auto f = d.chemin / "tous.flac";
    ecrire_audio(f, entrelacer({gauche, droite}), 8000, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    auto r = recepteur::recevoir_chemin(f.string());
    ASSERT_EQ(r.salves.size(), 3u);
    EXPECT_EQ(r.salves[0].norme, Modulation::v23);
    EXPECT_EQ(r.salves[0].canal, 0);
    EXPECT_NEAR(r.salves[0].debut_s, 1, 0.01);
    EXPECT_EQ(r.salves[1].norme, Modulation::bell202);
    EXPECT_EQ(r.salves[1].canal, 1);
    ASSERT_EQ(recepteur::interpreter(r.salves[1]).champs.size(), 2u);
    EXPECT_EQ(recepteur::interpreter(r.salves[1]).champs[1].valeur, "0987654321");
    EXPECT_NEAR(r.salves[1].debut_s, 2.5, 0.01);
    EXPECT_EQ(r.salves[2].norme, Modulation::dtmf);
    EXPECT_EQ(r.salves[2].chiffres, "0612");
    EXPECT_NEAR(r.salves[2].debut_s, 3 + double(clip.size()) / 8000, 0.03);
    for (const auto& s : r.salves) EXPECT_TRUE(s.controle_ok);
}


// A receiver chip maker's application note, sent by minimodem: its check byte adds up, its reason byte is a
// lowercase "p". The check stays "correct", the oddity is said beside it, the burst is doubtful (text, JSON).
TEST(Independants, NoteDApplicationDouteuse) {
    DossierTemporaire d;
    const Octets note = {0x80, 0x19, 0x01, 0x08, 0x30, 0x34, 0x32, 0x38, 0x31, 0x33, 0x32, 0x30, 0x02, 0x0A,
                         0x34, 0x30, 0x38, 0x34, 0x33, 0x34, 0x36, 0x34, 0x30, 0x30, 0x08, 0x01, 0x70};
    const Fabrique f = minimodem(note, false, true)(d.chemin);
    ASSERT_EQ(f.attendus.back(), 0x44);
    const auto r = recepteur::recevoir_chemin(f.fichier.string());
    ASSERT_EQ(r.salves.size(), 1u);
    const auto& s = r.salves[0];
    EXPECT_EQ(recepteur::en_hex(s.octets), recepteur::en_hex(f.attendus));
    EXPECT_FALSE(s.controle_ok);
    EXPECT_TRUE(s.controle_juste);
    EXPECT_EQ(recepteur::verdict_salve(s), recepteur::Verdict::douteux);
    std::ostringstream texte;
    recepteur::ecrire_texte(texte, "note.wav", r);
    EXPECT_NE(texte.str().find("  contrôle : correct, forme inhabituelle : 08 'p' valeur inconnue, longueur comptant "
                               "les octets qui la suivent\n  verdict : douteux\n"),
              std::string::npos)
        << texte.str();
    const auto j = recepteur::salve_en_json(s);
    EXPECT_EQ(j["controle"], "correct");
    EXPECT_EQ(j["verdict"], "douteux");
    EXPECT_EQ(j["forme_inhabituelle"], "08 'p' valeur inconnue");
    EXPECT_EQ(j["controle_ok"], false);
}

}  // namespace
