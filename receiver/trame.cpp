#include "trame.h"

#include <bit>
#include <optional>

namespace recepteur {

namespace {

// Number of message bytes a reading covers, or nothing when the length byte cannot be meant that way.
std::optional<std::size_t> taille_lecture(std::uint8_t longueur, SensLongueur sens) {
    if (sens == SensLongueur::etsi) return std::size_t(longueur) + 3;
    if (longueur < 3) return std::nullopt;
    return std::size_t(longueur);
}

bool structure_valide(const std::vector<std::uint8_t>& m) {
    if (m.size() < 3) return false;
    if (!type_connu(m[0])) return false;
    if (type_sdmf(m[0])) return true;  // fixed fields, no parameter list
    const std::size_t fin = m.size() - 1;  // check byte excluded
    std::size_t p = 2;
    if (p == fin) return false;  // an empty parameter list says nothing
    while (p < fin) {
        if (p + 2 > fin) return false;
        std::size_t l = m[p + 1];
        p += 2 + l;
    }
    return p == fin;
}

bool somme_nulle(const std::vector<std::uint8_t>& m) {
    unsigned s = 0;
    for (auto o : m) s += o;
    return (s & 0xFF) == 0;
}

struct Reparation {
    std::size_t position = 0;
    std::uint8_t valeur = 0;
    float ecart = 0;
};

}  // namespace

bool type_connu(std::uint8_t type) {
    switch (type) {
        case 0x04: case 0x06: case 0x80: case 0x81: case 0x82: case 0x86: case 0x89: return true;
        default: return false;
    }
}

bool type_sdmf(std::uint8_t type) { return type == 0x04 || type == 0x06; }

std::size_t longueur_attendue(std::uint8_t, std::uint8_t longueur) { return std::size_t(longueur) + 3; }

bool lecture_valide(const std::vector<std::uint8_t>& octets, SensLongueur sens) {
    if (octets.size() < 3) return false;
    auto t = taille_lecture(octets[1], sens);
    if (!t || *t != octets.size()) return false;
    return somme_nulle(octets) && structure_valide(octets);
}

bool cadre_complet(const std::vector<std::uint8_t>& octets) {
    if (octets.size() < 3) return false;
    for (auto sens : {SensLongueur::etsi, SensLongueur::message_entier}) {
        auto t = taille_lecture(octets[1], sens);
        if (t && *t <= octets.size() && somme_nulle({octets.begin(), octets.begin() + std::ptrdiff_t(*t)})) return true;
    }
    return false;
}

Trame cadrer(const std::vector<CaractereRecu>& car, float ecart_max) {
    Trame r;
    std::vector<std::uint8_t> tout;
    tout.reserve(car.size());
    for (const auto& c : car) tout.push_back(c.valeur);
    r.octets = tout;
    if (tout.size() < 2) return r;

    const SensLongueur sens[2] = {SensLongueur::etsi, SensLongueur::message_entier};
    // Plain readings first: the usual sense wins when both hold.
    for (auto s : sens) {
        auto t = taille_lecture(tout[1], s);
        if (!t || *t > tout.size()) continue;
        std::vector<std::uint8_t> m(tout.begin(), tout.begin() + std::ptrdiff_t(*t));
        if (lecture_valide(m, s)) {
            r.octets = std::move(m);
            r.sens = s;
            r.controle_ok = true;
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
            unsigned somme = 0;
            for (auto o : m) somme += o;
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
                const std::uint8_t voulu = std::uint8_t(m[i] - (somme & 0xFF));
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
            r.controle_ok = true;
            return r;
        }
    }
    // No reading holds: keep the reading whose extent the carrier covered exactly, else everything.
    for (auto s : sens) {
        auto t = taille_lecture(tout[1], s);
        if (t && *t == tout.size()) {
            r.sens = s;
            return r;
        }
    }
    return r;
}

Trame cadrer(const std::vector<std::uint8_t>& octets) {
    std::vector<CaractereRecu> c(octets.size());
    for (std::size_t i = 0; i < octets.size(); ++i) c[i].valeur = octets[i];
    return cadrer(c, 0);
}

}  // namespace recepteur
