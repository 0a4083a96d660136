#include "sortie_recepteur.h"

#include "message_recu.h"
#include "textes_recepteur.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>

namespace recepteur {

namespace {

namespace t = textes;
using json = nlohmann::ordered_json;

std::string fixe(double v, int decimales) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimales, v);
    return b;
}

// The nearest double to v written with this many decimals, so that JSON shows it short.
double arrondi(double v, int decimales) { return std::strtod(fixe(v, decimales).c_str(), nullptr); }

const char* code_norme(Modulation n) {
    switch (n) {
    case Modulation::v23: return "v23";
    case Modulation::bell202: return "bell202";
    case Modulation::dtmf: return "dtmf";
    case Modulation::tdd: return "tdd";
    }
    return "v23";
}

std::string hex2(int v) { return hex_octet(static_cast<std::uint8_t>(v & 0xFF)); }

std::string nom_fichier(const std::string& chemin) { return chemin == "-" ? t::entree_standard : chemin; }

std::string chiffre_ou_absent(char c) { return c ? std::string(1, c) : std::string(t::absent); }

std::string debit_canaux(const ResultatRecepteur& r) {
    return std::to_string(r.freq_ech) + " Hz, " + std::to_string(r.canaux) + (r.canaux > 1 ? " canaux" : " canal");
}

std::string duree_salves(const ResultatRecepteur& r, std::size_t salves) {
    return fixe(double(r.trames) / r.freq_ech, 3) + t::s + ", " + std::to_string(salves) + t::salves;
}

// The block of one burst, numbered from 1.
std::string texte_salve(int numero, const Salve& s) {
    std::ostringstream out;
    out << t::salve << numero << t::a << fixe(s.debut_s, 3) << t::s << ", " << t::canal << s.canal + 1 << ", "
        << nom_norme(s) << ", " << t::niveau << fixe(s.niveau_dbfs, 1) << t::dbfs << ", " << t::rsb << fixe(s.rsb_db, 1)
        << t::db;
    if (s.prise_de_ligne) out << ", " << t::prise_de_ligne;
    out << '\n';
    if (s.norme == Modulation::dtmf) {
        out << "  " << t::p_chiffres_dtmf << " : " << s.chiffres << " (" << t::debut_fin_dtmf
            << chiffre_ou_absent(s.chiffre_debut) << t::fin_dtmf << chiffre_ou_absent(s.chiffre_fin) << ")\n";
        out << "  " << t::controle << (s.controle_ok ? t::controle_ok : t::controle_echec) << '\n';
    } else {
        out << "  " << t::octets << en_hex(s.octets) << '\n';
        out << "  " << t::controle << (s.controle_ok ? t::controle_ok : t::controle_echec);
        if (s.norme == Modulation::tdd) out << ", " << fixe(s.debit_bauds, 2) << t::bit_s;
        if (s.erreurs_cadrage) out << ", " << s.erreurs_cadrage << t::erreurs_cadrage;
        if (s.controle_ok && s.norme != Modulation::tdd)
            out << ", "
                << (s.sens_longueur == SensLongueur::etsi  ? t::longueur_etsi
                    : s.sens_longueur == SensLongueur::ntt ? t::longueur_ntt
                                                           : t::longueur_entiere);
        if (s.bits_corriges) out << ", " << s.bits_corriges << t::bits_corriges;
        out << '\n';
    }
    auto m = interpreter(s);
    if (s.norme != Modulation::dtmf)
        out << "  " << t::message << (m.type >= 0 ? hex2(m.type) + " " : "") << m.libelle << '\n';
    for (const auto& c : m.champs) {
        out << "  ";
        if (c.type >= 0) out << hex2(c.type) << ' ';
        out << c.libelle << " : " << c.valeur << '\n';
    }
    return out.str();
}

// The line of one alert signal; `lie`: with the burst that follows it (known once the input is read whole).
std::string ligne_alerte(int numero, const Alerte& a, bool lie) {
    std::ostringstream out;
    out << t::alerte << numero << t::a << fixe(a.debut_s, 3) << t::s << ", " << t::canal << a.canal + 1 << ", "
        << mesures_alerte(a);
    if (lie) out << ", " << (a.salve >= 0 ? t::suivie_de_salve + std::to_string(a.salve + 1) : t::sans_salve);
    out << '\n';
    return out.str();
}

