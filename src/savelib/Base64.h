#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding), done by libcrypto.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace savelib {

class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    // Accepts white space between groups (as the platform's decoder does); refuses anything else
    // that is not canonical padded Base64.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace savelib
