// Sensitivity of the FSK receiver beside spandsp's adsi_rx and minimodem, on the same signals: V.23 caller-ID
// bursts (channel seizure, mark run, a 24-byte call set-up message with date-time and number) at 8000 Hz with
// white Gaussian noise; SNR = burst power over noise power in 0..4000 Hz, 1 dB steps; each draw has its own
// noise, start phase, start time (to a fraction of a sample) and digits. The bursts come from this project's own
// phase-continuous test synthesis (independent of the receiver) or, with --spandsp, from spandsp's adsi_tx.
// Prints the share of bursts decoded exactly by each and the SNR of the 50 % and 90 % points. With --freqs, the
// receiver alone at each of these rates, with the same noise density (the noise over the whole band of the file,
// its power in 0..4000 Hz as at 8000 Hz), and the 50 % and 90 % points per rate.
// With --douteuses, a burst whose check holds counts though its verdict is "douteux".
//   bench_sensibilite_fsk [--tirages N] [--de DB] [--a DB] [--spandsp] [--bell] [--sans-minimodem]
//                         [--douteuses] [--freqs HZ,HZ,...]
#include "recepteur/fsk/demodulateur_fsk.h"
#include "point_sensibilite.h"
#include "test_fsk_signaux.h"

#include <sndfile.h>
#include <spandsp.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <vector>

using namespace recepteur;

