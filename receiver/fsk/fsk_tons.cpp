#include "recepteur/fsk/fsk_tons.h"

#include <cstdint>
#include <numeric>

namespace recepteur::inline fsk {

namespace {

// The phases f i mod fs of every tone of the tables are multiples of gcd(fs, the tones): their cosines and sines
// made once per thread and working rate, for the gate's tables and the sums' alike.
struct Cercle {
    long fs = 0, pas = 1;
    std::vector<float> c, s;
    std::vector<std::uint8_t> fait;
};

long pas_commun(long fs) {
    long g = fs;
    for (const Tons& t : tons) g = std::gcd(g, std::gcd(long(std::llround(t.marque)), long(std::llround(t.espace))));
    return g > 0 ? g : 1;
}

}  // namespace

Table faire_table(double f, long fs, std::size_t marge) {
    thread_local Cercle cercle;
    if (cercle.fs != fs) {
        cercle.fs = fs;
        cercle.pas = pas_commun(fs);
        const auto n = std::size_t(fs > 0 ? fs / cercle.pas : 0);
        cercle.c.assign(n, 0.0f);
        cercle.s.assign(n, 0.0f);
        cercle.fait.assign(n, 0);
    }
    Table t;
    long g = std::gcd(long(std::lround(f)), fs);
    t.periode = std::size_t(fs / (g > 0 ? g : 1));
    t.c.resize(t.periode + marge);
    t.s.resize(t.periode + marge);
    for (std::size_t i = 0; i < t.periode; ++i) {
        // Exact phase reduction in integers: f i mod fs.
        long long num = (std::llround(f) * (long long)(i % t.periode)) % fs;
        const auto j = std::size_t(num / cercle.pas);
        if (num % cercle.pas != 0 || j >= cercle.fait.size()) {
            double ph = deux_pi * double(num) / double(fs);
            t.c[i] = float(std::cos(ph));
            t.s[i] = float(-std::sin(ph));
            continue;
        }
        if (!cercle.fait[j]) {
            double ph = deux_pi * double(num) / double(fs);
            cercle.c[j] = float(std::cos(ph));
            cercle.s[j] = float(-std::sin(ph));
            cercle.fait[j] = 1;
        }
        t.c[i] = cercle.c[j];
        t.s[i] = cercle.s[j];
    }
    // The margin repeats the period.
    for (std::size_t i = t.periode; i < t.c.size(); ++i) {
        t.c[i] = t.c[i % t.periode];
        t.s[i] = t.s[i % t.periode];
    }
    return t;
}

}  // namespace recepteur::inline fsk
