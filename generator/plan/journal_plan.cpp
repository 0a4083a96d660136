#include "journal_plan.h"

#include "textes_plan.h"

#include "recepteur/message/message_recu.h"
#include "standards/signal_normes.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/time.h>
#include <unistd.h>

namespace plan {

namespace t = textes;
using nlohmann::json;

namespace {

std::string maintenant() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    localtime_r(&tv.tv_sec, &local);
    char texte[64], decalage[8];
    std::strftime(texte, sizeof texte, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(decalage, sizeof decalage, "%z", &local);
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03d", static_cast<int>(tv.tv_usec / 1000));
    const std::string z = decalage;
    std::string r = std::string(texte) + ms;
    if (z.size() == 5) {
        r.append(z, 0, 3);
        r += ':';
        r.append(z, 3, 2);
    } else {
        r += z;
    }
    return r;
}

json champs_json(const ChampsAffiches& c) {
    json j = json::object();
    if (c.date) j["date"] = *c.date;
    if (c.heure) j["heure"] = *c.heure;
    if (c.numero) j["numero"] = *c.numero;
    if (c.nom) j["nom"] = *c.nom;
    return j;
}

ChampsAffiches champs_de(const json& j) {
    ChampsAffiches c;
    if (!j.is_object()) return c;
    if (j.contains("date")) c.date = j["date"].get<std::string>();
    if (j.contains("heure")) c.heure = j["heure"].get<std::string>();
    if (j.contains("numero")) c.numero = j["numero"].get<std::string>();
    if (j.contains("nom")) c.nom = j["nom"].get<std::string>();
    return c;
}

const char* code_vu(Vu v) {
    switch (v) {
    case Vu::correct:
        return "correct";
    case Vu::faux:
        return "faux";
    case Vu::rien:
        return "rien";
    case Vu::inconnu:
        return "inconnu";
    }
    return "";
}

Vu vu_de(const std::string& s) {
    if (s == "correct") return Vu::correct;
    if (s == "faux") return Vu::faux;
    if (s == "rien") return Vu::rien;
    return Vu::inconnu;
}

}  // namespace

Envoi preparer_envoi(const Etape& e, int rang, int essai) {
    Envoi r;
    const auto c = commande_essai(e, essai);
    r.etape = rang;
    r.essai = essai;
    r.ligne = e.ligne;
    r.groupe = e.groupe;
    r.limite = e.limite;
    r.parametres = normes::ligne_de_commande(e.arguments);
    r.graine = c.signal.graine;
    if (c.champs.norme != normes::NormeEmission::dtmf) {
        try {
            r.octets = recepteur::en_hex(normes::construire_trame(c.champs));
        } catch (const normes::ErreurChamp&) {
        }
    } else {
        r.octets = normes::construire_chiffres(c.champs);
    }
    r.attendu = e.attendu;
    r.champs_attendus = e.champs;
    r.regle = e.regle;
    r.mesures.niveau_dbm0 = c.signal.niveau_dbfs - normes::dbm0_en_dbfs;
    r.mesures.rsb_db = c.signal.rsb_db;
    r.mesures.ecart_freq_pct = c.signal.ecart_freq_pct;
    r.mesures.ecart_debit_pct = c.signal.ecart_debit_pct;
    r.mesures.torsion_alerte_db = c.sequence.torsion_alerte_db;
    return r;
}

void marquer_envoi(Envoi& envoi) { envoi.heure_envoi = maintenant(); }

void conclure(Envoi& envoi, const Etape& e) {
    envoi.heure = maintenant();
    envoi.reussi = reussi(e, envoi.lecture.vu);
}

std::string en_json(const Envoi& e) {
    json j;
    j["heure_envoi"] = e.heure_envoi;
    j["heure"] = e.heure;
    j["etape"] = e.etape;
    j["essai"] = e.essai;
    j["ligne"] = e.ligne;
    j["groupe"] = e.groupe;
    j["limite"] = e.limite;
    j["parametres"] = e.parametres;
    j["graine"] = e.graine;
    j["octets"] = e.octets;
    j["regle"] = e.regle == Regle::fsk ? "fsk" : "alerte";
    j["attendu"] = texte_attendu(e.attendu);
    j["champs_attendus"] = champs_json(e.champs_attendus);
    json m;
    m["niveau_dbm0"] = e.mesures.niveau_dbm0;
    m["rsb_db"] = e.mesures.rsb_db ? json(*e.mesures.rsb_db) : json();
    m["ecart_freq_pct"] = e.mesures.ecart_freq_pct;
    m["ecart_debit_pct"] = e.mesures.ecart_debit_pct;
    m["torsion_alerte_db"] = e.mesures.torsion_alerte_db;
    j["mesures"] = m;
    j["vu"] = code_vu(e.lecture.vu);
    j["champs_lus"] = champs_json(e.lecture.champs);
    j["sonneries"] = e.lecture.sonneries;
    j["lignes"] = e.lecture.lignes;
    j["ecarts"] = e.lecture.ecarts;
    j["note"] = e.lecture.note;
    j["reussi"] = e.reussi ? json(*e.reussi) : json();
    if (!e.fichier.empty()) j["fichier"] = e.fichier;
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<Envoi> depuis_json(const std::string& ligne) {
    const json j = json::parse(ligne, nullptr, false);
    if (!j.is_object() || !j.contains("etape") || !j.contains("essai") || !j.contains("parametres")) return std::nullopt;
    try {
        Envoi e;
        e.heure_envoi = j.value("heure_envoi", "");
        e.heure = j.value("heure", "");
        e.etape = j["etape"].get<int>();
        e.essai = j["essai"].get<int>();
        e.ligne = j.value("ligne", 0);
        e.groupe = j.value("groupe", "");
        e.limite = j.value("limite", "");
        e.parametres = j["parametres"].get<std::string>();
        e.graine = j.value("graine", std::uint64_t{0});
        e.octets = j.value("octets", "");
        e.regle = j.value("regle", "fsk") == "alerte" ? Regle::alerte : Regle::fsk;
        e.attendu = j.value("attendu", "") == t::attendu_rien ? Attendu::rien : Attendu::champs;
        e.champs_attendus = champs_de(j.value("champs_attendus", json::object()));
        if (j.contains("mesures") && j["mesures"].is_object()) {
            const auto& m = j["mesures"];
            e.mesures.niveau_dbm0 = m.value("niveau_dbm0", 0.0);
            if (m.contains("rsb_db") && m["rsb_db"].is_number()) e.mesures.rsb_db = m["rsb_db"].get<double>();
            e.mesures.ecart_freq_pct = m.value("ecart_freq_pct", 0.0);
            e.mesures.ecart_debit_pct = m.value("ecart_debit_pct", 0.0);
            e.mesures.torsion_alerte_db = m.value("torsion_alerte_db", 0.0);
        }
        e.lecture.vu = vu_de(j.value("vu", ""));
        e.lecture.champs = champs_de(j.value("champs_lus", json::object()));
        e.lecture.sonneries = j.value("sonneries", 0);
        e.lecture.lignes = j.value("lignes", "");
        e.lecture.ecarts = j.value("ecarts", "");
        e.lecture.note = j.value("note", "");
        if (j.contains("reussi") && j["reussi"].is_boolean()) e.reussi = j["reussi"].get<bool>();
        e.fichier = j.value("fichier", "");
        return e;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

Journal::Journal(const std::string& chemin) : chemin_(chemin) {
    fd_ = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) throw ErreurPlan{0, t::ecriture_impossible + chemin + " : " + std::strerror(errno)};
}

Journal::~Journal() {
    if (fd_ >= 0) ::close(fd_);
}

void Journal::ecrire(const Envoi& e) {
    const std::string ligne = en_json(e) + "\n";
    std::size_t fait = 0;
    while (fait < ligne.size()) {
        const ssize_t n = ::write(fd_, ligne.data() + fait, ligne.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw ErreurPlan{0, t::ecriture_impossible + chemin_ + " : " + std::strerror(errno)};
        fait += static_cast<std::size_t>(n);
    }
    if (::fsync(fd_) != 0 && errno != EINVAL)
        throw ErreurPlan{0, t::ecriture_impossible + chemin_ + " : " + std::strerror(errno)};
}

std::vector<Envoi> lire_journal(const std::string& chemin, const Plan& p) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return {};
    std::vector<std::string> lignes;
    for (std::string l; std::getline(f, l);) lignes.push_back(l);
    // A line without its newline was being written when the run stopped.
    f.clear();
    std::vector<Envoi> r;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        if (lignes[i].empty()) continue;
        auto e = depuis_json(lignes[i]);
        if (!e) {
            if (i + 1 == lignes.size()) break;
            throw ErreurPlan{0, t::journal_illisible + chemin + " : " + t::ligne + std::to_string(i + 1)};
        }
        const bool connu = e->etape >= 1 && e->etape <= static_cast<int>(p.etapes.size()) &&
                           e->parametres == normes::ligne_de_commande(p.etapes[e->etape - 1].arguments);
        if (!connu) throw ErreurPlan{0, t::journal_autre_plan + chemin + " : " + t::ligne + std::to_string(i + 1)};
        r.push_back(std::move(*e));
    }
    return r;
}

void couper_ligne_entamee(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return;
    const std::string tout((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (tout.empty() || tout.back() == '\n') return;
    const auto n = tout.find_last_of('\n');
    const off_t garde = n == std::string::npos ? 0 : static_cast<off_t>(n + 1);
    if (::truncate(chemin.c_str(), garde) != 0)
        throw ErreurPlan{0, t::ecriture_impossible + chemin + " : " + std::strerror(errno)};
}

std::set<std::pair<int, int>> envois_faits(const std::vector<Envoi>& envois) {
    std::set<std::pair<int, int>> r;
    for (const auto& e : envois) r.insert({e.etape, e.essai});
    return r;
}

}  // namespace plan
