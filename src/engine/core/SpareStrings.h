#pragma once
// Room for the names of objects made while a level runs. A name longer than a string holds
// without the heap ("SpeedPowerUpVisual", and deeper parts of a power-up's visual) would take a
// heap block for every copy made; instead the strings of objects that die are kept, and a new
// object's name is written into one of them. Names read exactly as before.
// Lists are per thread; at most kKept strings are kept (the rest are freed as before).
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class SpareStrings {
public:
    static constexpr std::size_t kKept = 64;

    // into = value, in a kept string's room when into's own is too small.
    static void Assign(std::string& into, std::string_view value);
    // Keeps the room of a string that is going away (a dying object's name), if it has any.
    static void Keep(std::string&& dying) noexcept;
    // Makes count strings with room for length characters ahead (a level's first frame).
    static void KeepRoom(std::size_t count, std::size_t length);
    // Frees every kept string (after a scene is unloaded).
    static void ReleaseKept() noexcept;
    // How many the calling thread keeps.
    static std::size_t KeptCount() noexcept;
};

}  // namespace engine
