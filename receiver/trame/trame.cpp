#include "recepteur/trame/trame.h"

#include "faits/octet_controle.h"
#include "faits/parametres.h"
#include "faits/trame_ntt.h"
#include "faits/types_message.h"

#include "recepteur/textes/textes_recepteur.h"

#include <bit>
#include <optional>
#include <span>

namespace recepteur::inline trame {

namespace {

// Number of message bytes a reading covers, or nothing when the length byte cannot be meant that way.
std::optional<std::size_t> taille_lecture(std::uint8_t longueur, SensLongueur sens) {
    if (sens == SensLongueur::etsi) return std::size_t(longueur) + 3;
    if (longueur < 3) return std::nullopt;
    return std::size_t(longueur);
}

using Vue = std::span<const std::uint8_t>;

// Whether a parameter's value can be what its type says. Tavolin's window sets any date digits, so a date read
// in its sense needs digits only.
bool valeur_possible(std::uint8_t type, Vue v, SensLongueur sens) {
    switch (faits::contenu_parametre(type)) {
    case faits::Contenu::date:
        return sens == SensLongueur::message_entier ? v.size() == 8 && faits::que_des_chiffres(v)
                                                    : faits::date_possible(v);
    case faits::Contenu::chiffres:
        if (v.empty()) return false;
        for (auto c : v)
            if (!faits::chiffre_numero(c)) return false;
        return true;
    case faits::Contenu::code: return v.size() == 1 && v[0] >= 'A' && v[0] <= 'Z';
    case faits::Contenu::octet: return v.size() == 1;
    case faits::Contenu::libre: return true;
    }
    return true;
}

// SDMF caller ID: the date-time, then the number or one reason-for-absence letter. Message waiting: three bytes.
bool sdmf_possible(std::uint8_t type, Vue corps, SensLongueur sens) {
    if (type == faits::type_sdmf_attente) return corps.size() == 3;
    if (corps.size() < 9 || !valeur_possible(faits::p_date_heure, corps.first(8), sens)) return false;
    const Vue reste = corps.subspan(8);
    if (reste.size() == 1 && reste[0] >= 'A' && reste[0] <= 'Z') return true;
    return valeur_possible(faits::p_numero_appelant, reste, sens);
}

// Parameters (type, length, value) that fill the body exactly, each one possible(type, value).
template <class Possible>
bool liste_possible(Vue corps, Possible possible) {
    if (corps.empty()) return false;  // an empty parameter list says nothing
    std::size_t p = 0;
    while (p < corps.size()) {
        if (p + 2 > corps.size()) return false;
        const std::size_t l = corps[p + 1];
        if (p + 2 + l > corps.size() || !possible(corps[p], corps.subspan(p + 2, l))) return false;
        p += 2 + l;
    }
    return true;
}

bool mdmf_possible(Vue corps, SensLongueur sens) {
    return liste_possible(corps, [&](std::uint8_t type, Vue v) {
        return faits::type_parametre_possible(type) && valeur_possible(type, v, sens);
    });
}

std::string hex_octet(std::uint8_t o) {
    constexpr char chiffres[] = "0123456789ABCDEF";
    return {chiffres[o >> 4], chiffres[o & 15]};
}

// A parameter's value in the oddity's text: quoted when printable, else in hex.
std::string valeur_lisible(Vue v) {
    bool imprimable = !v.empty();
    for (auto c : v) imprimable = imprimable && c >= 0x20 && c < 0x7F;
    std::string r;
    if (imprimable) {
        r += '\'';
        r.append(v.begin(), v.end());
        r += '\'';
        return r;
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) r += ' ';
        r += hex_octet(v[i]);
    }
    return r;
}

// The first parameter that is not what a message holds, or the list's overflow.
std::string liste_inhabituelle(Vue corps, SensLongueur sens) {
    namespace t = textes;
    if (corps.empty()) return t::sans_parametre;
    std::size_t p = 0;
    while (p < corps.size()) {
        if (p + 2 > corps.size() || p + 2 + corps[p + 1] > corps.size()) return t::parametres_debordent;
        const std::uint8_t type = corps[p];
        const Vue v = corps.subspan(p + 2, corps[p + 1]);
        if (!faits::type_parametre_possible(type)) return hex_octet(type) + " " + t::type_parametre_inconnu;
        if (!valeur_possible(type, v, sens)) return hex_octet(type) + " " + valeur_lisible(v) + " " + t::valeur_inconnue;
        p += 2 + v.size();
    }
    return {};
}

// What a message that holds may still have that a sender seldom sends: a name with a byte beyond ASCII (two
// characters whose eighth bits both flipped keep the one-byte sum). Empty when nothing.
std::string particularite(const std::vector<std::uint8_t>& m) {
    namespace t = textes;
    if (faits::forme_sdmf(m[0]) || m.size() < 3) return {};
    const Vue corps = Vue(m).subspan(2, m.size() - 3);
    for (std::size_t p = 0; p + 2 <= corps.size() && p + 2 + corps[p + 1] <= corps.size(); p += 2 + corps[p + 1]) {
        if (corps[p] != faits::p_nom_appelant) continue;
        for (auto c : corps.subspan(p + 2, corps[p + 1]))
            if (c >= 0x80) return hex_octet(corps[p]) + " " + t::hors_ascii;
    }
    return {};
}

bool structure_valide(const std::vector<std::uint8_t>& m, SensLongueur sens) {
    if (m.size() < 3) return false;
    const Vue corps = Vue(m).subspan(2, m.size() - 3);  // check byte excluded
    if (type_sdmf(m[0])) return sdmf_possible(m[0], corps, sens);
    return mdmf_possible(corps, sens);
}

// NTT: the packet that the length byte (the seventh character) gives, from the first DLE to the CRC.
bool debut_ntt(const std::vector<std::uint8_t>& o) { return !o.empty() && o[0] == faits::avec_parite(faits::ntt_dle); }

std::optional<std::size_t> taille_ntt(const std::vector<std::uint8_t>& o) {
    constexpr std::size_t l = faits::ntt_avant_parametres - 1;
    if (o.size() <= l) return std::nullopt;
    const std::size_t n = o[l] & 0x7F;
    return n + faits::ntt_avant_parametres + faits::ntt_apres_parametres + (n == faits::ntt_dle ? 1 : 0);
}

// Parameters with each doubled DLE sent once, as type, length, value; nothing when a DLE stands alone.
std::optional<std::vector<std::uint8_t>> sans_doublons(Vue v) {
    std::vector<std::uint8_t> r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == faits::ntt_dle && (i + 1 >= v.size() || v[++i] != faits::ntt_dle)) return std::nullopt;
        r.push_back(v[i]);
    }
    return r;
}

