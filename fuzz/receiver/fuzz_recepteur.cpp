// Any byte string, taken as a whole audio file, in memory and as if it came through a pipe: the receiver must
// end with its bursts or a French error, read nothing outside its buffers, and print both outputs without
// throwing.
#include "receiver/lecteur_audio.h"
#include "receiver/recepteur.h"
#include "receiver/sortie_recepteur.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>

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
    if (j.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> octets(data, size);
    for (bool tube : {false, true}) {
        std::int64_t derniere = -1;
        auto suivi = [&](std::int64_t lues, std::int64_t) {
            if (lues <= derniere) std::abort();
            derniere = lues;
        };
        verifier(tube ? recepteur::recevoir_tube_simule(octets, suivi) : recepteur::recevoir_memoire(octets, suivi));
    }
    return 0;
}
