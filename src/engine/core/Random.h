#pragma once
// Every random draw of the game goes through here, so a run is a pure function of its seed.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // Integer draw: a … b − 1 (a when b <= a).
    static int Range(int a, int b);
    // Decimal draw: a … b, either bound possible.
    static float Range(float a, float b);
    // 0 … 1 inclusive.
    static float value();
    static std::uint64_t NextBits();
};

}  // namespace engine
