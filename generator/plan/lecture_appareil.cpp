#include "lecture_appareil.h"

#include "textes_plan.h"

#include "recepteur/message/message_recu.h"
#include "recepteur/textes/textes_recepteur.h"

#include <nlohmann/json.hpp>

namespace plan {

namespace t = textes;

namespace {

std::string_view sans_blancs(std::string_view s) {
    const auto d = s.find_first_not_of(" \t\r");
    if (d == std::string_view::npos) return {};
    return s.substr(d, s.find_last_not_of(" \t\r") - d + 1);
}

void poser(Lecture& l, std::optional<std::string>& champ, std::string valeur) {
    if (champ && *champ != valeur) l.conflit = true;
    if (!champ) champ = std::move(valeur);
}

// One field of a decoded message, by the receiver's own label, with its value bytes.
void champ_recu(Lecture& l, std::string_view libelle, const std::string& valeur) {
    namespace tr = recepteur::textes;
    if (libelle == tr::p_date_heure && valeur.size() == 8) {
        poser(l, l.champs.date, valeur.substr(0, 4));
        poser(l, l.champs.heure, valeur.substr(4, 4));
    } else if (libelle == tr::p_numero_appelant || libelle == tr::p_absence_numero) {
        poser(l, l.champs.numero, valeur);
    } else if (libelle == tr::p_nom_appelant || libelle == tr::p_absence_nom) {
        poser(l, l.champs.nom, valeur);
    }
}

void ligne_json(Lecture& l, std::string_view ligne) {
    const auto j = nlohmann::json::parse(ligne, nullptr, false);
    if (!j.is_object() || !j.contains("champs") || !j.value("controle_ok", false)) return;
    for (const auto& c : j["champs"]) {
        std::string valeur;
        if (c.contains("octets") && c["octets"].is_array() && !c["octets"].empty())
            for (const auto& o : c["octets"]) valeur += static_cast<char>(o.get<int>());
        else
            valeur = c.value("valeur", "");
        champ_recu(l, c.value("libelle", ""), valeur);
    }
}

void ligne_modem(Lecture& l, std::string_view ligne) {
    if (ligne == "RING") {
        ++l.sonneries;
        return;
    }
    const auto egal = ligne.find('=');
    if (egal == std::string_view::npos) return;
    const auto cle = sans_blancs(ligne.substr(0, egal));
    std::string valeur(sans_blancs(ligne.substr(egal + 1)));
    if (cle == "DATE") poser(l, l.champs.date, valeur);
    else if (cle == "TIME") poser(l, l.champs.heure, valeur);
    else if (cle == "NMBR") poser(l, l.champs.numero, valeur);
    else if (cle == "NAME") poser(l, l.champs.nom, valeur);
}

void comparer(std::string& ecarts, const char* cle, const std::optional<std::string>& attendu,
              const std::optional<std::string>& lu) {
    if (attendu == lu) return;
    if (!ecarts.empty()) ecarts += ", ";
    ecarts += std::string(cle) + " : " + attendu.value_or("-") + " ≠ " + lu.value_or("-");
}

}  // namespace

void ajouter_lignes(Lecture& l, std::string_view texte) {
    std::size_t debut = 0;
    while (debut < texte.size()) {
        const std::size_t fin = std::min(texte.find('\n', debut), texte.size());
        const auto ligne = sans_blancs(texte.substr(debut, fin - debut));
        debut = fin + 1;
        if (ligne.empty()) continue;
        l.lignes += std::string(ligne) + "\n";
        if (ligne.front() == '{') ligne_json(l, ligne);
        else ligne_modem(l, ligne);
    }
}

void juger(Lecture& l, const Etape& e) {
    l.ecarts.clear();
    if (l.champs.vide() && !l.conflit) {
        l.vu = Vu::rien;
        return;
    }
    const ChampsAffiches attendu = e.attendu == Attendu::champs ? e.champs : ChampsAffiches{};
    comparer(l.ecarts, "DATE", attendu.date, l.champs.date);
    comparer(l.ecarts, "TIME", attendu.heure, l.champs.heure);
    comparer(l.ecarts, "NMBR", attendu.numero, l.champs.numero);
    comparer(l.ecarts, "NAME", attendu.nom, l.champs.nom);
    l.vu = l.ecarts.empty() && !l.conflit ? Vu::correct : Vu::faux;
}

std::optional<bool> reussi(const Etape& e, Vu vu) {
    switch (vu) {
    case Vu::correct:
        return e.attendu == Attendu::champs;
    case Vu::faux:
        return false;
    case Vu::rien:
        return e.attendu == Attendu::rien;
    case Vu::inconnu:
        return std::nullopt;
    }
    return std::nullopt;
}

std::string lignes_modem(const ChampsAffiches& c) {
    std::string r;
    if (c.date) r += "DATE = " + *c.date + "\r\n";
    if (c.heure) r += "TIME = " + *c.heure + "\r\n";
    if (c.numero) r += "NMBR = " + *c.numero + "\r\n";
    if (c.nom) r += "NAME = " + *c.nom + "\r\n";
    return r;
}

std::string lignes_modem(const recepteur::Salve& s) {
    if (!s.controle_ok) return {};
    Lecture l;
    const auto m = recepteur::interpreter(s);
    for (const auto& c : m.champs)
        champ_recu(l, c.libelle, c.octets.empty() ? c.valeur : std::string(c.octets.begin(), c.octets.end()));
    return lignes_modem(l.champs);
}

const char* texte_vu(Vu v) {
    switch (v) {
    case Vu::correct:
        return t::vu_correct;
    case Vu::faux:
        return t::vu_faux;
    case Vu::rien:
        return t::vu_rien;
    case Vu::inconnu:
        return t::non_lu;
    }
    return "";
}

std::string resume(const ChampsAffiches& c) {
    std::string r;
    auto un = [&](const char* cle, const std::optional<std::string>& v) {
        if (!v) return;
        if (!r.empty()) r += ' ';
        r += std::string(cle) + "=" + *v;
    };
    un("DATE", c.date);
    un("TIME", c.heure);
    un("NMBR", c.numero);
    un("NAME", c.nom);
    return r;
}

}  // namespace plan
