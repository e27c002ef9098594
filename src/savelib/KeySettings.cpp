/*
 * Turns hex text into key and IV bytes, either directly through ParseHex or from a JSON file
 * through Load. Load sends both members through ParseHex and yields a pair only if both succeed.
 */
#include "savelib/KeySettings.h"

#include "savelib/FileIo.h"

#include <nlohmann/json.hpp>

namespace savelib {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Each pair of digits makes one byte, high digit first: "1f" gives 1 * 16 + 15 = 31. Odd length or
// a non-hex character rejects the whole text, while empty text gives an empty vector.
std::optional<std::vector<std::uint8_t>> KeySettings::ParseHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

std::optional<AESKIVPair> KeySettings::Load(const std::filesystem::path& path, std::string* error) {
    auto fail = [error](std::string message) -> std::optional<AESKIVPair> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    std::string readError;
    auto bytes = FileIo::Read(path, &readError);
    if (!bytes) return fail(readError);
    const auto doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return fail(path.string() + " is not a JSON object");
    auto text = [&](const char* name) -> std::optional<std::vector<std::uint8_t>> {
        auto it = doc.find(name);
        if (it == doc.end() || !it->is_string()) return std::nullopt;
        return ParseHex(it->get<std::string>());
    };
    auto key = text("defaultAesKeyHex");
    auto iv = text("defaultAesIvHex");
    // A missing member, a non-string member and bad hex all end here. The message names the
    // members but not their contents, which keeps key material out of error text.
    if (!key || !iv) return fail(path.string() + " lacks hex members defaultAesKeyHex and defaultAesIvHex");
    return AESKIVPair(std::move(*key), std::move(*iv));
}

}  // namespace savelib
