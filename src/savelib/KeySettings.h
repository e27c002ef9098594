#pragma once
// The store's default key and IV as the embedding application supplies them: a small JSON file
// {"defaultAesKeyHex": "<64 hex digits>", "defaultAesIvHex": "<32 hex digits>"} that ships with
// the application's content or build, or hex text from a command line. Never logged.

#include "savelib/AESKIVPair.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace savelib {

class KeySettings {
public:
    static std::optional<AESKIVPair> Load(const std::filesystem::path& path, std::string* error = nullptr);
    // Even-length hex text (either case) to bytes.
    static std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view hex);
};

}  // namespace savelib
