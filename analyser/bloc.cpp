#include "bloc.h"

#include <new>
#include <sys/mman.h>

namespace ostrevy {

namespace {

constexpr std::size_t seuil_projection = std::size_t{1} << 21;

}  // namespace

void LibererBloc::operator()(std::uint8_t* p) const {
    if (taille >= seuil_projection)
        ::munmap(p, taille);
    else
        delete[] p;
}

Bloc allouer_bloc(std::size_t taille) {
    if (taille < seuil_projection) return Bloc(new (std::nothrow) std::uint8_t[taille], LibererBloc{taille});
    void* p = ::mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return Bloc(nullptr, LibererBloc{taille});
    ::madvise(p, taille, MADV_HUGEPAGE);
    return Bloc(static_cast<std::uint8_t*>(p), LibererBloc{taille});
}

}  // namespace ostrevy