bool valeur_ntt_possible(std::uint8_t type, Vue v) {
    switch (type) {
    case faits::p_ntt_numero_appelant:
    case faits::p_ntt_numero_compose: return valeur_possible(faits::p_numero_appelant, v, SensLongueur::etsi);
    case faits::p_ntt_absence: return valeur_possible(faits::p_absence_numero, v, SensLongueur::etsi);
    default: return true;
    }
}

// Each character's parity, the CRC, the control characters in their places, parameters that fill the length.
bool paquet_ntt_valide(const std::vector<std::uint8_t>& m) {
    const std::size_t n = m.size();
    if (n < std::size_t(faits::ntt_avant_parametres + faits::ntt_apres_parametres)) return false;
    if (faits::crc16_itu(Vue(m).subspan(2)) != 0) return false;
    std::vector<std::uint8_t> c(m.begin(), m.end() - 2);
    for (auto& o : c) {
        if (!faits::parite_juste(o)) return false;
        o &= 0x7F;
    }
    using namespace faits;
    if (c[0] != ntt_dle || c[1] != ntt_soh || c[3] != ntt_dle || c[4] != ntt_stx) return false;
    if (c[n - 4] != ntt_dle || c[n - 3] != ntt_etx) return false;
    const std::size_t debut = std::size_t(ntt_avant_parametres) + (c[6] == ntt_dle ? 1 : 0);
    if (debut > n - 4) return false;
    auto p = sans_doublons(Vue(c).subspan(debut, n - 4 - debut));
    return p && liste_possible(*p, valeur_ntt_possible);
}

