#include "cli_normes.h"

#include "alerte.h"
#include "ecriture_formats.h"
#include "message_normes.h"
#include "signal_normes.h"
#include "tdd.h"
#include "textes_normes.h"

#include "platform/erreur.h"
#include "platform/fichiers.h"
#include "platform/son.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace normes {

namespace t = textes;

namespace {

struct Commande {
    ChampsMessage champs;
    ParametresSignal signal;
    ParametresSequence sequence;
    Format format = Format::s16;
    std::optional<std::string> sortie;
    bool jouer = false;
    bool aide = false;
};

// Options that take a value, and flags.
constexpr std::string_view avec_valeur[] = {
    "--norme",      "--message",       "--trame",      "--date",         "--numero",      "--absence-numero",
    "--nom",        "--absence-nom",   "--type-appel", "--indicateur",   "--nb-messages", "--param",
    "--debut",      "--fin",           "--longueur",   "--freq",         "--niveau",      "--niveau-dbm0",
    "--prise",      "--marque",        "--silence-avant", "--silence-apres", "--nombre",  "--intervalle",
    "--duree-tonalite", "--duree-pause", "--bruit",    "--graine",       "--ecart-freq",  "--ecart-debit",
    "--continu",    "--gain",          "--format",     "-o",             "--variante",    "--renvoi",
    "--sequence",   "--acquittement",  "--duree-alerte", "--niveau-alerte", "--torsion-alerte", "--ecart-alerte",
    "--sonneries-avant", "--sonneries-apres", "--cadence", "--freq-sonnerie", "--niveau-sonnerie", "--apres-sonnerie",
    "--texte",      "--debit-tdd"};
constexpr std::string_view drapeaux[] = {"--sans-date", "--somme-fausse", "--jouer", "--help", "--inversion"};

template <std::size_t N>
bool parmi(std::string_view a, const std::string_view (&liste)[N]) {
    for (auto x : liste)
        if (x == a) return true;
    return false;
}

[[noreturn]] void refuser(std::string_view option, const std::string& texte) {
    throw ErreurChamp{std::string(option), texte};
}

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
        refuser(option, t::hors_plage + std::to_string(min) + t::a + std::to_string(max) + " : " + v);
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

Commande lire_arguments(int argc, char** argv) {
    Commande cmd;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            cmd.aide = true;
            return cmd;
        }
    // First pass: option name → values, in order, with checks of the shape.
    std::vector<std::pair<std::string, std::string>> lues;
    std::map<std::string, int> vues;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::optional<std::string> valeur;
        if (a.rfind("--", 0) == 0) {
            if (auto egal = a.find('='); egal != std::string::npos) {
                valeur = a.substr(egal + 1);
                a = a.substr(0, egal);
            }
        }
        if (parmi(a, drapeaux)) {
            if (valeur) refuser(a, t::sans_valeur);
        } else if (parmi(a, avec_valeur)) {
            if (!valeur) {
                if (i + 1 >= argc) refuser(a, t::valeur_manquante);
                valeur = argv[++i];
            }
        } else if (a.size() > 1 && a[0] == '-') {
            refuser(a, t::option_inconnue);
        } else {
            refuser("", t::argument_en_trop + a);
        }
        if (++vues[a] > 1 && a != "--param") refuser(a, t::option_double);
        lues.emplace_back(a, valeur.value_or(""));
    }

    auto& c = cmd.champs;
    auto& p = cmd.signal;
    auto& q = cmd.sequence;
    // The standard first: others depend on it.
    for (const auto& [o, v] : lues) {
        if (o != "--norme") continue;
        if (v == "etsi") c.norme = Norme::etsi;
        else if (v == "bellcore") c.norme = Norme::bellcore;
        else if (v == "dtmf") c.norme = Norme::dtmf;
        else if (v == "tdd") c.norme = Norme::tdd;
        else refuser(o, t::norme_inconnue + v);
    }
    if (!vues.count("--norme")) refuser("--norme", t::norme_manquante);

    bool sans_date = false, indicateur = false;
    for (const auto& [o, v] : lues) {
        if (o == "--norme" || o == "--help") {
        } else if (o == "--message") {
            if (v == "appel") c.attente = false;
            else if (v == "attente") c.attente = true;
            else if (v.rfind("0x", 0) == 0 || v.rfind("0X", 0) == 0) c.type_message = octet(o, v);
            else refuser(o, t::message_inconnu + v);
        } else if (o == "--trame") {
            if (c.norme != Norme::bellcore) refuser(o, t::trame_bellcore);
            if (v == "sdmf") c.trame = Trame::sdmf;
            else if (v == "mdmf") c.trame = Trame::mdmf;
            else refuser(o, t::trame_inconnue + v);
        } else if (o == "--date") {
            c.date = v;
        } else if (o == "--sans-date") {
            sans_date = true;
        } else if (o == "--numero") {
            c.numero = v;
        } else if (o == "--absence-numero") {
            c.absence_numero = caractere(o, v);
        } else if (o == "--nom") {
            c.nom = v;
        } else if (o == "--absence-nom") {
            c.absence_nom = caractere(o, v);
        } else if (o == "--type-appel") {
            c.type_appel = octet(o, v);
        } else if (o == "--indicateur") {
            if (v == "actif") c.indicateur_actif = true;
            else if (v == "inactif") c.indicateur_actif = false;
            else refuser(o, t::indicateur_inconnu + v);
            indicateur = true;
        } else if (o == "--nb-messages") {
            c.nombre_messages = octet(o, v);
        } else if (o == "--param") {
            auto octets = lire_hexa(v);
            if (!octets) refuser(o, t::hexa_incorrect + v);
            c.params_bruts.insert(c.params_bruts.end(), octets->begin(), octets->end());
        } else if (o == "--debut") {
            c.chiffre_debut = caractere(o, v);
        } else if (o == "--fin") {
            c.chiffre_fin = caractere(o, v);
        } else if (o == "--variante") {
            if (vues.count("--debut") || vues.count("--fin")) refuser(o, t::variante_et_debut_fin);
            c.forme_dtmf = v;
        } else if (o == "--renvoi") {
            c.renvoi = v;
        } else if (o == "--longueur") {
            c.longueur_forcee = octet(o, v);
        } else if (o == "--somme-fausse") {
            c.somme_fausse = true;
        } else if (o == "--freq") {
            p.frequence_ech = entier_borne(o, v, frequence_min, frequence_max);
        } else if (o == "--niveau") {
            if (vues.count("--niveau-dbm0")) refuser(o, t::niveau_double);
            p.niveau_dbfs = reel(o, v);
        } else if (o == "--niveau-dbm0") {
            const double dbm0 = reel(o, v);
            if (dbm0 < -60 - dbm0_en_dbfs || dbm0 > -dbm0_en_dbfs)
                refuser(o, t::hors_plage + std::string("-56.86") + t::a + "3.14 : " + v);
            p.niveau_dbfs = dbm0 + dbm0_en_dbfs;
        } else if (o == "--prise") {
            p.bits_prise = entier_borne(o, v, 0, 10000);
        } else if (o == "--marque") {
            p.bits_marque = entier_borne(o, v, 0, 10000);
        } else if (o == "--silence-avant") {
            p.silence_avant_ms = reel(o, v);
        } else if (o == "--silence-apres") {
            p.silence_apres_ms = reel(o, v);
        } else if (o == "--nombre") {
            p.nombre = entier_borne(o, v, 1, 100);
        } else if (o == "--intervalle") {
            p.intervalle_ms = reel(o, v);
        } else if (o == "--duree-tonalite") {
            p.duree_tonalite_ms = reel(o, v);
        } else if (o == "--duree-pause") {
            p.duree_pause_ms = reel(o, v);
        } else if (o == "--bruit") {
            p.rsb_db = reel(o, v);
        } else if (o == "--graine") {
            const long long g = entier(o, v);
            if (g < 0) refuser(o, t::entier_incorrect + v);
            p.graine = static_cast<std::uint64_t>(g);
        } else if (o == "--ecart-freq") {
            p.ecart_freq_pct = reel(o, v);
        } else if (o == "--ecart-debit") {
            p.ecart_debit_pct = reel(o, v);
        } else if (o == "--continu") {
            p.continu = reel(o, v);
        } else if (o == "--gain") {
            p.gain_db = reel(o, v);
        } else if (o == "--format") {
            auto f = format_nomme(v);
            if (!f) refuser(o, t::format_inconnu + v);
            cmd.format = *f;
        } else if (o == "-o") {
            if (v.empty()) refuser(o, t::valeur_manquante);
            cmd.sortie = v;
        } else if (o == "--jouer") {
            cmd.jouer = true;
        } else if (o == "--sequence") {
            if (v == "type2") q.sequence = Sequence::type2;
            else if (v == "bt") q.sequence = Sequence::bt;
            else refuser(o, t::sequence_inconnue + v);
        } else if (o == "--acquittement") {
            if (v == "aucun") q.acquittement.reset();
            else q.acquittement = caractere(o, v);
        } else if (o == "--duree-alerte") {
            q.duree_alerte_ms = reel(o, v);
        } else if (o == "--niveau-alerte") {
            q.niveau_alerte_dbfs = reel(o, v);
        } else if (o == "--torsion-alerte") {
            q.torsion_alerte_db = reel(o, v);
        } else if (o == "--ecart-alerte") {
            q.ecart_alerte_pct = reel(o, v);
        } else if (o == "--inversion") {
            q.inversion = true;
        } else if (o == "--sonneries-avant") {
            q.sonneries_avant = entier_borne(o, v, 0, 20);
        } else if (o == "--sonneries-apres") {
            q.sonneries_apres = entier_borne(o, v, 0, 20);
        } else if (o == "--cadence") {
            std::size_t debut = 0;
            while (debut <= v.size()) {
                const std::size_t virgule = std::min(v.find(',', debut), v.size());
                q.cadence_ms.push_back(reel(o, v.substr(debut, virgule - debut)));
                debut = virgule + 1;
            }
        } else if (o == "--freq-sonnerie") {
            q.freq_sonnerie = reel(o, v);
        } else if (o == "--niveau-sonnerie") {
            q.niveau_sonnerie_dbfs = reel(o, v);
        } else if (o == "--apres-sonnerie") {
            q.apres_sonnerie_ms = reel(o, v);
        } else if (o == "--texte") {
            if (c.norme != Norme::tdd) refuser(o, t::tdd_seulement);
            c.texte = v;
        } else if (o == "--debit-tdd") {
            if (c.norme != Norme::tdd) refuser(o, t::tdd_seulement);
            c.debit_tdd = reel(o, v);
        }
    }
    if (indicateur && !c.attente) refuser("--indicateur", t::attente_seulement);
    if (sans_date && c.date) refuser("--sans-date", t::date_et_sans_date);
    const bool sdmf_attente = c.norme == Norme::bellcore && c.trame == Trame::sdmf && c.attente;
    if (sdmf_attente && c.date) refuser("--date", t::pas_de_date_sdmf_attente);
    if (!sans_date && !c.date && c.norme != Norme::dtmf && c.norme != Norme::tdd && !sdmf_attente)
        c.date = date_maintenant();
    if (c.norme == Norme::dtmf && c.date) refuser("--date", t::pas_en_dtmf);

    // Every field and range now, before anything is written.
    // Options of a sequence or of the rings without them would be silently lost.
    for (const char* o : {"--acquittement", "--duree-alerte", "--niveau-alerte", "--torsion-alerte", "--ecart-alerte"})
        if (vues.count(o) && q.sequence == Sequence::aucune) refuser(o, t::sans_sequence);
    if (vues.count("--acquittement") && q.sequence != Sequence::type2) refuser("--acquittement", t::type2_seulement);
    for (const char* o : {"--cadence", "--freq-sonnerie", "--niveau-sonnerie"})
        if (vues.count(o) && q.sonneries_avant + q.sonneries_apres == 0) refuser(o, t::sans_sonnerie);
    if (vues.count("--apres-sonnerie") && q.sonneries_avant == 0) refuser("--apres-sonnerie", t::sans_sonnerie_avant);
    if (q.sequence != Sequence::aucune) {
        const Chronologie ch = chronologie(q.sequence, c.norme);
        if (!vues.count("--prise")) p.bits_prise = ch.bits_prise;
        if (!vues.count("--marque")) p.bits_marque = ch.bits_marque;
    }
    if (c.norme == Norme::tdd && !vues.count("--marque")) p.bits_marque = tdd_marque_bits;
    verifier_signal(p);
    verifier_sequence(q, c.norme);
    if (c.norme == Norme::tdd)
        verifier_tdd(c);
    else
        verifier_champs(c);
    if (!cmd.sortie && !cmd.jouer) refuser("-o", t::sortie_manquante);
    if (cmd.sortie && *cmd.sortie == "-" && ::isatty(STDOUT_FILENO)) refuser("-o", t::sortie_terminal);
    return cmd;
}

}  // namespace

