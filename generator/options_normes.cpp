#include "options_normes.h"

#include "textes_tavolin.h"

#include "faits/descripteurs.h"
#include "standards/tdd.h"
#include "standards/textes_normes.h"

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace normes {

namespace t = tavolin::textes_normes;
namespace tn = textes;

// The state of one reading: the command being filled and what the line holds.
struct Lecture {
    CommandeNormes cmd;
    std::map<std::string, int, std::less<>> vues;  // option name → times given
    bool sans_date = false;
    bool indicateur = false;
};

namespace {

double reel(std::string_view option, const std::string& v) {
    std::string s = v;
    for (auto& c : s)
        if (c == ',') c = '.';  // French decimal comma
    char* fin = nullptr;
    errno = 0;
    const double x = std::strtod(s.c_str(), &fin);
    if (s.empty() || *fin != '\0' || errno == ERANGE || !std::isfinite(x)) refuser(option, t::nombre_incorrect + v);
    return x;
}

// Decimal, or hexadecimal after 0x; a leading 0 is no octal prefix.
long long entier(std::string_view option, const std::string& v) {
    const bool hexa = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
    char* fin = nullptr;
    errno = 0;
    const long long x = std::strtoll(v.c_str(), &fin, hexa ? 16 : 10);
    if (v.empty() || *fin != '\0' || errno == ERANGE || v.find_first_of(" \t") != std::string::npos)
        refuser(option, t::entier_incorrect + v);
    return x;
}

int entier_borne(std::string_view option, const std::string& v, long long min, long long max) {
    const long long x = entier(option, v);
    if (x < min || x > max)
        refuser(option, tn::hors_plage + std::to_string(min) + tn::a + std::to_string(max) + " : " + v);
    return static_cast<int>(x);
}

int octet(std::string_view option, const std::string& v) {
    const long long x = entier(option, v);
    if (x < 0 || x > 255) refuser(option, t::octet_incorrect + v);
    return static_cast<int>(x);
}

char caractere(std::string_view option, const std::string& v) {
    if (v.size() != 1) refuser(option, t::un_caractere + v);
    return v[0];
}

using V = const std::string&;
using O = std::string_view;

ChampsMessage& ch(Lecture& l) { return l.cmd.champs; }
ParametresSignal& si(Lecture& l) { return l.cmd.signal; }
ParametresSequence& se(Lecture& l) { return l.cmd.sequence; }

using R = Rubrique;

// A field that the chosen standard has not, refused as the standards library words it.
void refuser_sans_objet(Lecture& l, faits::Champ champ, O option) {
    if (!faits::descripteur(ch(l).norme).champs.a(champ)) refuser(option, texte_sans_objet(champ, ch(l).norme));
}

// In the order of the help.
const OptionNormes table[] = {
    {"--norme", "etsi|bellcore|dtmf", R::norme,
     "etsi : V.23, 1300 Hz (1) / 2100 Hz (0), 1200 bit/s, EN 300 659 ;\n"
     "bellcore : Bell 202, 1200 Hz (1) / 2200 Hz (0), 1200 bit/s, GR-30 ;\n"
     "dtmf : chiffres DTMF (début, numéro, fin) ;\n"
     "tdd : téléscripteur des sourds (Baudot, 1400 Hz (1) / 1800 Hz (0), V.18 A) ;\n"
     "bt : V.23, messages ETSI, 300 bits de prise et 55 de marque, SIN 227 ;\n"
     "aclip : Singapour, V.23, messages de GR-30 (sdmf ou mdmf, 0x03 numéro\n"
     "composé) ;\n"
     "ntt (ou jclip) : V.23, trame NTT (DLE SOH ... DLE ETX, parité paire,\n"
     "CRC-16), sans prise, 75 bits de marque, message 0x40 ; champs --numero,\n"
     "--absence-numero, --numero-appele, --param (défaut de --somme-fausse :\n"
     "CRC faux)",
     "etsi bellcore dtmf tdd bt aclip ntt jclip",
     [](Lecture& l, O o, V v) {
         const auto n = faits::norme_nommee(v);
         if (!n) refuser(o, t::norme_inconnue + v);
         ch(l).norme = *n;
     }},
    {"--texte", "TEXTE", R::norme, "tdd : le texte envoyé (lettres, chiffres, blanc et - ' $ , : ( + ) # ? . / =)", "",
     [](Lecture& l, O o, V v) {
         refuser_sans_objet(l, faits::Champ::texte, o);
         ch(l).texte = v;
     }},
    {"--debit-tdd", "45.45|50", R::norme, "tdd : débit en bit/s (défaut 45.45)", "45.45 50",
     [](Lecture& l, O o, V v) {
         refuser_sans_objet(l, faits::Champ::debit_tdd, o);
         ch(l).debit_tdd = reel(o, v);
     }},
    {"--message", "appel|attente|0xNN", R::norme,
     "appel : présentation d'appel (0x80 ; sdmf 0x04) ;\n"
     "attente : indication de message en attente (0x82 ; sdmf 0x06) ;\n"
     "0xNN : tout autre type d'octet, envoyé tel quel (défaut appel)",
     "appel attente",
     [](Lecture& l, O o, V v) {
         if (v == "appel") ch(l).attente = false;
         else if (v == "attente") ch(l).attente = true;
         else if (v.rfind("0x", 0) == 0 || v.rfind("0X", 0) == 0) ch(l).type_message = octet(o, v);
         else refuser(o, t::message_inconnu + v);
     }},
    {"--trame", "sdmf|mdmf", R::norme,
     "bellcore, aclip : message simple SDMF (date-heure et numéro, sans nom)\n"
     "ou multiple MDMF (défaut mdmf)",
     "sdmf mdmf",
     [](Lecture& l, O o, V v) {
         if (!faits::descripteur(ch(l).norme).champs.a(faits::Champ::trame)) refuser(o, t::trame_bellcore);
         if (v == "sdmf") ch(l).trame = FormeMessage::sdmf;
         else if (v == "mdmf") ch(l).trame = FormeMessage::mdmf;
         else refuser(o, t::trame_inconnue + v);
     }},

    {"--date", "MMJJhhmm", R::champs, "date-heure (défaut : maintenant, heure locale)", "",
     [](Lecture& l, O, V v) { ch(l).date = v; }},
    {"--sans-date", "", R::champs, "pas de paramètre date-heure (impossible en sdmf appel)", "",
     [](Lecture& l, O, V) { l.sans_date = true; }},
    {"--numero", "CHIFFRES", R::champs, "numéro de l'appelant, chiffres 0 à 9, 20 au plus (10 en sdmf)", "",
     [](Lecture& l, O, V v) { ch(l).numero = v; }},
    {"--absence-numero", "O|P", R::champs,
     "raison d'absence du numéro : O indisponible, P secret\n"
     "(dtmf : B00 ou B10 au lieu du chiffre de début et du numéro ; avec\n"
     "--variante, le code de la forme, et I appel international en a-diese)\n"
     "ntt : aussi C cabine publique, S conflit de service",
     "O P", [](Lecture& l, O o, V v) { ch(l).absence_numero = caractere(o, v); }},
    {"--numero-appele", "CHIFFRES", R::champs,
     "numéro composé : paramètre 0x09 en ntt, 0x03 en aclip ;\n"
     "20 chiffres au plus",
     "",
     [](Lecture& l, O, V v) { ch(l).numero_appele = v; }},
    {"--nom", "NOM", R::champs,
     "nom de l'appelant, ASCII imprimable, 50 caractères au plus en etsi,\n"
     "15 en bellcore mdmf, aucun en sdmf ni en dtmf",
     "", [](Lecture& l, O, V v) { ch(l).nom = v; }},
    {"--absence-nom", "O|P", R::champs, "raison d'absence du nom : O indisponible, P secret", "O P",
     [](Lecture& l, O o, V v) { ch(l).absence_nom = caractere(o, v); }},
    {"--type-appel", "N", R::champs,
     "etsi : type d'appel, paramètre 0x11 (1 voix, 2 rappel automatique,\n"
     "0x81 message en attente), 0 à 255",
     "", [](Lecture& l, O o, V v) { ch(l).type_appel = octet(o, v); }},
    {"--indicateur", "actif|inactif", R::champs,
     "attente : indicateur visuel (0x0B : 0xFF ou 0x00 ;\n"
     "sdmf : 0x42 ou 0x6F trois fois) (défaut actif)",
     "actif inactif",
     [](Lecture& l, O o, V v) {
         if (v == "actif") ch(l).indicateur_actif = true;
         else if (v == "inactif") ch(l).indicateur_actif = false;
         else refuser(o, t::indicateur_inconnu + v);
         l.indicateur = true;
     }},
    {"--nb-messages", "N", R::champs, "etsi, attente : nombre de messages, paramètre 0x13, 0 à 255", "",
     [](Lecture& l, O o, V v) { ch(l).nombre_messages = octet(o, v); }},
    {"--param", "HEXA", R::champs,
     "octets bruts ajoutés après les paramètres, en hexadécimal, par ex.\n"
     "--param 0D0131 ; l'option peut être répétée",
     "",
     [](Lecture& l, O o, V v) {
         auto octets = lire_hexa(v);
         if (!octets) refuser(o, t::hexa_incorrect + v);
         ch(l).params_bruts.insert(ch(l).params_bruts.end(), octets->begin(), octets->end());
     }},
    {"--debut", "CHIFFRE", R::champs, "dtmf : chiffre de début, 0-9 A-D * # (défaut A)", "",
     [](Lecture& l, O o, V v) { ch(l).chiffre_debut = caractere(o, v); }},
    {"--fin", "CHIFFRE", R::champs, "dtmf : chiffre de fin (défaut C)", "",
     [](Lecture& l, O o, V v) { ch(l).chiffre_fin = caractere(o, v); }},
    {"--variante", "FORME", R::champs,
     "dtmf : la chaîne d'une forme en usage, au lieu de --debut et --fin :\n"
     "a-c : A numéro, D renvoi, B00 indisponible ou B10 secret, puis C (Belgique,\n"
     "Brésil, Danemark, Finlande, Islande, Inde, Pays-Bas, Arabie saoudite, Suède,\n"
     "Uruguay) ; a-diese : A numéro #, ou D1# secret, D2# international\n"
     "(--absence-numero I), D3# indisponible ; d-c : D numéro C (Taïwan, Koweït) ;\n"
     "diese : numéro # (Danemark, Pays-Bas)",
     "a-c a-diese d-c diese",
     [](Lecture& l, O o, V v) {
         if (l.vues.count("--debut") || l.vues.count("--fin")) refuser(o, tn::variante_et_debut_fin);
         ch(l).forme_dtmf = v;
     }},
    {"--renvoi", "NUMERO", R::champs, "dtmf a-c : numéro de renvoi (champ D)", "",
     [](Lecture& l, O, V v) { ch(l).renvoi = v; }},

    {"--sequence", "type2|bt", R::sequences,
     "type2 : appel en cours (signal d'appel), etsi ou bellcore : signal d'alerte\n"
     "2130 + 2750 Hz (CAS, DT-AS), acquittement DTMF du terminal, puis les données\n"
     "sur 80 bits de marque sans prise de ligne ;\n"
     "bt : repos au Royaume-Uni (SIN 227), etsi : inversion de polarité, DT-AS,\n"
     "puis les données V.23 avant la première sonnerie",
     "type2 bt",
     [](Lecture& l, O o, V v) {
         if (v == "type2") se(l).sequence = Sequence::type2;
         else if (v == "bt") se(l).sequence = Sequence::bt;
         else refuser(o, tn::sequence_inconnue + v);
     }},
    {"--acquittement", "D|A|aucun", R::sequences, "type2 : chiffre d'acquittement du terminal (défaut D)", "D A aucun",
     [](Lecture& l, O o, V v) {
         if (v == "aucun") se(l).acquittement.reset();
         else se(l).acquittement = caractere(o, v);
     }},
    {"--duree-alerte", "MS", R::sequences, "durée du signal d'alerte (défaut 80, bt 100)", "",
     [](Lecture& l, O o, V v) { se(l).duree_alerte_ms = reel(o, v); }},
    {"--niveau-alerte", "DBFS", R::sequences, "niveau de crête de la tonalité basse de l'alerte (défaut : --niveau)", "",
     [](Lecture& l, O o, V v) { se(l).niveau_alerte_dbfs = reel(o, v); }},
    {"--torsion-alerte", "DB", R::sequences,
     "niveau de la tonalité haute moins celui de la basse, -20 à 20 (défaut 0)", "",
     [](Lecture& l, O o, V v) { se(l).torsion_alerte_db = reel(o, v); }},
    {"--ecart-alerte", "PCT", R::sequences, "écart des fréquences de l'alerte, en %, -20 à 20", "",
     [](Lecture& l, O o, V v) { se(l).ecart_alerte_pct = reel(o, v); }},
    {"--inversion", "", R::sequences, "inversion de polarité de la ligne au début (toujours avec bt)", "",
     [](Lecture& l, O, V) { se(l).inversion = true; }},
    {"--sonneries-avant", "N", R::sequences, "sonneries avant les données, 0 à 20 (défaut 0)", "",
     [](Lecture& l, O o, V v) { se(l).sonneries_avant = entier_borne(o, v, 0, 20); }},
    {"--sonneries-apres", "N", R::sequences, "sonneries après les données, 0 à 20 (défaut 0)", "",
     [](Lecture& l, O o, V v) { se(l).sonneries_apres = entier_borne(o, v, 0, 20); }},
    {"--cadence", "MS,MS,...", R::sequences,
     "sonnerie : durées en millisecondes, sonnerie puis silence, ... (défaut :\n"
     "bt 400,200,400,2000 ; bellcore 2000,4000 ; etsi 1500,3500)",
     "",
     [](Lecture& l, O o, V v) {
         std::size_t debut = 0;
         while (debut <= v.size()) {
             const std::size_t virgule = std::min(v.find(',', debut), v.size());
             se(l).cadence_ms.push_back(reel(o, v.substr(debut, virgule - debut)));
             debut = virgule + 1;
         }
     }},
    {"--freq-sonnerie", "HZ", R::sequences, "fréquence de la sonnerie, 10 à 100 (défaut 25, bellcore 20)", "",
     [](Lecture& l, O o, V v) { se(l).freq_sonnerie = reel(o, v); }},
    {"--niveau-sonnerie", "DBFS", R::sequences, "niveau de crête de la sonnerie (défaut -6)", "",
     [](Lecture& l, O o, V v) { se(l).niveau_sonnerie_dbfs = reel(o, v); }},
    {"--apres-sonnerie", "MS", R::sequences,
     "de la fin de la dernière sonnerie avant les données aux données (défaut 500)", "",
     [](Lecture& l, O o, V v) { se(l).apres_sonnerie_ms = reel(o, v); }},

    {"--longueur", "N", R::defauts,
     "octet de longueur envoyé à la place du vrai (nombre d'octets entre lui\n"
     "et l'octet de contrôle), 0 à 255",
     "", [](Lecture& l, O o, V v) { ch(l).longueur_forcee = octet(o, v); }},
    {"--somme-fausse", "", R::defauts, "octet de contrôle faux (le bon plus 1)", "",
     [](Lecture& l, O, V) { ch(l).somme_fausse = true; }},

    {"--freq", "HZ", R::signal, "fréquence d'échantillonnage, 8000 à 96000 (défaut 8000)", "",
     [](Lecture& l, O o, V v) { si(l).frequence_ech = entier_borne(o, v, frequence_min, frequence_max); }},
    {"--niveau", "DBFS", R::signal,
     "niveau de crête de chaque tonalité, -60 à 0 dBFS, 0 dBFS étant un sinus\n"
     "qui atteint la pleine échelle (défaut -10 ; en dtmf, chacune des deux)",
     "",
     [](Lecture& l, O o, V v) {
         if (l.vues.count("--niveau-dbm0")) refuser(o, t::niveau_double);
         si(l).niveau_dbfs = reel(o, v);
     }},
    {"--niveau-dbm0", "DBM0", R::signal,
     "le même niveau en dBm0, avec la référence de G.711 :\n"
     "0 dBm0 = -3,14 dBFS (la pleine échelle vaut +3,14 dBm0)",
     "",
     [](Lecture& l, O o, V v) {
         const double dbm0 = reel(o, v);
         if (dbm0 < -60 - dbm0_en_dbfs || dbm0 > -dbm0_en_dbfs)
             refuser(o, tn::hors_plage + std::string("-56.86") + tn::a + "3.14 : " + v);
         si(l).niveau_dbfs = dbm0 + dbm0_en_dbfs;
     }},
    {"--prise", "BITS", R::signal, "prise de ligne : bits alternés 0, 1, ... (défaut 300)", "",
     [](Lecture& l, O o, V v) { si(l).bits_prise = entier_borne(o, v, 0, 10000); }},
    {"--marque", "BITS", R::signal, "bits de marque (1) avant le message (défaut 180)", "",
     [](Lecture& l, O o, V v) { si(l).bits_marque = entier_borne(o, v, 0, 10000); }},
    {"--bits-arret", "N", R::signal, "bits d'arrêt après chaque caractère fsk, 1 à 10 (défaut 1)", "",
     [](Lecture& l, O o, V v) { si(l).bits_arret = entier_borne(o, v, 1, 10); }},
    {"--silence-avant", "MS", R::signal, "silence au début, en millisecondes (défaut 0)", "",
     [](Lecture& l, O o, V v) { si(l).silence_avant_ms = reel(o, v); }},
    {"--silence-apres", "MS", R::signal, "silence à la fin (défaut 0)", "",
     [](Lecture& l, O o, V v) { si(l).silence_apres_ms = reel(o, v); }},
    {"--nombre", "N", R::signal, "messages dans le fichier, 1 à 100 (défaut 1)", "",
     [](Lecture& l, O o, V v) { si(l).nombre = entier_borne(o, v, 1, 100); }},
    {"--intervalle", "MS", R::signal, "silence entre deux messages (défaut 500)", "",
     [](Lecture& l, O o, V v) { si(l).intervalle_ms = reel(o, v); }},
    {"--duree-tonalite", "MS", R::signal, "dtmf : durée de chaque chiffre, 10 à 1000 (défaut 70)", "",
     [](Lecture& l, O o, V v) { si(l).duree_tonalite_ms = reel(o, v); }},
    {"--duree-pause", "MS", R::signal, "dtmf : pause après chaque chiffre, 0 à 1000 (défaut 70)", "",
     [](Lecture& l, O o, V v) { si(l).duree_pause_ms = reel(o, v); }},

    {"--bruit", "RSB", R::alterations,
     "bruit blanc gaussien au rapport signal/bruit RSB en dB (-20 à 100), sur tout\n"
     "le fichier ; la puissance du signal est celle de ses tonalités",
     "", [](Lecture& l, O o, V v) { si(l).rsb_db = reel(o, v); }},
    {"--graine", "N", R::alterations, "graine du bruit : même graine, même bruit (défaut 1)", "",
     [](Lecture& l, O o, V v) {
         const long long g = entier(o, v);
         if (g < 0) refuser(o, t::entier_incorrect + v);
         si(l).graine = static_cast<std::uint64_t>(g);
     }},
    {"--ecart-freq", "PCT", R::alterations, "écart des fréquences des tonalités, en %, -20 à 20 (ex. 1.5)", "",
     [](Lecture& l, O o, V v) { si(l).ecart_freq_pct = reel(o, v); }},
    {"--ecart-debit", "PCT", R::alterations, "écart du débit binaire, en %, -20 à 20", "",
     [](Lecture& l, O o, V v) { si(l).ecart_debit_pct = reel(o, v); }},
    {"--continu", "X", R::alterations, "composante continue ajoutée, fraction de la pleine échelle, -1 à 1", "",
     [](Lecture& l, O o, V v) { si(l).continu = reel(o, v); }},
    {"--gain", "DB", R::alterations,
     "gain appliqué au signal et au bruit, -60 à 40 dB ;\n"
     "le résultat est écrêté à la pleine échelle",
     "", [](Lecture& l, O o, V v) { si(l).gain_db = reel(o, v); }},

    {"--format", "F", R::sortie,
     "u8 (WAV 8 bits non signé), s16 (16 bits signé, défaut), s24 (24 bits\n"
     "signé), f32 (flottant 32 bits), alaw (G.711 A), ulaw (G.711 µ)",
     "u8 s16 s24 f32 alaw ulaw",
     [](Lecture& l, O o, V v) {
         auto f = format_nomme(v);
         if (!f) refuser(o, t::format_inconnu + v);
         l.cmd.format = *f;
     }},
    {"-o", "FICHIER", R::sortie,
     "fichier WAV ; un fichier existant n'est remplacé qu'une fois le nouveau\n"
     "entièrement écrit",
     "",
     [](Lecture& l, O o, V v) {
         if (v.empty()) refuser(o, t::valeur_manquante);
         l.cmd.sortie = v;
     }},
    {"-o", "-", R::sortie,
     "échantillons bruts (sans en-tête, petit-boutistes) sur la sortie\n"
     "standard, qui ne doit pas être un terminal ; par exemple :\n"
     "  ... --format s16 -o - | aplay -t raw -f S16_LE -r 8000 -c 1\n"
     "  ... --format alaw -o - | sox -t raw -e a-law -b 8 -r 8000 -c 1 - x.wav\n"
     "(u8 : -f U8 / -e unsigned -b 8 ; s24 : -f S24_3LE / -e signed -b 24 ;\n"
     "f32 : -f FLOAT_LE / -e float -b 32 ; ulaw : -f MU_LAW / -e u-law -b 8 ;\n"
     "alaw : -f A_LAW)",
     "", nullptr},
    {"--jouer", "", R::sortie, "joue le signal sur la sortie son ; -o devient facultatif", "",
     [](Lecture& l, O, V) { l.cmd.jouer = true; }},
    {"--help", "", R::sortie, "affiche cette aide", "", [](Lecture&, O, V) {}},
};

bool prend_valeur(const OptionNormes& o) { return !o.valeur.empty(); }

// The field each option sets, where a standard may lack it.
struct OptionChamp {
    std::string_view option;
    faits::Champ champ;
};

using C = faits::Champ;
constexpr OptionChamp champs_des_options[] = {
    {"--texte", C::texte},
    {"--debit-tdd", C::debit_tdd},
    {"--trame", C::trame},
    {"--date", C::date},
    {"--sans-date", C::date},
    {"--numero", C::numero},
    {"--absence-numero", C::absence_numero},
    {"--numero-appele", C::numero_appele},
    {"--nom", C::nom},
    {"--absence-nom", C::absence_nom},
    {"--type-appel", C::type_appel},
    {"--indicateur", C::attente},
    {"--nb-messages", C::nombre_messages},
    {"--param", C::params_bruts},
    {"--longueur", C::longueur_forcee},
    {"--somme-fausse", C::somme_fausse},
    {"--debut", C::debut_fin},
    {"--fin", C::debut_fin},
    {"--variante", C::variante},
    {"--renvoi", C::renvoi},
    {"--prise", C::prise},
    {"--marque", C::marque},
    {"--ecart-debit", C::ecart_debit},
    {"--duree-tonalite", C::duree_tonalite},
    {"--duree-pause", C::duree_pause},
};

// Checks that need the whole line, once every option is read.
void verifier_ensemble(Lecture& l) {
    auto& c = l.cmd.champs;
    if (l.indicateur && !c.attente) refuser("--indicateur", tn::attente_seulement);
    if (l.sans_date && c.date) refuser("--sans-date", t::date_et_sans_date);
    const bool sdmf_attente = forme_sdmf(c) && c.attente;
    if (sdmf_attente && c.date) refuser("--date", tn::pas_de_date_sdmf_attente);
    const bool a_date = faits::descripteur(c.norme).champs.a(faits::Champ::date);
    if (!l.sans_date && !c.date && a_date && !sdmf_attente) c.date = date_maintenant();
    if (c.date && !a_date) refuser("--date", texte_sans_objet(faits::Champ::date, c.norme));
    // Stop bits follow an FSK character; DTMF has none, and TDD's Baudot characters their own.
    const auto modulation = faits::descripteur(c.norme).modulation;
    const bool sans_arrets = modulation == faits::Modulation::dtmf || modulation == faits::Modulation::baudot;
    if (l.vues.count("--bits-arret") && sans_arrets)
        refuser("--bits-arret", tn::sans_objet_norme + std::string(faits::descripteur(c.norme).cle));

    // Options of a sequence or of the rings without them would be silently lost.
    auto& q = l.cmd.sequence;
    auto& p = l.cmd.signal;
    for (const char* o : {"--acquittement", "--duree-alerte", "--niveau-alerte", "--torsion-alerte", "--ecart-alerte"})
        if (l.vues.count(o) && q.sequence == Sequence::aucune) refuser(o, tn::sans_sequence);
    if (l.vues.count("--acquittement") && !avec_acquittement(q.sequence))
        refuser("--acquittement", tn::type2_seulement);
    for (const char* o : {"--cadence", "--freq-sonnerie", "--niveau-sonnerie"})
        if (l.vues.count(o) && q.sonneries_avant + q.sonneries_apres == 0) refuser(o, tn::sans_sonnerie);
    if (l.vues.count("--apres-sonnerie") && q.sonneries_avant == 0)
        refuser("--apres-sonnerie", tn::sans_sonnerie_avant);
    // The preamble, when not given, is the standard's or its sequence's, which the library knows.
    verifier_signal(p);
    verifier_sequence(q, c.norme);
    switch (faits::descripteur(c.norme).cadrage) {
    case faits::Cadrage::baudot: verifier_tdd(c); break;
    case faits::Cadrage::etsi:
    case faits::Cadrage::telcordia:
    case faits::Cadrage::ntt:
    case faits::Cadrage::dtmf: verifier_champs(c); break;
    }
    if (!l.cmd.sortie && !l.cmd.jouer) refuser("-o", t::sortie_manquante);
}

// Breaks a list of words into lines of bash, continued with an indent.
std::string mots_en_lignes(const std::vector<std::string_view>& mots, std::string_view entre, std::string_view suite,
                           std::size_t premiere, std::string_view retrait) {
    std::string r;
    std::size_t colonne = premiere;
    for (std::size_t i = 0; i < mots.size(); ++i) {
        std::string_view sep = i == 0 ? "" : entre;
        if (i > 0 && colonne + sep.size() + mots[i].size() > 104) {
            while (!sep.empty() && sep.back() == ' ') sep.remove_suffix(1);
            r += sep;
            r += suite;
            r += "\n";
            r += retrait;
            colonne = retrait.size();
            sep = "";
        }
        r += sep;
        r += mots[i];
        colonne += sep.size() + mots[i].size();
    }
    return r;
}

}  // namespace

std::span<const OptionNormes> options_normes() { return table; }

const OptionNormes* option_nommee(std::string_view nom) {
    for (const auto& o : table)
        if (o.nom == nom && o.regler) return &o;
    return nullptr;
}

std::optional<faits::Champ> champ_de_l_option(std::string_view option) {
    for (const auto& o : champs_des_options)
        if (o.option == option) return o.champ;
    return std::nullopt;
}

bool option_de_la_norme(std::string_view option, NormeEmission n, FormeMessage f) {
    const auto champ = champ_de_l_option(option);
    if (!champ) return true;
    const auto& d = faits::descripteur(n);
    return messages_telcordia(n) && f == FormeMessage::sdmf ? d.champs_sdmf.a(*champ) : d.champs.a(*champ);
}

bool mode_normes(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--") return false;
        if (a == "-o") ++i;  // a file may be named --norme
        if (a == "--norme" || a.rfind("--norme=", 0) == 0) return true;
    }
    return false;
}