MessageCadre cadrer_ntt(const std::vector<std::uint8_t>& tout) {
    MessageCadre r;
    r.octets = tout;
    r.sens = SensLongueur::ntt;
    auto t = taille_ntt(tout);
    if (!t || *t > tout.size()) return r;
    std::vector<std::uint8_t> m(tout.begin(), tout.begin() + std::ptrdiff_t(*t));
    if (paquet_ntt_valide(m)) {
        r.octets = std::move(m);
        r.controle_ok = r.controle_juste = true;
    }
    return r;
}

// The likeliest reading other than m that holds as well, two characters changed to alternatives whose changes
// cancel in the sum: its cost, infinite when there is none.
double lecture_rivale(const std::vector<CaractereRecu>& car, std::vector<std::uint8_t> m, SensLongueur s) {
    double meilleure = std::numeric_limits<double>::infinity();
    const std::size_t n = std::min(m.size(), car.size());
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& vi : car[i].variantes) {
            if (vi.ecart >= meilleure) break;  // closest first
            const std::uint8_t d = std::uint8_t(vi.valeur - m[i]);
            for (std::size_t j = i + 1; j < n; ++j)
                for (const auto& vj : car[j].variantes) {
                    if (vi.ecart + vj.ecart >= meilleure) break;
                    if (std::uint8_t(vj.valeur - m[j] + d) != 0) continue;
                    const std::uint8_t ai = m[i], aj = m[j];
                    m[i] = vi.valeur;
                    m[j] = vj.valeur;
                    if (taille_lecture(m[1], s) == m.size() && structure_valide(m, s)) meilleure = vi.ecart + vj.ecart;
                    m[i] = ai;
                    m[j] = aj;
                }
        }
    return meilleure;
}

struct Reparation {
    std::size_t position = 0;
    std::uint8_t valeur = 0;
    float ecart = 0;
};

}  // namespace

bool type_connu(std::uint8_t type) { return faits::type_fsk_connu(type); }

bool type_sdmf(std::uint8_t type) { return faits::forme_sdmf(type); }

std::size_t longueur_attendue(std::uint8_t type, std::uint8_t longueur) {
    // NTT's length byte comes later: the longest packet.
    if (type == faits::avec_parite(faits::ntt_dle))
        return 0x7F + faits::ntt_avant_parametres + faits::ntt_apres_parametres + 1;
    return std::size_t(longueur) + 3;
}

bool lecture_valide(const std::vector<std::uint8_t>& octets, SensLongueur sens) {
    if (sens == SensLongueur::ntt)
        return debut_ntt(octets) && taille_ntt(octets) == octets.size() && paquet_ntt_valide(octets);
    if (octets.size() < 3) return false;
    auto t = taille_lecture(octets[1], sens);
    if (!t || *t != octets.size()) return false;
    return faits::controle_juste(octets) && structure_valide(octets, sens);
}

std::string forme_inhabituelle(const std::vector<std::uint8_t>& m, SensLongueur sens) {
    if (sens == SensLongueur::ntt || m.size() < 3 || structure_valide(m, sens)) return {};
    const Vue corps = Vue(m).subspan(2, m.size() - 3);
    if (type_sdmf(m[0])) return textes::forme_sdmf_inattendue;
    const std::string r = liste_inhabituelle(corps, sens);
    return r.empty() ? textes::forme_sdmf_inattendue : r;
}

bool cadre_complet(const std::vector<std::uint8_t>& octets) {
    if (octets.size() < 3) return false;
    for (auto sens : {SensLongueur::etsi, SensLongueur::message_entier}) {
        auto t = taille_lecture(octets[1], sens);
        if (t && *t <= octets.size() && faits::controle_juste(Vue(octets).first(*t))) return true;
    }
    return false;
}

