// Stop bits: spandsp's adsi_tx sending 1 to 10 stop bits a character (adsi_tx_set_preamble) in each FSK standard
// (V.23: ETSI CLIP, Singapore's ACLIP, BT's message on CLIP's modem, NTT's JCLIP packet; Bell 202: Telcordia's
// MDMF), read by this receiver and by spandsp's adsi_rx on the same files, clean and in white Gaussian noise
// (SNR = burst power over noise power in 0..4000 Hz). Prints the share of bursts decoded exactly, in the right
// modulation, by each. With --sensibilite, the 50 % and 90 % points of one standard and stop-bit count instead.
//   bits_arret_fsk [--tirages N] [--rsb DB] [--sensibilite NORME BITS --de DB --a DB] [--montrer NORME BITS [--graine G] [--rang R]]
// --montrer: draw R (0 by default) of seed G at --rsb (default 20 dB, "inf" clean) and the bursts the receiver reported in it.
#include "outils_recepteur.h"
#include "octet_controle.h"
#include "recepteur/fsk/demodulateur_fsk.h"
#include "point_sensibilite.h"
#include "test_fsk_signaux.h"

#include <spandsp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <random>
#include <string>
#include <vector>

using namespace recepteur;

namespace {

using Octets = std::vector<std::uint8_t>;

struct NormeBanc {
    const char* nom;
    int spandsp;
    Modulation modulation;
};

const NormeBanc normes[] = {
    {"V.23 ETSI", ADSI_STANDARD_CLIP, Modulation::v23},   {"V.23 ACLIP", ADSI_STANDARD_ACLIP, Modulation::v23},
    {"V.23 BT", ADSI_STANDARD_CLIP, Modulation::v23},     {"V.23 NTT", ADSI_STANDARD_JCLIP, Modulation::v23},
    {"Bell 202", ADSI_STANDARD_CLASS, Modulation::bell202},
};

struct Tirage {
    std::vector<float> x;
    Octets ligne;    // the bytes on the line, as the receiver frames them
    Octets message;  // the bytes spandsp's receiver hands on (NTT: the packet to ETX, without parity)
};

std::string chiffres(std::mt19937_64& g, int n) {
    std::uniform_int_distribution<int> c(0, 9);
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + c(g));
    return s;
}

Octets parite_paire(Octets o) {
    for (auto& v : o) {
        int impairs = 0;
        for (int b = 0; b < 7; ++b) impairs += (v >> b) & 1;
        v = std::uint8_t((v & 0x7F) | ((impairs & 1) << 7));
    }
    return o;
}

Tirage tirer(const NormeBanc& n, int bits, double rsb, std::mt19937_64& g) {
    std::uniform_real_distribution<double> u(0, 1);
    const std::string date = "1225" + std::to_string(10 + int(u(g) * 13)) + std::to_string(10 + int(u(g) * 49));
    std::vector<essais::ChampAdsi> champs;
    std::uint8_t type = 0x80;
    if (n.spandsp == ADSI_STANDARD_JCLIP) {
        type = JCLIP_MDMF_CALLERID;
        champs = {{JCLIP_CALLER_NUMBER, "03" + chiffres(g, 8)}};
    } else if (std::strcmp(n.nom, "V.23 BT") == 0) {
        // BT's call set-up with the number withheld.
        champs = {{CLIP_DATETIME, date}, {CLIP_ABSENCE1, "P"}};
    } else {
        champs = {{CLIP_DATETIME, date}, {CLIP_CALLER_NUMBER, chiffres(g, 10)}, {CLIP_CALLER_NAME, "DUPONT JEAN"}};
    }
    Tirage t;
    auto s = essais::salve_spandsp(n.spandsp, type, champs, &t.message, bits);
    if (n.spandsp == ADSI_STANDARD_JCLIP) {
        Octets l = {0x10, 0x01, 0x07, 0x10, 0x02};
        l.insert(l.end(), t.message.begin(), t.message.end());
        l.push_back(0x10);
        l.push_back(0x03);
        l = parite_paire(l);
        const std::uint16_t crc = crc_itu16_calc(l.data() + 2, int(l.size()) - 2, 0);
        l.push_back(std::uint8_t(crc & 0xFF));
        l.push_back(std::uint8_t(crc >> 8));
        t.ligne = l;
        t.message.assign(l.begin(), l.end() - 2);
        for (auto& o : t.message) o &= 0x7F;
    } else {
        t.ligne = t.message;
        t.ligne.push_back(essais::octet_controle(t.message));
    }
    double e = 0;
    std::size_t nb = 0;
    for (float v : s)
        if (v != 0) {
            e += double(v) * v;
            ++nb;
        }
    const double p_s = e / double(std::max<std::size_t>(nb, 1));
    t.x.assign(std::size_t((0.2 + 0.1 * u(g)) * 8000), 0.0f);
    t.x.insert(t.x.end(), s.begin(), s.end());
    t.x.resize(t.x.size() + 2400, 0.0f);
    if (std::isfinite(rsb)) essai::ajouter_bruit(t.x, 8000, std::sqrt(2 * p_s), rsb, g);
    for (auto& v : t.x) v = std::clamp(v, -1.0f, 1.0f);
    return t;
}