CommandeNormes lire_options_normes(std::span<const std::string> arguments) {
    Lecture l;
    for (const auto& a : arguments)
        if (a == "--help") {
            l.cmd.aide = true;
            return l.cmd;
        }
    // First pass: each option with its value, in order, with checks of the shape.
    struct Lue {
        const OptionNormes* option;
        std::string valeur;
    };
    std::vector<Lue> lues;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string a = arguments[i];
        std::optional<std::string> valeur;
        if (a.rfind("--", 0) == 0) {
            if (auto egal = a.find('='); egal != std::string::npos) {
                valeur = a.substr(egal + 1);
                a = a.substr(0, egal);
            }
        }
        const OptionNormes* o = option_nommee(a);
        if (o && !prend_valeur(*o)) {
            if (valeur) refuser(a, t::sans_valeur);
        } else if (o) {
            if (!valeur) {
                if (i + 1 >= arguments.size()) refuser(a, t::valeur_manquante);
                valeur = arguments[++i];
            }
        } else if (a.size() > 1 && a[0] == '-') {
            refuser(a, t::option_inconnue);
        } else {
            refuser("", t::argument_en_trop + a);
        }
        if (++l.vues[a] > 1 && a != "--param") refuser(a, t::option_double);
        lues.push_back({o, valeur.value_or("")});
    }

    // The standard first: others depend on it.
    const OptionNormes* norme = option_nommee("--norme");
    for (const auto& lue : lues)
        if (lue.option == norme) norme->regler(l, norme->nom, lue.valeur);
    if (!l.vues.count("--norme")) refuser("--norme", t::norme_manquante);
    for (const auto& lue : lues)
        if (lue.option != norme) lue.option->regler(l, lue.option->nom, lue.valeur);

    verifier_ensemble(l);
    return l.cmd;
}