namespace {

struct Options {
    int tirages = 50;
    int de = 0, a = 16;
    bool spandsp_tx = false, bell = false, minimodem = true;
    std::vector<double> freqs;
};

struct Tirage {
    std::vector<float> x;
    std::vector<std::uint8_t> message;  // with its check byte
};

std::vector<std::uint8_t> message_aleatoire(std::mt19937_64& g) {
    std::uniform_int_distribution<int> chiffre(0, 9);
    std::string date, numero;
    // A real time of day (the receiver refuses an impossible one), from four digits as drawn before.
    int d[4];
    for (int& c : d) c = chiffre(g);
    const int heure = (d[0] * 10 + d[1]) % 24, minute = (d[2] * 10 + d[3]) % 60;
    date = "1225" + std::string{char('0' + heure / 10), char('0' + heure % 10), char('0' + minute / 10),
                                char('0' + minute % 10)};
    for (int i = 0; i < 10; ++i) numero += char('0' + chiffre(g));
    return essai::message_etsi(0x80, {{0x01, date}, {0x02, numero}});
}

// spandsp's transmitter, its own levels and timing; the draw's random lead-in is added before.
std::vector<float> salve_spandsp(const std::vector<std::uint8_t>& m, bool bell) {
    adsi_tx_state_t* tx = adsi_tx_init(nullptr, bell ? ADSI_STANDARD_CLASS : ADSI_STANDARD_CLIP);
    std::uint8_t message[256];
    int n = adsi_add_field(tx, message, -1, m[0], nullptr, 0);
    for (std::size_t p = 2; p + 1 < m.size();) {
        std::uint8_t t = m[p], l = m[p + 1];
        n = adsi_add_field(tx, message, n, t, m.data() + p + 2, l);
        p += 2 + l;
    }
    adsi_tx_put_message(tx, message, n);
    std::vector<float> x;
    std::int16_t b[160];
    for (int k; (k = adsi_tx(tx, b, 160)) > 0;)
        for (int j = 0; j < k; ++j) x.push_back(float(b[j]) / 32768.0f);
    adsi_tx_free(tx);
    return x;
}

Tirage tirer(double rsb, std::mt19937_64& g, const Options& o, double fs = 8000) {
    std::uniform_real_distribution<double> u(0, 1);
    Tirage t;
    t.message = message_aleatoire(g);
    double debut = 0.2 + 0.1 * u(g);
    double p_s;
    if (o.spandsp_tx) {
        auto s = salve_spandsp(t.message, o.bell);
        // Its power where it sends tone.
        double e = 0;
        std::size_t nb = 0;
        for (float v : s)
            if (v != 0) {
                e += double(v) * v;
                ++nb;
            }
        p_s = e / double(std::max<std::size_t>(nb, 1));
        t.x.assign(std::size_t(debut * 8000), 0.0f);
        t.x.insert(t.x.end(), s.begin(), s.end());
    } else {
        essai::Emission e;
        e.norme = o.bell ? Modulation::bell202 : Modulation::v23;
        e.freq_ech = fs;
        e.phase = 6.283185307179586 * u(g);
        e.amplitude = 0.3;
        essai::synthetiser(t.x, debut, t.message, e);
        p_s = e.amplitude * e.amplitude / 2;
    }
    t.x.resize(t.x.size() + std::size_t(0.3 * fs), 0.0f);
    essai::ajouter_bruit(t.x, fs, std::sqrt(2 * p_s), rsb, g);
    for (auto& v : t.x) v = std::clamp(v, -1.0f, 1.0f);
    return t;
}

// --douteuses: a burst whose check holds counts though its verdict is "douteux" (its bytes are given all the same).
bool avec_douteuses = false;

bool recepteur_exact(const Tirage& t, double fs = 8000) {
    DemodulateurFsk d(fs, 0);
    std::vector<Salve> s;
    d.pousser(t.x.data(), t.x.size(), s);
    d.terminer(s);
    for (const auto& v : s)
        if ((v.controle_ok || (avec_douteuses && v.controle_juste)) && v.octets == t.message) return true;
    return false;
}

struct Recu {
    const std::vector<std::uint8_t>* attendu;
    bool exact = false;
};

void message_spandsp(void* u, const std::uint8_t* msg, int len) {
    auto* r = static_cast<Recu*>(u);
    // spandsp hands on the message without its check byte, once the check holds.
    const auto& m = *r->attendu;
    if (len == int(m.size()) - 1 && std::equal(msg, msg + len, m.begin())) r->exact = true;
    if (len == int(m.size()) && std::equal(msg, msg + len, m.begin())) r->exact = true;
}

bool spandsp_exact(const Tirage& t, bool bell) {
    Recu r{&t.message};
    adsi_rx_state_t* rx = adsi_rx_init(nullptr, bell ? ADSI_STANDARD_CLASS : ADSI_STANDARD_CLIP, message_spandsp, &r);
    std::vector<std::int16_t> b(t.x.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = std::int16_t(std::lround(std::clamp(t.x[i] * 32767.0f, -32768.0f, 32767.0f)));
    for (std::size_t i = 0; i < b.size(); i += 160)
        adsi_rx(rx, b.data() + i, int(std::min<std::size_t>(160, b.size() - i)));
    adsi_rx_free(rx);
    return r.exact;
}

bool minimodem_exact(const Tirage& t, bool bell, int id) {
    namespace fs = std::filesystem;
    fs::path f =
        fs::temp_directory_path() / ("sensibilite_" + std::to_string(::getpid()) + "_" + std::to_string(id) + ".wav");
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(f.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    sf_write_float(sf, t.x.data(), sf_count_t(t.x.size()));
    sf_close(sf);
    std::string cmd = std::string("minimodem --rx -q ") + (bell ? "-M 1200 -S 2200" : "-M 1300 -S 2100") + " -f '" +
                      f.string() + "' 1200 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<std::uint8_t> sortie;
    if (p) {
        int c;
        while ((c = std::fgetc(p)) != EOF) sortie.push_back(std::uint8_t(c));
        pclose(p);
    }
    fs::remove(f);
    return std::search(sortie.begin(), sortie.end(), t.message.begin(), t.message.end()) != sortie.end();
}

// The receiver alone at each rate of --freqs, eight draws at a time.
void par_frequence(const Options& o) {
    std::printf("recepteur seul, %s, %d tirages par point, bruit de meme densite a chaque frequence\n",
                o.bell ? "Bell 202" : "V.23", o.tirages);
    std::printf("freq Hz  point 50 %%  point 90 %%   (RSB dB dans 0..4000 Hz)\n");
    for (double fs : o.freqs) {
        std::vector<double> rsb, pr;
        for (int db = o.de; db <= o.a; ++db) {
            std::mt19937_64 g(1000003ull * unsigned(db + 100));
            std::vector<Tirage> tirages;
            for (int k = 0; k < o.tirages; ++k) tirages.push_back(tirer(db, g, o, fs));
            int nr = 0;
            for (std::size_t k = 0; k < tirages.size(); k += 8) {
                std::vector<std::future<bool>> f;
                for (std::size_t j = k; j < std::min(tirages.size(), k + 8); ++j)
                    f.push_back(
                        std::async(std::launch::async, [&t = tirages[j], fs] { return recepteur_exact(t, fs); }));
                for (auto& v : f) nr += v.get();
            }
            rsb.push_back(db);
            pr.push_back(double(nr) / o.tirages);
        }
        std::printf("%7.0f  %9.1f  %9.1f\n", fs, point(rsb, pr, 0.5), point(rsb, pr, 0.9));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tirages" && i + 1 < argc)
            o.tirages = std::atoi(argv[++i]);
        else if (a == "--de" && i + 1 < argc)
            o.de = std::atoi(argv[++i]);
        else if (a == "--a" && i + 1 < argc)
            o.a = std::atoi(argv[++i]);
        else if (a == "--spandsp")
            o.spandsp_tx = true;
        else if (a == "--bell")
            o.bell = true;
        else if (a == "--sans-minimodem")
            o.minimodem = false;
        else if (a == "--douteuses")
            avec_douteuses = true;
        else if (a == "--freqs" && i + 1 < argc) {
            for (char* p = argv[++i]; *p;) {
                char* fin = nullptr;
                o.freqs.push_back(std::strtod(p, &fin));
                if (fin == p || o.freqs.back() < 4800) {
                    std::fprintf(stderr, "%s : --freqs HZ,HZ,...\n", argv[0]);
                    return 2;
                }
                p = *fin == ',' ? fin + 1 : fin;
            }
        } else {
            std::fprintf(stderr,
                         "usage : %s [--tirages N] [--de DB] [--a DB] [--spandsp] [--bell] [--sans-minimodem] [--douteuses] "
                         "[--freqs HZ,HZ,...]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!o.freqs.empty() && o.spandsp_tx) {
        std::fprintf(stderr, "%s : --freqs avec les salves de la synthese des essais seulement\n", argv[0]);
        return 2;
    }
    if (!o.freqs.empty()) {
        par_frequence(o);
        return 0;
    }
    std::printf("%s, %s, %d tirages par point\n", o.bell ? "Bell 202" : "V.23",
                o.spandsp_tx ? "salves de adsi_tx (spandsp)" : "salves de la synthese des essais", o.tirages);
    std::printf("RSB dB  Eb/N0 dB  recepteur  spandsp  minimodem\n");
    std::vector<double> rsb, pr, ps, pm;
    for (int db = o.de; db <= o.a; ++db) {
        std::mt19937_64 g(1000003ull * unsigned(db + 100));
        std::vector<Tirage> tirages;
        for (int k = 0; k < o.tirages; ++k) tirages.push_back(tirer(db, g, o));
        int nr = 0, ns = 0, nm = 0;
        std::vector<std::future<bool>> mm;
        for (int k = 0; k < o.tirages; ++k) {
            nr += recepteur_exact(tirages[std::size_t(k)]);
            ns += spandsp_exact(tirages[std::size_t(k)], o.bell);
        }
        if (o.minimodem) {
            // Four at a time.
            for (int k = 0; k < o.tirages; k += 4) {
                std::vector<std::future<bool>> f;
                for (int j = k; j < std::min(o.tirages, k + 4); ++j)
                    f.push_back(
                        std::async(std::launch::async, minimodem_exact, std::cref(tirages[std::size_t(j)]), o.bell, j));
                for (auto& v : f) nm += v.get();
            }
        }
        rsb.push_back(db);
        pr.push_back(double(nr) / o.tirages);
        ps.push_back(double(ns) / o.tirages);
        pm.push_back(o.minimodem ? double(nm) / o.tirages : NAN);
        std::printf("%6d  %8.2f  %8.0f %%  %5.0f %%  %7.0f %%\n", db, db + 5.23, 100 * pr.back(), 100 * ps.back(),
                    100 * pm.back());
        std::fflush(stdout);
    }
    std::printf("point  recepteur  spandsp  minimodem   (RSB dB)\n");
    for (double niv : {0.5, 0.9})
        std::printf("%3.0f %%  %9.1f  %7.1f  %9.1f\n", 100 * niv, point(rsb, pr, niv), point(rsb, ps, niv),
                    point(rsb, pm, niv));
    return 0;
}