MessageCadre cadrer(const std::vector<CaractereRecu>& car, float ecart_max) {
    MessageCadre r;
    std::vector<std::uint8_t> tout;
    tout.reserve(car.size());
    for (const auto& c : car) tout.push_back(c.valeur);
    r.octets = tout;
    if (tout.size() < 2) return r;
    if (debut_ntt(tout)) return cadrer_ntt(tout);

    const SensLongueur sens[2] = {SensLongueur::etsi, SensLongueur::message_entier};
    // Plain readings first: the usual sense wins when both hold.
    for (auto s : sens) {
        auto t = taille_lecture(tout[1], s);
        if (!t || *t > tout.size()) continue;
        std::vector<std::uint8_t> m(tout.begin(), tout.begin() + std::ptrdiff_t(*t));
        if (lecture_valide(m, s)) {
            r.rivale = lecture_rivale(car, m, s);
            r.forme_inhabituelle = particularite(m);
            r.octets = std::move(m);
            r.sens = s;
            r.controle_ok = r.controle_juste = true;
            return r;
        }
    }
    // One character repaired (never the type nor the length byte), the cheapest over both readings; refused when
    // a second repair is nearly as cheap.
    if (ecart_max > 0) {
        std::optional<Reparation> meilleure;
        SensLongueur sens_meilleure = SensLongueur::etsi;
        int concurrentes = 0;
        float ecart_second = ecart_max;
        for (auto s : sens) {
            auto t = taille_lecture(tout[1], s);
            if (!t || *t > tout.size()) continue;
            std::vector<std::uint8_t> m(tout.begin(), tout.begin() + std::ptrdiff_t(*t));
            const std::uint8_t somme = faits::somme_octets(m);
            // Several doubtful characters: one repair would be a guess that may hide two errors.
            int douteux = 0;
            for (std::size_t i = 0; i < m.size(); ++i)
                for (const auto& v : car[i].variantes)
                    if (v.ecart <= ecart_max) {
                        ++douteux;
                        break;
                    }
            if (douteux > 2) continue;
            for (std::size_t i = 2; i < m.size(); ++i) {
                const std::uint8_t voulu = std::uint8_t(m[i] - somme);
                for (const auto& v : car[i].variantes) {
                    if (v.valeur != voulu || v.ecart > ecart_max) continue;
                    const std::uint8_t ancien = m[i];
                    m[i] = voulu;
                    const bool ok = lecture_valide(m, s);
                    m[i] = ancien;
                    if (!ok) continue;
                    ++concurrentes;
                    if (!meilleure || v.ecart < meilleure->ecart) {
                        if (meilleure) ecart_second = meilleure->ecart;
                        meilleure = Reparation{i, voulu, v.ecart};
                        sens_meilleure = s;
                    } else if (v.ecart < ecart_second) {
                        ecart_second = v.ecart;
                    }
                }
            }
        }
        // A rival repair within 3 units of log-likelihood makes the choice a guess.
        if (meilleure && (concurrentes == 1 || ecart_second - meilleure->ecart >= 3.0f)) {
            auto t = *taille_lecture(tout[1], sens_meilleure);
            r.octets.assign(tout.begin(), tout.begin() + std::ptrdiff_t(t));
            r.bits_corriges = std::popcount(unsigned(r.octets[meilleure->position] ^ meilleure->valeur));
            r.octets[meilleure->position] = meilleure->valeur;
            r.sens = sens_meilleure;
            r.controle_ok = r.controle_juste = true;
            // Two more characters whose errors cancel would hold as well.
            std::vector<CaractereRecu> repares(car.begin(), car.begin() + std::ptrdiff_t(r.octets.size()));
            repares[meilleure->position].variantes.clear();
            r.rivale = lecture_rivale(repares, r.octets, r.sens) + meilleure->ecart;
            r.forme_inhabituelle = particularite(r.octets);
            return r;
        }
    }
    // No reading holds. One whose check byte adds up over exactly what the carrier covered keeps that verdict, its
    // structure's oddity said beside it.
    for (auto s : sens) {
        auto t = taille_lecture(tout[1], s);
        if (t && *t == tout.size() && faits::controle_juste(tout)) {
            r.sens = s;
            r.controle_juste = true;
            r.forme_inhabituelle = forme_inhabituelle(tout, s);
            return r;
        }
    }
    // Else keep the reading whose extent the carrier covered exactly, else everything.
    for (auto s : sens) {
        auto t = taille_lecture(tout[1], s);
        if (t && *t == tout.size()) {
            r.sens = s;
            return r;
        }
    }
    return r;
}

MessageCadre cadrer(const std::vector<std::uint8_t>& octets) {
    std::vector<CaractereRecu> c(octets.size());
    for (std::size_t i = 0; i < octets.size(); ++i) c[i].valeur = octets[i];
    return cadrer(c, 0);
}

}  // namespace recepteur::inline trame
