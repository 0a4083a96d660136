// Wrong messages that pass: V.23 and Bell 202 call set-up messages (date-time, ten digits, a name) in white
// Gaussian noise from -1 to 6 dB SNR (burst power over noise power in 0..4000 Hz), from this project's own
// phase-continuous test synthesis. For each SNR: the bursts whose check holds, how many of them pass (verdict
// "correct") and how many of those are wrong (two errors that cancel in the one-byte sum), how many are doubtful
// (a character near its decision) and wrong; the share decoded exactly with the check holding (whatever the
// verdict) and passing. With --marges, the passing bursts right and wrong for each margin a burst could be asked
// for over the likeliest other reading that holds as well.
// With --details, each wrong burst whose check holds and the bytes it got wrong, on standard error.
//   faux_passants_fsk [--tirages N] [--de DB] [--a DB] [--marges] [--details]
#include "recepteur/fsk/demodulateur_fsk.h"
#include "test_fsk_signaux.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <string>
#include <vector>

using namespace recepteur;

namespace {

struct Lu {
    bool juste = false;  // a burst whose check (and structure) hold
    bool passe = false;  // its verdict is "correct"
    bool exact = false;  // its bytes are those sent
    double marge = 0;
};

std::string chiffres(std::mt19937_64& g, int n) {
    std::uniform_int_distribution<int> c(0, 9);
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + c(g));
    return s;
}

bool details = false;  // each wrong burst whose check holds, on standard error

Lu tirage(bool bell, double rsb, std::uint64_t graine) {
    std::mt19937_64 g(graine);
    std::uniform_real_distribution<double> u(0, 1);
    const int h = int(u(g) * 24), mn = int(u(g) * 60);
    const std::string date = "0314" + std::string{char('0' + h / 10), char('0' + h % 10), char('0' + mn / 10),
                                                  char('0' + mn % 10)};
    const auto message = essai::message_etsi(0x80, {{0x01, date}, {0x02, chiffres(g, 10)}, {0x07, "SMITH JOHN"}});
    std::vector<float> x;
    essai::Emission e;
    e.norme = bell ? Modulation::bell202 : Modulation::v23;
    e.phase = 6.283185307179586 * u(g);
    e.amplitude = 0.3;
    essai::synthetiser(x, 0.2 + 0.1 * u(g), message, e);
    x.resize(x.size() + 2400, 0.0f);
    essai::ajouter_bruit(x, 8000, e.amplitude, rsb, g);
    for (auto& v : x) v = std::clamp(v, -1.0f, 1.0f);
    DemodulateurFsk d(8000, 0);
    std::vector<Salve> s;
    d.pousser(x.data(), x.size(), s);
    d.terminer(s);
    Lu r;
    for (const auto& b : s) {
        if (b.norme != e.norme || !(b.controle_ok || b.pres_decision)) continue;
        r.juste = true;
        r.passe = b.controle_ok;
        r.exact = b.octets == message;
        r.marge = b.marge;
        if (!r.exact && details) {
            std::fprintf(stderr, "%s RSB %.0f dB graine %llu, %s, %d bit(s) corrige(s), marge %.1f :",
                         bell ? "Bell 202" : "V.23", rsb, static_cast<unsigned long long>(graine),
                         b.controle_ok ? "passee" : "douteuse", b.bits_corriges, b.marge);
            for (std::size_t i = 0; i < std::max(b.octets.size(), message.size()); ++i) {
                int o = i < b.octets.size() ? b.octets[i] : -1, m = i < message.size() ? message[i] : -1;
                if (o != m) std::fprintf(stderr, " [%zu] %02X->%02X", i, m, o);
            }
            std::fprintf(stderr, "\n");
        }
        if (r.exact) break;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int tirages = 1500, de = -1, a = 6;
    bool marges = false;
    for (int i = 1; i < argc; ++i) {
        std::string o = argv[i];
        if (o == "--tirages" && i + 1 < argc)
            tirages = std::atoi(argv[++i]);
        else if (o == "--de" && i + 1 < argc)
            de = std::atoi(argv[++i]);
        else if (o == "--a" && i + 1 < argc)
            a = std::atoi(argv[++i]);
        else if (o == "--marges")
            marges = true;
        else if (o == "--details")
            details = true;
        else {
            std::fprintf(stderr, "usage : %s [--tirages N] [--de DB] [--a DB] [--marges] [--details]\n", argv[0]);
            return 2;
        }
    }
    const double seuils[] = {0, 2, 4, 6, 8, 10, 12, 15, 20, 30};
    for (bool bell : {false, true}) {
        std::printf("%s, %d tirages par point\n", bell ? "Bell 202" : "V.23", tirages);
        std::printf("RSB dB  controle juste  passees  fausses passees  douteuses fausses  exactes  exactes passees\n");
        std::vector<std::vector<Lu>> tous;
        for (int db = de; db <= a; ++db) {
            std::vector<Lu> lus(static_cast<std::size_t>(tirages));
            for (int k = 0; k < tirages; k += 12) {
                std::vector<std::future<Lu>> f;
                for (int j = k; j < std::min(tirages, k + 12); ++j)
                    f.push_back(std::async(std::launch::async, tirage, bell, db,
                                           1000003ull * std::uint64_t(db + 100) + std::uint64_t(j)));
                for (int j = k; j < std::min(tirages, k + 12); ++j) lus[std::size_t(j)] = f[std::size_t(j - k)].get();
            }
            int justes = 0, passees = 0, fausses = 0, douteuses_fausses = 0, exactes = 0, exactes_passees = 0;
            for (const auto& l : lus) {
                justes += l.juste;
                passees += l.passe;
                fausses += l.passe && !l.exact;
                douteuses_fausses += l.juste && !l.passe && !l.exact;
                exactes += l.juste && l.exact;
                exactes_passees += l.passe && l.exact;
            }
            std::printf("%6d  %14d  %7d  %15d  %17d  %6.1f %%  %14.1f %%\n", db, justes, passees, fausses,
                        douteuses_fausses, 100.0 * exactes / tirages, 100.0 * exactes_passees / tirages);
            std::fflush(stdout);
            tous.push_back(std::move(lus));
        }
        if (!marges) continue;
        std::printf("marge exigee : passees exactes / passees fausses, par RSB de %d a %d dB\n", de, a);
        for (double m : seuils) {
            std::printf("%5.1f :", m);
            for (const auto& lus : tous) {
                int pe = 0, pf = 0;
                for (const auto& l : lus)
                    if (l.juste && l.marge >= m) (l.exact ? pe : pf)++;
                std::printf("  %4d/%-3d", pe, pf);
            }
            std::printf("\n");
        }
    }
    return 0;
}
