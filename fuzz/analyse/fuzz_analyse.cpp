// Any byte string, taken as the whole file: the analysis must end with a
// result or with one of its error texts, and read nothing outside its arrays.
#include "analyser/analyse.h"
#include "tests/commun/erreurs_analyse.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

// Redraws when the position leaves the band of one two-hundredth of the range,
// as the window's bar does.
class Barre : public ostrevy::ObservateurProgression {
public:
    void maximum_change(ostrevy::Progression& p) override { position_changee(p); }
    void position_changee(ostrevy::Progression& p) override {
        std::int32_t largeur = p.maximum / 200 + 1;
        p.bande_min = p.position - p.position % largeur;
        p.bande_max = p.bande_min + largeur - 1;
        ++appels;
    }
    long appels = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Barre barre;
    ostrevy::Progression p;
    p.observateur = &barre;
    auto r = ostrevy::analyser_octets(std::span<const std::uint8_t>(data, size), p);

    if (r.erreur && !essais::erreur_d_analyse(*r.erreur)) std::abort();
    if (!r.erreur && (!r.libelles.Label3 || !r.libelles.Label5)) std::abort();
    for (std::size_t k = 1; k < r.message_clip.size(); ++k)
        if (r.message_clip[k] < 0 || r.message_clip[k] > 255) std::abort();
    if (p.position < 0) std::abort();
    return 0;
}
