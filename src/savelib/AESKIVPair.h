#pragma once
// A caller's own AES key and IV for Quillvault::Init.

#include <cstdint>
#include <vector>

namespace savelib {

struct AESKIVPair {
    std::vector<std::uint8_t> Key;
    std::vector<std::uint8_t> IV;

    AESKIVPair() = default;
    AESKIVPair(std::vector<std::uint8_t> key, std::vector<std::uint8_t> iv)
        : Key(std::move(key)), IV(std::move(iv)) {}

    const std::vector<std::uint8_t>& GetKey() const { return Key; }
    const std::vector<std::uint8_t>& GetIV() const { return IV; }
};

}  // namespace savelib
