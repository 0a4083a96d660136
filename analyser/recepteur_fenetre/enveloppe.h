// The overview of a whole recording: the smallest and largest sample of each channel over buckets of frames,
// built block by block while the file is read. When the buckets outnumber twice the limit, neighbours are
// merged and each bucket spans twice the frames, so the memory stays bounded whatever the length (ten hours
// are never held) and the overview is drawn from it at any width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace fenetre_recepteur {

struct Enveloppe {
    int canaux = 0;
    std::size_t cases_max = 8192;      // buckets kept: between cases_max and 2 × cases_max
    std::int64_t trames_par_case = 1;  // a power of two
    std::int64_t trames = 0;           // frames added
    std::vector<float> mini, maxi;     // bucket × canaux + canal
};

void commencer(Enveloppe& e, int canaux, std::size_t cases_max = 8192);

// Interleaved samples (trames × canaux), following those already added.
void ajouter(Enveloppe& e, const float* x, std::size_t trames);

std::size_t nombre_cases(const Enveloppe& e);

// Smallest and largest sample of `canal` over the buckets that meet frames [debut, fin); (0, 0) when none.
std::pair<float, float> etendue(const Enveloppe& e, int canal, std::int64_t debut, std::int64_t fin);

}  // namespace fenetre_recepteur