bool recepteur_exact(const Tirage& t, Modulation m) {
    DemodulateurFsk d(8000, 0);
    std::vector<Salve> s;
    d.pousser(t.x.data(), t.x.size(), s);
    d.terminer(s);
    for (const auto& v : s)
        if (v.norme == m && v.controle_ok && v.octets == t.ligne) return true;
    return false;
}

struct Recu {
    const Octets* attendu;
    bool exact = false;
};

void message_spandsp(void* u, const std::uint8_t* msg, int len) {
    auto* r = static_cast<Recu*>(u);
    const auto& m = *r->attendu;
    // spandsp hands on the message once its check holds, without the check byte (perhaps with it).
    if ((len == int(m.size()) || len == int(m.size()) + 1) && std::equal(m.begin(), m.end(), msg)) r->exact = true;
}

bool spandsp_exact(const Tirage& t, int norme) {
    Recu r{&t.message};
    adsi_rx_state_t* rx = adsi_rx_init(nullptr, norme, message_spandsp, &r);
    std::vector<std::int16_t> b(t.x.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::int16_t(std::lround(std::clamp(t.x[i] * 32767.0f, -32768.0f, 32767.0f)));
    for (std::size_t i = 0; i < b.size(); i += 160)
        adsi_rx(rx, b.data() + i, int(std::min<std::size_t>(160, b.size() - i)));
    adsi_rx_free(rx);
    return r.exact;
}

// Shares decoded exactly by this receiver and by spandsp, draws in parallel.
std::pair<double, double> mesurer(const NormeBanc& n, int bits, double rsb, int tirages, unsigned graine) {
    std::mt19937_64 g(graine);
    std::vector<Tirage> ts;
    for (int k = 0; k < tirages; ++k) ts.push_back(tirer(n, bits, rsb, g));
    int nr = 0, ns = 0;
    for (std::size_t k = 0; k < ts.size(); k += 12) {
        std::vector<std::future<std::pair<bool, bool>>> f;
        for (std::size_t j = k; j < std::min(ts.size(), k + 12); ++j)
            f.push_back(std::async(std::launch::async, [&t = ts[j], &n] {
                return std::pair{recepteur_exact(t, n.modulation), spandsp_exact(t, n.spandsp)};
            }));
        for (auto& v : f) {
            auto [r, s] = v.get();
            nr += r;
            ns += s;
        }
    }
    return {double(nr) / tirages, double(ns) / tirages};
}

// One draw, and every burst that this receiver reported in it.
void montrer(const NormeBanc& n, int bits, double rsb, unsigned graine, int rang) {
    std::mt19937_64 g(graine);
    Tirage t = tirer(n, bits, rsb, g);
    for (int k = 0; k < rang; ++k) t = tirer(n, bits, rsb, g);
    std::printf("envoye :");
    for (auto o : t.ligne) std::printf(" %02X", o);
    std::printf("\n");
    DemodulateurFsk d(8000, 0);
    std::vector<Salve> s;
    d.pousser(t.x.data(), t.x.size(), s);
    d.terminer(s);
    for (const auto& v : s) {
        std::printf("%s %s %.3f s :", v.norme == Modulation::bell202 ? "Bell 202" : "V.23", v.controle_ok ? "ok" : "ECHEC",
                    v.debut_s);
        for (auto o : v.octets) std::printf(" %02X", o);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    int tirages = 40, de = -2, a = 20, bits_sens = 0;
    double rsb = 20;
    unsigned graine = 7;
    int rang = 0;
    std::string norme_sens;
    for (int i = 1; i < argc; ++i) {
        std::string o = argv[i];
        if (o == "--tirages" && i + 1 < argc)
            tirages = std::atoi(argv[++i]);
        else if (o == "--rsb" && i + 1 < argc)
            rsb = std::atof(argv[++i]);
        else if (o == "--graine" && i + 1 < argc)
            graine = unsigned(std::atol(argv[++i]));
        else if (o == "--rang" && i + 1 < argc)
            rang = std::atoi(argv[++i]);
        else if (o == "--de" && i + 1 < argc)
            de = std::atoi(argv[++i]);
        else if (o == "--a" && i + 1 < argc)
            a = std::atoi(argv[++i]);
        else if (o == "--sensibilite" && i + 2 < argc) {
            norme_sens = argv[++i];
            bits_sens = std::atoi(argv[++i]);
        } else if (o == "--montrer" && i + 2 < argc) {
            norme_sens = argv[++i];
            bits_sens = -std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage : %s [--tirages N] [--rsb DB] [--sensibilite NORME BITS --de DB --a DB] [--montrer NORME BITS [--graine G] [--rang R]]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!norme_sens.empty()) {
        const NormeBanc* n = nullptr;
        for (const auto& c : normes)
            if (norme_sens == c.nom) n = &c;
        if (!n) {
            std::fprintf(stderr, "%s : norme inconnue (\"V.23 NTT\", \"Bell 202\", ...)\n", argv[0]);
            return 2;
        }
        if (bits_sens < 0) {
            montrer(*n, -bits_sens, rsb, graine, rang);
            return 0;
        }
        std::printf("%s, %d bits d'arret, salves de adsi_tx, %d tirages par point\n", n->nom, bits_sens, tirages);
        std::printf("RSB dB  recepteur  spandsp\n");
        std::vector<double> x, pr, ps;
        for (int db = de; db <= a; ++db) {
            auto [r, s] = mesurer(*n, bits_sens, db, tirages, 1000003u * unsigned(db + 100));
            x.push_back(db);
            pr.push_back(r);
            ps.push_back(s);
            std::printf("%6d  %8.0f %%  %5.0f %%\n", db, 100 * r, 100 * s);
            std::fflush(stdout);
        }
        for (double niv : {0.5, 0.9})
            std::printf("point %2.0f %% : recepteur %.1f dB, spandsp %.1f dB\n", 100 * niv, point(x, pr, niv),
                        point(x, ps, niv));
        return 0;
    }
    std::printf("salves de adsi_tx, %d tirages par case : recepteur / spandsp, %% exacts\n", tirages);
    std::printf("%-11s", "bits");
    for (const auto& n : normes) std::printf(" | %-10s propre  %2.0f dB", n.nom, rsb);
    std::printf("\n");
    for (int bits = 1; bits <= 10; ++bits) {
        std::printf("%-11d", bits);
        for (const auto& n : normes) {
            auto [r0, s0] = mesurer(n, bits, NAN, tirages, 17u * unsigned(bits));
            auto [r1, s1] = mesurer(n, bits, rsb, tirages, 31u * unsigned(bits));
            std::printf(" | %3.0f/%3.0f  %3.0f/%3.0f           ", 100 * r0, 100 * s0, 100 * r1, 100 * s1);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