// One line per alert signal, after the bursts; nothing when there is none.
std::string texte_alertes(const ResultatRecepteur& r) {
    std::string s;
    int numero = 0;
    for (const auto& a : r.alertes) s += ligne_alerte(++numero, a, true);
    return s;
}

// An alert's own members, without its burst.
json alerte_en_json(const Alerte& a) {
    json j;
    j["debut_s"] = arrondi(a.debut_s, 6);
    j["duree_s"] = arrondi(a.duree_s, 6);
    j["canal"] = a.canal + 1;
    j["freq_basse_hz"] = arrondi(a.freq_bas, 2);
    j["niveau_bas_dbfs"] = arrondi(a.niveau_bas_dbfs, 2);
    j["freq_haute_hz"] = arrondi(a.freq_haut, 2);
    j["niveau_haut_dbfs"] = arrondi(a.niveau_haut_dbfs, 2);
    j["torsion_db"] = arrondi(a.niveau_haut_dbfs - a.niveau_bas_dbfs, 2);
    return j;
}

json alertes_json(const ResultatRecepteur& r) {
    auto liste = json::array();
    for (const auto& a : r.alertes) {
        json j = alerte_en_json(a);
        j["salve"] = a.salve >= 0 ? json(a.salve + 1) : json();
        liste.push_back(std::move(j));
    }
    return liste;
}

// A file's heading, its bursts and its alert signals, as the text form prints a file read whole.
std::string texte_fichier(const std::string& chemin, const ResultatRecepteur& r) {
    std::string s = nom_fichier(chemin) + " : " + debit_canaux(r) + ", " + duree_salves(r, r.salves.size()) + '\n';
    int numero = 0;
    for (const auto& b : r.salves) s += texte_salve(++numero, b);
    return s + texte_alertes(r);
}

// The path is the caller's bytes: one that is no UTF-8 shows U+FFFD where its bad bytes stand.
std::string ligne(const json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n'; }

}  // namespace

bool reussi(const ResultatRecepteur& r) {
    if (r.erreur) return false;  // a read error midway: part of the recording was never searched
    for (const auto& s : r.salves)
        if (s.controle_ok) return true;
    return false;
}

std::string ligne_erreur(const std::string& chemin, const std::string& raison) {
    return nom_fichier(chemin) + " : " + t::erreur + raison + '\n';
}

void ecrire_texte(std::ostream& out, const std::string& chemin, const ResultatRecepteur& r) {
    if (r.erreur && r.freq_ech == 0) {
        out << ligne_erreur(chemin, *r.erreur);
        return;
    }
    out << texte_fichier(chemin, r);
    if (r.erreur) out << t::erreur << *r.erreur << '\n';
}

json salve_en_json(const Salve& s) {
    json j;
    j["debut_s"] = arrondi(s.debut_s, 6);
    j["duree_s"] = arrondi(s.duree_s, 6);
    j["canal"] = s.canal + 1;
    j["norme"] = code_norme(s.norme);
    j["niveau_dbfs"] = arrondi(s.niveau_dbfs, 2);
    j["rsb_db"] = arrondi(s.rsb_db, 2);
    j["controle_ok"] = s.controle_ok;
    auto m = interpreter(s);
    if (s.norme == Modulation::dtmf) {
        j["chiffre_debut"] = s.chiffre_debut ? json(std::string(1, s.chiffre_debut)) : json();
        j["chiffre_fin"] = s.chiffre_fin ? json(std::string(1, s.chiffre_fin)) : json();
        j["chiffres"] = s.chiffres;
    } else {
        j["prise_de_ligne"] = s.prise_de_ligne;
        j["octets"] = s.octets;
        j["sens_longueur"] = s.sens_longueur == SensLongueur::etsi  ? "etsi"
                             : s.sens_longueur == SensLongueur::ntt ? "ntt"
                                                                    : "message_entier";
        j["bits_corriges"] = s.bits_corriges;
        j["type_message"] = m.type;
        if (s.norme == Modulation::tdd) {
            j["texte"] = s.texte;
            j["debit_bauds"] = s.debit_bauds;
            j["erreurs_cadrage"] = s.erreurs_cadrage;
        }
    }
    j["libelle_message"] = m.libelle;
    auto champs = json::array();
    for (const auto& c : m.champs) {
        json cj;
        cj["type"] = c.type >= 0 ? json(c.type) : json();
        cj["libelle"] = c.libelle;
        cj["valeur"] = c.valeur;
        cj["octets"] = c.octets;
        champs.push_back(std::move(cj));
    }
    j["champs"] = std::move(champs);
    return j;
}