std::vector<float> synthetiser_normes(const CommandeNormes& cmd, std::vector<Partie>* parties) {
    if (sequence_demandee(cmd.sequence)) return synthetiser_ligne(cmd.champs, cmd.signal, cmd.sequence, parties);
    auto s = synthetiser(cmd.champs, cmd.signal);
    if (parties) {
        const std::size_t avant = echantillons_ms(cmd.signal.silence_avant_ms, cmd.signal.frequence_ech);
        const std::size_t apres = echantillons_ms(cmd.signal.silence_apres_ms, cmd.signal.frequence_ech);
        if (s.size() > avant + apres) parties->push_back({PartieLigne::donnees, avant, s.size() - apres});
    }
    return s;
}

std::string aide_normes() {
    constexpr std::size_t colonne = 24;
    const std::string retrait(colonne, ' ');
    std::string r = std::string(t::usage) + t::introduction;
    std::optional<Rubrique> rubrique;
    for (const auto& o : table) {
        if (o.rubrique != rubrique) {
            rubrique = o.rubrique;
            r += "\n";
            r += t::rubriques[static_cast<int>(o.rubrique)];
            r += "\n";
        }
        std::string tete = "  ";
        tete += o.nom;
        if (prend_valeur(o)) {
            tete += ' ';
            tete += o.valeur;
        }
        r += tete;
        r += tete.size() < colonne ? std::string(colonne - tete.size(), ' ') : "  ";
        for (char c : o.aide) {
            r += c;
            if (c == '\n') r += retrait;
        }
        r += "\n";
    }
    return r + "\n" + t::conclusion;
}

