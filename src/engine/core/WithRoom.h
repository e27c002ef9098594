#pragma once
// A list made with room for n entries: for lists kept between frames, so the first frame that
// fills them finds the room already there instead of taking it from the heap.
#include <cstddef>
#include <vector>

namespace engine {

template <typename T>
std::vector<T> WithRoom(std::size_t n) {
    std::vector<T> list;
    list.reserve(n);
    return list;
}

}  // namespace engine