json en_json(const std::string& chemin, const ResultatRecepteur& r) {
    json o;
    o["fichier"] = chemin;
    auto si_lu = [&](auto v) { return r.freq_ech ? json(v) : json(); };
    o["freqech"] = si_lu(r.freq_ech);
    o["canaux"] = si_lu(r.canaux);
    o["trames"] = si_lu(r.trames);
    o["duree_s"] = r.freq_ech ? json(arrondi(double(r.trames) / r.freq_ech, 6)) : json();
    auto liste = json::array();
    for (const auto& s : r.salves) liste.push_back(salve_en_json(s));
    o["salves"] = std::move(liste);
    if (!r.alertes.empty()) o["alertes"] = alertes_json(r);
    o["erreur"] = r.erreur ? json(*r.erreur) : json();
    return o;
}

std::string heure_iso(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t s = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0));
    const int reste = static_cast<int>(((ms % 1000) + 1000) % 1000);
    std::tm tm{};
    localtime_r(&s, &tm);
    char b[64], z[16];
    std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S", &tm);
    std::strftime(z, sizeof z, "%z", &tm);  // +0100
    char sortie[96];
    std::snprintf(sortie, sizeof sortie, "%s.%03d%.3s:%s", b, reste, z, z + 3);
    return sortie;
}

std::string mesures_alerte(const Alerte& a) {
    std::ostringstream out;
    out << t::duree << fixe(a.duree_s * 1000, 1) << t::ms << ", " << fixe(a.freq_bas, 1) << t::hz << ' '
        << fixe(a.niveau_bas_dbfs, 1) << t::dbfs << ", " << fixe(a.freq_haut, 1) << t::hz << ' '
        << fixe(a.niveau_haut_dbfs, 1) << t::dbfs << ", " << t::torsion;
    std::string torsion = fixe(a.niveau_haut_dbfs - a.niveau_bas_dbfs, 1);
    if (torsion == "-0.0") torsion = "0.0";  // levels equal to the tenth
    out << torsion << t::db;
    return out.str();
}

json ligne_appel(const std::string& chemin, std::chrono::system_clock::time_point heure, const Salve& s) {
    json j;
    j["fichier"] = chemin;
    j["heure"] = heure_iso(heure);
    const json salve = salve_en_json(s);
    for (const auto& [cle, valeur] : salve.items()) j[cle] = valeur;
    return j;
}

namespace {

// One input told as it happens: its opening line, each burst when decided, its end.
struct EnDirect {
    EnDirect(const std::string& c, const OptionsCommande& o, const SortiesCommande& s)
        : chemin(c), options(o), sorties(s) {}
    const std::string& chemin;
    const OptionsCommande& options;
    const SortiesCommande& sorties;
    bool flux = false;
    std::chrono::system_clock::time_point debut;
    int freq_ech = 0;
    // Where a live input fell behind the wall clock (its writer stalled): from that offset on, the times are
    // later by that much. The oldest are folded into `debut` once nothing before them can still be decided.
    struct Recalage {
        double depuis_s;
        std::chrono::system_clock::duration decalage;
    };
    std::vector<Recalage> recalages;
    int numero = 0;
    int numero_alerte = 0;
    std::vector<Alerte> sans_salve;  // alerts told whose burst has not come yet
    bool correcte = false;           // a burst passed its check (as reussi() says of the bursts kept)
    bool ecrit = true;               // every write so far went through

    // The wall-clock time of an offset into the input.
    std::chrono::system_clock::time_point heure_de(double secondes) const {
        auto h = debut +
                 std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(secondes));
        for (const auto& r : recalages)
            if (secondes >= r.depuis_s) h += r.decalage;
        return h;
    }

