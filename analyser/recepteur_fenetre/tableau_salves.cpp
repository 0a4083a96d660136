#include "tableau_salves.h"

#include "textes_fenetre_recepteur.h"

#include "faits/clavier_dtmf.h"
#include "faits/tdd.h"
#include "faits/tons_fsk.h"
#include "recepteur/message/message_recu.h"
#include "recepteur/sorties/sortie_recepteur.h"
#include "recepteur/textes/textes_recepteur.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace fenetre_recepteur {

namespace {

namespace t = textes;
namespace tr = recepteur::textes;
using recepteur::Modulation;
using recepteur::Nature;
using recepteur::Salve;

std::string fixe(double v, int decimales) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimales, v);
    return b;
}

// The values of the fields of these natures, joined.
std::string valeur_de(const recepteur::MessageRecu& m, std::initializer_list<Nature> natures) {
    std::string v;
    for (const auto& c : m.champs)
        for (Nature n : natures)
            if (c.nature == n) {
                if (!v.empty()) v += " ; ";
                v += c.valeur;
            }
    return v;
}

// The burst's verdict as the command line gives it; sorted from the worst.
std::string verdict(const Salve& s) { return recepteur::texte_verdict(s); }

int rang_verdict(const Salve& s) {
    switch (recepteur::verdict_salve(s)) {
    case recepteur::Verdict::echec: return 0;
    case recepteur::Verdict::douteux: return 1;
    case recepteur::Verdict::sans_controle: return 2;
    case recepteur::Verdict::correct: return 3;
    }
    return 0;
}

// Why an FSK burst whose check holds is doubtful: the structure's oddity, a nearby reading that holds as well.
std::string raisons_doute(const Salve& s) {
    std::string d;
    if (!s.forme_inhabituelle.empty()) d += std::string(textes::d_forme) + s.forme_inhabituelle + "\n";
    if (s.pres_decision && recepteur::verdict_salve(s) == recepteur::Verdict::douteux)
        d += std::string(textes::d_lecture) + recepteur::textes::pres_decision + "\n";
    return d;
}

// A CSV field: quoted when it holds a separator, a quote or a line break.
std::string champ_csv(const std::string& v) {
    if (v.find_first_of(",\"\n\r") == std::string::npos) return v;
    std::string q = "\"";
    for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// What the length byte counts, as the command line says it.
const char* sens_longueur(const Salve& s) {
    switch (s.sens_longueur) {
    case recepteur::SensLongueur::etsi: return tr::longueur_etsi;
    case recepteur::SensLongueur::ntt: return tr::longueur_ntt;
    case recepteur::SensLongueur::message_entier: return tr::longueur_entiere;
    }
    return tr::longueur_entiere;
}

}  // namespace

std::string temps_lisible(double secondes) {
    const auto ms = static_cast<long long>(std::llround(std::max(0.0, secondes) * 1000));
    const long long h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, reste = ms % 1000;
    char b[64];
    if (h > 0)
        std::snprintf(b, sizeof b, "%lld:%02lld:%02lld.%03lld", h, m, s, reste);
    else
        std::snprintf(b, sizeof b, "%lld:%02lld.%03lld", m, s, reste);
    return b;
}

std::string texte_cellule(const Salve& s, const recepteur::MessageRecu& m, int rang, int colonne) {
    switch (colonne) {
    case c_rang: return std::to_string(rang);
    case c_temps: return temps_lisible(s.debut_s);
    case c_canal: return std::to_string(s.canal + 1);
    case c_norme: return recepteur::nom_norme(s);
    case c_numero: return valeur_de(m, {Nature::numero_appelant, Nature::absence_numero});
    case c_nom: return valeur_de(m, {Nature::nom_appelant, Nature::absence_nom});
    case c_date: return valeur_de(m, {Nature::date_heure});
    case c_niveau: return fixe(s.niveau_dbfs, 1);
    case c_rsb: return fixe(s.rsb_db, 1);
    case c_controle: return verdict(s);
    case c_texte: return s.norme == Modulation::tdd ? s.texte : std::string();
    }
    return {};
}

std::optional<double> cle_numerique(const Salve& s, int rang, int colonne) {
    switch (colonne) {
    case c_rang: return rang;
    case c_temps: return s.debut_s;
    case c_canal: return s.canal + 1;
    case c_niveau: return s.niveau_dbfs;
    case c_rsb: return s.rsb_db;
    case c_controle: return rang_verdict(s);
    }
    return std::nullopt;
}

