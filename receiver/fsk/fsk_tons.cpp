#include "recepteur/fsk/fsk_tons.h"

#include <numeric>

namespace recepteur::inline fsk {

Table faire_table(double f, long fs, std::size_t marge) {
    Table t;
    long g = std::gcd(long(std::lround(f)), fs);
    t.periode = std::size_t(fs / (g > 0 ? g : 1));
    t.c.resize(t.periode + marge);
    t.s.resize(t.periode + marge);
    for (std::size_t i = 0; i < t.c.size(); ++i) {
        // Exact phase reduction in integers: f i mod fs.
        long long num = (std::llround(f) * (long long)(i % t.periode)) % fs;
        double ph = deux_pi * double(num) / double(fs);
        t.c[i] = float(std::cos(ph));
        t.s[i] = float(-std::sin(ph));
    }
    return t;
}

}  // namespace recepteur::inline fsk