    // After each block of a stream (`premiere`: its first frame, `trames` long): samples that come later than
    // the wall clock their offset gives, by more than a second, mean the input stalled. The times after it
    // follow the clock again, and the stall is told (text and JSON Lines).
    void recaler(std::int64_t premiere, std::size_t trames) {
        if (!flux || freq_ech <= 0) return;
        const double fin_s = double(premiere + static_cast<std::int64_t>(trames)) / freq_ech;
        const auto retard = std::chrono::system_clock::now() - heure_de(fin_s);
        if (retard < std::chrono::seconds(1)) return;
        const double depuis_s = double(premiere) / freq_ech;
        if (recalages.size() >= 8) {
            debut += recalages.front().decalage;
            recalages.erase(recalages.begin());
        }
        recalages.push_back({depuis_s, retard});
        const double retard_s = std::chrono::duration<double>(retard).count();
        if (options.forme == Forme::texte) ecrire(nom_fichier(chemin) + t::interruption + fixe(depuis_s, 3) + t::s +
                                                  t::interruption_retard + fixe(retard_s, 3) + t::s + '\n');
        if (options.forme == Forme::jsonl) {
            json j;
            j["fichier"] = chemin;
            j["heure"] = heure_iso(std::chrono::system_clock::now());
            j["interruption"] = {{"debut_s", arrondi(depuis_s, 6)}, {"retard_s", arrondi(retard_s, 3)}};
            ecrire(ligne(j));
        }
    }

    void ecrire(const std::string& texte) {
        if (ecrit && sorties.ecrire && !sorties.ecrire(texte)) ecrit = false;
    }

    void ouverte(int fe, int canaux, bool en_flux) {
        debut = std::chrono::system_clock::now();
        freq_ech = fe;
        flux = en_flux;
        if (options.forme == Forme::texte && flux) {
            ResultatRecepteur r;
            r.freq_ech = fe;
            r.canaux = canaux;
            ecrire(nom_fichier(chemin) + " : " + debit_canaux(r) + '\n');
        }
    }

    void salve(const Salve& s) {
        ++numero;
        correcte = correcte || s.controle_ok;
        // The call's JSON only where it goes: a log, a hook, JSON Lines.
        if (sorties.appel || options.forme == Forme::jsonl) {
            json appel = ligne_appel(chemin, heure_de(s.debut_s), s);
            if (const auto a = alerte_de(s)) appel["alerte_debut_s"] = arrondi(a->debut_s, 6);
            // Logged before it is shown: a call seen on the output is already in the log.
            if (sorties.appel) sorties.appel(appel);
            if (options.forme == Forme::jsonl) ecrire(ligne(appel));
        }
        if (options.forme == Forme::texte && flux) ecrire(texte_salve(numero, s));
    }

    // In a stream the alert is told as it ends, before the burst it announces; in JSON Lines, any input.
    void alerte(const Alerte& a) {
        ++numero_alerte;
        if (options.forme == Forme::texte && flux) ecrire(ligne_alerte(numero_alerte, a, false));
        if (options.forme != Forme::jsonl) return;
        json j;
        j["fichier"] = chemin;
        j["heure"] = heure_iso(heure_de(a.debut_s));
        j["alerte"] = alerte_en_json(a);
        ecrire(ligne(j));
        sans_salve.push_back(a);
    }

    // The alert told before `s` that announces it, as lier_alertes links them; it is then no longer waiting.
    std::optional<Alerte> alerte_de(const Salve& s) {
        const std::vector<Salve> seule{s};
        std::vector<Alerte> liees = sans_salve;
        lier_alertes(liees, seule);
        for (std::size_t k = 0; k < liees.size(); ++k)
            if (liees[k].salve == 0) {
                sans_salve.erase(sans_salve.begin() + static_cast<std::ptrdiff_t>(k));
                return liees[k];
            }
        // Those a minute older than this burst will announce none (a burst on another channel may be decided
        // before the one a recent alert announces, so only the old are dropped).
        std::erase_if(sans_salve, [&](const Alerte& a) { return a.debut_s + a.duree_s + 60 < s.debut_s; });
        return std::nullopt;
    }

    void signaler(const std::string& raison) {
        if (sorties.signaler) sorties.signaler(ligne_erreur(chemin, raison));
    }