CompletionNormes completion_normes() {
    CompletionNormes r;
    std::vector<std::string_view> libres, noms;
    for (const auto& o : table) {
        if (!o.regler) continue;
        noms.push_back(o.nom);
        if (o.nom == "--norme") {
            r.valeurs_norme = o.mots;
        } else if (!o.mots.empty()) {
            r.cas_valeurs += "        " + std::string(o.nom) + ")\n            COMPREPLY=($(compgen -W '" +
                             std::string(o.mots) + "' -- \"$cur\"))\n            return\n            ;;\n";
        } else if (prend_valeur(o) && o.nom != "-o") {
            libres.push_back(o.nom);
        }
    }
    if (!r.cas_valeurs.empty()) r.cas_valeurs.pop_back();
    r.valeurs_libres = mots_en_lignes(libres, " | ", " \\", 8, "            ");
    r.options = mots_en_lignes(noms, " ", "", 34, "            ");
    return r;
}

std::string ligne_de_commande(std::span<const std::string> mots) {
    std::string r;
    for (const auto& m : mots) {
        if (!r.empty()) r += ' ';
        const bool simple = !m.empty() && m.find_first_not_of(
                                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789-_=.,/:+@%") == std::string::npos;
        if (simple) {
            r += m;
            continue;
        }
        r += '\'';
        for (char c : m) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
        r += '\'';
    }
    return r;
}

std::optional<std::vector<std::string>> mots_de_ligne(std::string_view ligne) {
    std::vector<std::string> mots;
    std::string mot;
    bool dans_mot = false;
    for (std::size_t i = 0; i < ligne.size(); ++i) {
        const char c = ligne[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (dans_mot) mots.push_back(std::move(mot));
            mot.clear();
            dans_mot = false;
            continue;
        }
        dans_mot = true;
        if (c == '\'') {
            const auto fin = ligne.find('\'', i + 1);
            if (fin == std::string_view::npos) return std::nullopt;
            mot += ligne.substr(i + 1, fin - i - 1);
            i = fin;
        } else if (c == '"') {
            for (++i; i < ligne.size() && ligne[i] != '"'; ++i) {
                if (ligne[i] == '\\' && i + 1 < ligne.size() &&
                    std::string_view("$`\"\\").find(ligne[i + 1]) != std::string_view::npos)
                    ++i;
                mot += ligne[i];
            }
            if (i >= ligne.size()) return std::nullopt;
        } else if (c == '\\' && i + 1 < ligne.size()) {
            mot += ligne[++i];
        } else {
            mot += c;
        }
    }
    if (dans_mot) mots.push_back(std::move(mot));
    return mots;
}

}  // namespace normes
