#include "outils_normes.h"

#include <samplerate.h>
#include <sndfile.h>
extern "C" {
#include <spandsp.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace essais_normes {

namespace {

struct Lecture {
    const std::vector<std::uint8_t>* octets;
    sf_count_t position = 0;
};

sf_count_t v_longueur(void* u) { return static_cast<sf_count_t>(static_cast<Lecture*>(u)->octets->size()); }
sf_count_t v_chercher(sf_count_t d, int origine, void* u) {
    auto* l = static_cast<Lecture*>(u);
    sf_count_t base = origine == SEEK_SET ? 0 : origine == SEEK_CUR ? l->position : v_longueur(u);
    l->position = base + d;
    return l->position;
}
sf_count_t v_lire(void* dest, sf_count_t n, void* u) {
    auto* l = static_cast<Lecture*>(u);
    sf_count_t lus = std::clamp<sf_count_t>(v_longueur(u) - l->position, 0, n);
    std::memcpy(dest, l->octets->data() + l->position, static_cast<std::size_t>(lus));
    l->position += lus;
    return lus;
}
sf_count_t v_ecrire(const void*, sf_count_t, void*) { return 0; }
sf_count_t v_position(void* u) { return static_cast<Lecture*>(u)->position; }

Son lire(SNDFILE* f, const SF_INFO& info) {
    if (f == nullptr) throw std::runtime_error(std::string("libsndfile : ") + sf_strerror(nullptr));
    Son s;
    s.frequence = info.samplerate;
    s.format = info.format;
    s.echantillons.resize(static_cast<std::size_t>(info.frames));
    sf_read_float(f, s.echantillons.data(), info.frames);
    sf_close(f);
    return s;
}

void recu(void* u, const uint8_t* msg, int len) {
    static_cast<std::vector<std::vector<std::uint8_t>>*>(u)->emplace_back(msg, msg + len);
}

int standard_spandsp(normes::NormeEmission n) {
    switch (n) {
    case normes::NormeEmission::etsi:
    case normes::NormeEmission::bt: return ADSI_STANDARD_CLIP;
    case normes::NormeEmission::ntt: return ADSI_STANDARD_JCLIP;
    case normes::NormeEmission::bellcore: return ADSI_STANDARD_CLASS;
    case normes::NormeEmission::aclip: return ADSI_STANDARD_ACLIP;
    case normes::NormeEmission::dtmf: return ADSI_STANDARD_CLIP_DTMF;
    case normes::NormeEmission::tdd: return ADSI_STANDARD_TDD;
    }
    return ADSI_STANDARD_NONE;
}

}  // namespace

Son lire_son(const std::filesystem::path& chemin) {
    SF_INFO info{};
    SNDFILE* f = sf_open(chemin.c_str(), SFM_READ, &info);
    return lire(f, info);
}

Son lire_image(const std::vector<std::uint8_t>& image) {
    SF_INFO info{};
    SF_VIRTUAL_IO io{v_longueur, v_chercher, v_lire, v_ecrire, v_position};
    Lecture l{&image};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &l);
    return lire(f, info);
}

std::vector<std::int16_t> vers_8000(const Son& s) {
    std::vector<float> a8000;
    if (s.frequence == 8000) {
        a8000 = s.echantillons;
    } else {
        const double rapport = 8000.0 / s.frequence;
        a8000.resize(static_cast<std::size_t>(std::ceil(s.echantillons.size() * rapport)) + 16);
        SRC_DATA d{};
        d.data_in = s.echantillons.data();
        d.input_frames = static_cast<long>(s.echantillons.size());
        d.data_out = a8000.data();
        d.output_frames = static_cast<long>(a8000.size());
        d.src_ratio = rapport;
        if (src_simple(&d, SRC_SINC_MEDIUM_QUALITY, 1) != 0) throw std::runtime_error("libsamplerate");
        a8000.resize(static_cast<std::size_t>(d.output_frames_gen));
    }
    std::vector<std::int16_t> r(a8000.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<std::int16_t>(std::floor(std::clamp(a8000[i], -1.0f, 1.0f) * 32767.0 + 0.5));
    // Some silence behind, so that the receiver's filters empty.
    r.resize(r.size() + 800, 0);
    return r;
}

std::vector<std::vector<std::uint8_t>> recevoir_spandsp(normes::NormeEmission n, const std::vector<std::int16_t>& s) {
    std::vector<std::vector<std::uint8_t>> messages;
    adsi_rx_state_t* rx = adsi_rx_init(nullptr, standard_spandsp(n), recu, &messages);
    for (std::size_t i = 0; i < s.size(); i += 160)
        adsi_rx(rx, s.data() + i, static_cast<int>(std::min<std::size_t>(160, s.size() - i)));
    adsi_rx_free(rx);
    return messages;
}

std::vector<Champ> champs_spandsp(normes::NormeEmission n, const std::vector<std::uint8_t>& message) {
    std::vector<Champ> champs;
    adsi_rx_state_t* rx = adsi_rx_init(nullptr, standard_spandsp(n), recu, nullptr);
    int pos = -1;
    for (int garde = 0; garde < 100; ++garde) {
        uint8_t type = 0;
        const uint8_t* corps = nullptr;
        int longueur = 0;
        pos = adsi_next_field(rx, message.data(), static_cast<int>(message.size()), pos, &type, &corps, &longueur);
        if (pos < 0) break;
        champs.push_back(
            {type, corps ? std::string(reinterpret_cast<const char*>(corps), static_cast<std::size_t>(longueur))
                         : std::string()});
    }
    adsi_rx_free(rx);
    return champs;
}

}  // namespace essais_normes
