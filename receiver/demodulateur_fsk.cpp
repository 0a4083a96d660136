#include "demodulateur_fsk.h"

namespace recepteur {

struct EtatFsk {
    double freq_ech = 0;
    int canal = 0;
};

DemodulateurFsk::DemodulateurFsk(double freq_ech, int canal) : etat(std::make_unique<EtatFsk>()) {
    etat->freq_ech = freq_ech;
    etat->canal = canal;
}
DemodulateurFsk::~DemodulateurFsk() = default;
DemodulateurFsk::DemodulateurFsk(DemodulateurFsk&&) noexcept = default;
DemodulateurFsk& DemodulateurFsk::operator=(DemodulateurFsk&&) noexcept = default;

void DemodulateurFsk::pousser(const float*, std::size_t, std::vector<Salve>&) {}
void DemodulateurFsk::terminer(std::vector<Salve>&) {}

}  // namespace recepteur