bool mode_normes(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--") return false;
        if (a == "-o") ++i;  // a file may be named --norme
        if (a == "--norme" || a.rfind("--norme=", 0) == 0) return true;
    }
    return false;
}

int executer_cli_normes(int argc, char** argv) {
    Commande cmd;
    try {
        cmd = lire_arguments(argc, argv);
    } catch (const ErreurChamp& e) {
        std::string texte = e.option.empty() ? e.texte : e.option + " : " + e.texte;
        std::fprintf(stderr, "%s%s\n%s%s", t::prefixe, texte.c_str(), t::usage, t::voir_aide);
        return 2;
    }
    if (cmd.aide) {
        // As in the default mode: a failed write of the help is an error.
        const std::string aide = std::string(t::usage) + t::aide;
        return plateforme::publier(aide, t::prefixe) ? 0 : 1;
    }
    // A file-size limit must fail the write, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);

    try {
        const std::vector<float> signal = sequence_demandee(cmd.sequence)
                                              ? synthetiser_ligne(cmd.champs, cmd.signal, cmd.sequence)
                                              : synthetiser(cmd.champs, cmd.signal);
        const int fe = cmd.signal.frequence_ech;
        if (cmd.sortie) {
            const bool brut = *cmd.sortie == "-";
            const auto image = image_fichier(signal, fe, cmd.format, brut);
            if (brut) {
                plateforme::ecrire_tout(STDOUT_FILENO, image);
            } else {
                plateforme::ecrire_fichier_atomique(*cmd.sortie, image);
            }
        }
        if (cmd.jouer) {
            // SDL's WAV loader takes all six encodings (24-bit as 32-bit samples).
            const auto image = image_fichier(signal, fe, cmd.format, false);
            plateforme::jouer_wav(image.data());
        }
    } catch (const plateforme::Erreur& e) {
        std::fprintf(stderr, "%s%s\n", t::prefixe, e.texte().c_str());
        return 1;
    } catch (const ErreurChamp& e) {
        std::fprintf(stderr, "%s%s : %s\n%s%s", t::prefixe, e.option.c_str(), e.texte.c_str(), t::usage, t::voir_aide);
        return 2;
    }
    return 0;
}

}  // namespace normes