std::string detail_salve(const Salve& s, const recepteur::MessageRecu& m, int rang, const recepteur::Alerte* alerte) {
    std::string d;
    auto ligne = [&](const char* etiquette, const std::string& v) { d += std::string(etiquette) + v + "\n"; };
    d += t::d_salve + std::to_string(rang) + "\n";
    ligne(t::d_debut, temps_lisible(s.debut_s) + " (" + fixe(s.debut_s, 3) + t::secondes + ")");
    ligne(t::d_duree, fixe(s.duree_s, 3) + t::secondes);
    ligne(t::d_canal, std::to_string(s.canal + 1));
    ligne(t::d_norme, recepteur::nom_norme(s));
    ligne(t::d_niveau, fixe(s.niveau_dbfs, 1) + tr::dbfs);
    ligne(t::d_rsb, fixe(s.rsb_db, 1) + tr::db);
    if (alerte) ligne(t::d_alerte, temps_lisible(alerte->debut_s) + ", " + recepteur::mesures_alerte(*alerte));
    if (s.norme == Modulation::dtmf) {
        std::string debut_fin = std::string(tr::debut_fin_dtmf) +
                                (s.chiffre_debut ? std::string(1, s.chiffre_debut) : std::string(tr::absent)) +
                                tr::fin_dtmf +
                                (s.chiffre_fin ? std::string(1, s.chiffre_fin) : std::string(tr::absent));
        ligne(t::d_chiffres, s.chiffres + " (" + debut_fin + ")");
        ligne(t::d_controle, verdict(s));
    } else if (s.norme == Modulation::tdd) {
        ligne(t::d_texte, s.texte);
        ligne(t::d_debit, fixe(s.debit_bauds, 2) + tr::bit_s);
        ligne(t::d_octets, recepteur::en_hex(s.octets));
        ligne(t::d_controle, verdict(s));
        ligne(t::d_cadrage, std::to_string(s.erreurs_cadrage));
    } else {
        ligne(t::d_prise, s.prise_de_ligne ? t::d_oui : t::d_non);
        ligne(t::d_octets, recepteur::en_hex(s.octets));
        ligne(t::d_controle, verdict(s));
        d += raisons_doute(s);
        ligne(t::d_longueur, s.controle_juste ? sens_longueur(s) : t::d_sans_objet);
        ligne(t::d_bits, std::to_string(s.bits_corriges));
        ligne(t::d_message,
              (m.type >= 0 ? recepteur::hex_octet(static_cast<std::uint8_t>(m.type)) + " " : "") + m.libelle);
    }
    d += std::string(t::d_champs) + "\n";
    for (const auto& c : m.champs) {
        d += "  ";
        if (c.type >= 0) d += recepteur::hex_octet(static_cast<std::uint8_t>(c.type)) + " ";
        d += c.libelle + " : " + c.valeur;
        if (!c.octets.empty() && s.norme != Modulation::dtmf) d += "  [" + recepteur::en_hex(c.octets) + "]";
        d += "\n";
    }
    return d;
}

std::string ligne_tabulee(const Salve& s, const recepteur::MessageRecu& m, int rang) {
    std::string l;
    for (int c = 0; c < nombre_colonnes; ++c) {
        if (c) l += '\t';
        l += texte_cellule(s, m, rang, c);
    }
    return l;
}

std::string en_csv(const std::vector<Salve>& salves) {
    std::string csv;
    for (int c = 0; c < nombre_colonnes; ++c) {
        if (c) csv += ',';
        csv += champ_csv(t::colonnes[c]);
    }
    csv += "\n";
    for (std::size_t k = 0; k < salves.size(); ++k) {
        const auto m = recepteur::interpreter(salves[k]);
        for (int c = 0; c < nombre_colonnes; ++c) {
            if (c) csv += ',';
            // Seconds, for the programs that read it.
            csv += c == c_temps ? fixe(salves[k].debut_s, 3)
                                : champ_csv(texte_cellule(salves[k], m, static_cast<int>(k + 1), c));
        }
        csv += "\n";
    }
    return csv;
}

std::string en_json_lines(const std::string& chemin, const recepteur::ResultatRecepteur& r,
                          std::optional<std::chrono::system_clock::time_point> debut) {
    const auto tout = recepteur::en_json(chemin, r);
    std::string lignes;
    int numero = 0;
    for (const auto& s : tout["salves"]) {
        nlohmann::ordered_json j;
        j["fichier"] = chemin;
        if (debut)
            j["heure"] = recepteur::heure_iso(
                *debut + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                             std::chrono::duration<double>(r.salves[static_cast<std::size_t>(numero)].debut_s)));
        for (const auto& [cle, valeur] : s.items()) j[cle] = valeur;
        ++numero;
        if (tout.contains("alertes"))
            for (const auto& a : tout["alertes"])
                if (a["salve"] == numero) j["alerte_debut_s"] = a["debut_s"];
        lignes += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    }
    return lignes;
}

std::vector<std::pair<std::string, std::string>> formats_lisibles() {
    std::vector<std::pair<std::string, std::string>> f;
    int n = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &n, sizeof n);
    for (int k = 0; k < n; ++k) {
        SF_FORMAT_INFO info{};
        info.format = k;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 || !info.extension) continue;
        f.emplace_back(info.name ? info.name : info.extension, info.extension);
    }
    return f;
}

std::pair<double, double> tons_salve(const Salve& s) {
    switch (s.norme) {
    case Modulation::v23: return {faits::v23.marque, faits::v23.espace};
    case Modulation::bell202: return {faits::bell202.marque, faits::bell202.espace};
    case Modulation::dtmf: {
        // The start digit's row and column tones, from the keypad.
        const auto i = faits::touches_dtmf.find(s.chiffre_debut ? s.chiffre_debut : 'A');
        if (i == std::string_view::npos) return {0, 0};
        return {faits::tons_dtmf[i / 4], faits::tons_dtmf[4 + i % 4]};
    }
    case Modulation::tdd: return {faits::tdd_f_un, faits::tdd_f_zero};
    }
    return {0, 0};
}

}  // namespace fenetre_recepteur
