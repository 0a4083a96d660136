// A buffer of zeros that costs nothing until it is used: calloc takes large blocks straight from the system,
// whose pages are zero and are mapped only when first touched, so a channel's rings cost a short recording only
// the part of them it writes. Same content as a vector of value-initialised elements.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace recepteur::inline fsk {

template <class T>
class TamponNul {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "all-zero bytes must be the value-initialised element");

public:
    // n elements, all zero.
    void assign(std::size_t n) {
        donnees.reset(n ? static_cast<T*>(std::calloc(n, sizeof(T))) : nullptr);
        if (n && !donnees) throw std::bad_alloc();
        taille = n;
    }
    T& operator[](std::size_t i) { return donnees.get()[i]; }
    const T& operator[](std::size_t i) const { return donnees.get()[i]; }
    T* data() { return donnees.get(); }
    const T* data() const { return donnees.get(); }
    std::size_t size() const { return taille; }
    bool empty() const { return taille == 0; }

private:
    struct Liberer {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, Liberer> donnees;
    std::size_t taille = 0;
};

}  // namespace recepteur::inline fsk
