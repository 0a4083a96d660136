// Any byte string, taken as a whole audio file, in memory and as if it came through a pipe: the receiver must
// end with its bursts or a French error, read nothing outside its buffers, and print both outputs without
// throwing. Through a pipe it must give what memory gives; past a short prefix (the streaming path) it must
// end, and never read more frames than the bytes can hold.
#include "recepteur/lecture/lecteur_audio.h"
#include "recepteur/noyau/recepteur.h"
#include "recepteur/sorties/sortie_recepteur.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <vector>

namespace {

void verifier(const recepteur::ResultatRecepteur& r) {
    if (r.erreur && r.erreur->empty()) std::abort();
    if (!r.erreur && (r.freq_ech < recepteur::freq_ech_min || r.freq_ech > recepteur::freq_ech_max)) std::abort();
    for (const auto& s : r.salves) {
        if (s.canal < 0 || s.canal >= r.canaux) std::abort();
        if (!std::isfinite(s.debut_s) || !std::isfinite(s.niveau_dbfs) || !std::isfinite(s.rsb_db)) std::abort();
        if (s.debut_s < 0 || s.debut_s > double(r.trames) / r.freq_ech + 1) std::abort();
    }
    std::ostringstream texte;
    recepteur::ecrire_texte(texte, "fuzz", r);
    auto j = recepteur::en_json("fuzz", r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (j.empty() || !nlohmann::json::accept(j)) std::abort();
    // Each --jsonl line: one JSON object on one line.
    for (const auto& s : r.salves) {
        const auto l = recepteur::ligne_appel("fuzz", std::chrono::system_clock::now(), s, recepteur::interpreter(s))
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (l.find('\n') != std::string::npos || !nlohmann::json::accept(l)) std::abort();
    }
}

// The reader alone, through a pipe whose prefix is a few hundred bytes.
void lire_en_flux(std::span<const std::uint8_t> octets) {
    recepteur::LecteurAudio l;
    if (const auto ouvert = recepteur::ouvrir_tube_simule(l, octets, 256); !ouvert) {
        if (ouvert.raison().empty()) std::abort();
        return;
    }
    std::vector<float> bloc(4096 * static_cast<std::size_t>(l.info.channels));
    std::int64_t trames = 0;
    for (;;) {
        const auto lues = recepteur::lire_trames(l, bloc.data(), 4096);
        if (!lues && lues.raison().empty()) std::abort();
        const std::size_t n = lues ? *lues : 0;
        if (n == 0) break;
        for (std::size_t k = 0; k < n * static_cast<std::size_t>(l.info.channels); ++k)
            if (!(bloc[k] >= -1 && bloc[k] <= 1)) std::abort();
        trames += static_cast<std::int64_t>(n);
        // Streamed codings but FLAC, MPEG and Ogg take at least a byte for eight frames, give or take the
        // last blocks of a compressed coding.
        const int majeur = l.info.format & SF_FORMAT_TYPEMASK;
        const bool compresse = majeur == SF_FORMAT_FLAC || majeur == SF_FORMAT_MPEG || majeur == SF_FORMAT_OGG;
        if (l.en_flux && !compresse && trames > 8 * static_cast<std::int64_t>(octets.size()) + 2048) std::abort();
    }
    if (const auto fin = recepteur::verifier_fin(l); !fin && fin.raison().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> octets(data, size);
    std::optional<recepteur::ResultatRecepteur> memoire;
    for (bool tube : {false, true}) {
        std::int64_t derniere = -1;
        auto suivi = [&](std::int64_t lues, std::int64_t) {
            if (lues <= derniere) std::abort();
            derniere = lues;
        };
        auto r = tube ? recepteur::recevoir_tube_simule(octets, suivi) : recepteur::recevoir_memoire(octets, suivi);
        verifier(r);
        if (!tube) {
            memoire = std::move(r);
        } else if (r.erreur != memoire->erreur || r.trames != memoire->trames ||
                   r.salves.size() != memoire->salves.size()) {
            std::abort();
        }
    }
    lire_en_flux(octets);
    return 0;
}