    void fin(const ResultatRecepteur& r) {
        if (sorties.fin_entree) sorties.fin_entree();
        if (options.forme == Forme::json) {
            ecrire(ligne(en_json(chemin, r)));
            return;
        }
        if (r.freq_ech == 0) {
            if (r.erreur) signaler(*r.erreur);
            return;
        }
        if (options.forme == Forme::texte)
            ecrire(flux ? nom_fichier(chemin) + " : " + duree_salves(r, static_cast<std::size_t>(numero)) + '\n'
                        : texte_fichier(chemin, r));
        if (r.erreur) signaler(*r.erreur);
    }

    bool continuer() const { return ecrit && (!sorties.continuer || sorties.continuer()); }
};

// One file: true when it gave a burst that passed its check and its results were written.
bool recevoir_fichier(const std::string& chemin, const OptionsCommande& options, const SortiesCommande& sorties,
                      bool& ecrit) {
    EnDirect d(chemin, options, sorties);
    Observateur o;
    o.salve = [&](const Salve& s) { d.salve(s); };
    o.alerte = [&](const Alerte& a) { d.alerte(a); };
    o.bloc = [&](const float*, std::size_t trames, int, std::int64_t premiere) {
        d.recaler(premiere, trames);
        return d.continuer();
    };
    if (sorties.progression)
        o.progression = [&](std::int64_t lues, std::int64_t total) { sorties.progression(chemin, lues, total); };
    OptionsReception reception;
    reception.brut = options.brut ? &*options.brut : nullptr;
    reception.garder_salves =
        options.forme == Forme::json || (options.forme == Forme::texte && !entree_en_flux(chemin));
    reception.ouverte = [&](int fe, int canaux, bool flux) { d.ouverte(fe, canaux, flux); };
    ResultatRecepteur r;
    bool bon = false;
    try {
        r = recevoir_chemin(chemin, o, reception);
        bon = !r.erreur && d.correcte;
    } catch (const std::bad_alloc&) {
        r = ResultatRecepteur{};
        r.erreur = t::memoire_insuffisante;
    }
    d.fin(r);
    ecrit = d.ecrit;
    return bon;
}

}  // namespace

int commande_recepteur(const std::vector<std::string>& fichiers, const OptionsCommande& options,
                       const SortiesCommande& sorties) {
    int statut = 0;
    for (const auto& chemin : fichiers) {
        bool ecrit = true;
        if (!recevoir_fichier(chemin, options, sorties, ecrit)) statut = 1;
        if (!ecrit) return 1;
        if (sorties.continuer && !sorties.continuer()) break;
    }
    return statut;
}

int commande_recepteur(const std::vector<std::string>& fichiers, bool json, std::ostream& out) {
    OptionsCommande options;
    options.forme = json ? Forme::json : Forme::texte;
    SortiesCommande sorties;
    sorties.ecrire = [&](const std::string& s) { return static_cast<bool>(out << s << std::flush); };
    sorties.signaler = [&](const std::string& s) { out << s; };
    return commande_recepteur(fichiers, options, sorties);
}

bool recevoir_source(const std::string& nom, const SourceDirecte& source, const OptionsCommande& options,
                     const SortiesCommande& sorties, ResultatRecepteur& r) {
    EnDirect d(nom, options, sorties);
    r = ResultatRecepteur{};
    r.freq_ech = source.freq_ech;
    r.canaux = source.canaux;
    d.ouverte(source.freq_ech, source.canaux, true);
    FluxRecepteur detecteurs(
        source.freq_ech, source.canaux,
        [&](const Salve& s) {
            d.salve(s);
            if (options.forme == Forme::json) r.salves.push_back(s);
        },
        [&](const Alerte& a) {
            d.alerte(a);
            if (options.forme == Forme::json) r.alertes.push_back(a);
        });
    std::vector<float> bloc;
    while (d.continuer()) {
        const std::size_t n = source.lire(bloc);
        if (n == 0) break;
        d.recaler(r.trames, n);
        detecteurs.pousser(bloc.data(), n);
        r.trames += static_cast<std::int64_t>(n);
    }
    detecteurs.terminer();
    lier_alertes(r.alertes, r.salves);
    d.fin(r);
    return d.ecrit;
}

}  // namespace recepteur
