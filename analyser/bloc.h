// The blocks that hold an analysis's samples and levels. Large ones are mapped
// in huge pages, which spares the thousands of page faults of a long
// recording; small ones come from the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ostrevy {

struct LibererBloc {
    std::size_t taille = 0;
    void operator()(std::uint8_t* p) const;
};
using Bloc = std::unique_ptr<std::uint8_t[], LibererBloc>;
Bloc allouer_bloc(std::size_t taille);  // empty when memory runs out

}  // namespace ostrevy
