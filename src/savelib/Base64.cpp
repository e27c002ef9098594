/*
 * Converts between bytes and Base64 text with OpenSSL's block functions and adds what they leave
 * to the caller: splitting to int lengths, strict checking of the characters, and removal of the
 * extra bytes that padding decodes to.
 */
#include "savelib/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace savelib {
namespace {

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty()) return out;
    // EVP_EncodeBlock takes an int length; values are far below that, but split to stay exact.
    std::size_t in = 0, at = 0;
    // A multiple of 3, so only the last chunk can end in '=' and the pieces join into one valid
    // text.
    constexpr std::size_t kChunk = 3u * (1u << 20);
    while (in < bytes.size()) {
        const std::size_t n = std::min(kChunk, bytes.size() - in);
        // One byte more than the characters, for the NUL that EVP_EncodeBlock writes after them.
        std::string tmp(4 * ((n + 2) / 3) + 1, '\0');
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(tmp.data()), bytes.data() + in,
                                            static_cast<int>(n));
        out.replace(at, static_cast<std::size_t>(written), tmp.data(), static_cast<std::size_t>(written));
        in += n;
        at += static_cast<std::size_t>(written);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
    // Values are written without white space; copy only when there is some to drop.
    std::string clean;
    if (std::any_of(text.begin(), text.end(), IsSpace)) {
        clean.reserve(text.size());
        for (char c : text) {
            if (!IsSpace(c)) clean.push_back(c);
        }
        text = clean;
    }
    if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    // Past this point there are at least 4 characters, so looking at the last two is in range.
    if (text.empty()) return std::vector<std::uint8_t>{};

    std::size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text[text.size() - 2] == '=') ++padding;
    // A misplaced '=' falls inside the checked range: "AB=C" counts one padding character, so
    // "AB=" is checked and refused.
    if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding), IsAlphabet)) return std::nullopt;

    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) != out.size()) return std::nullopt;
    // The decoder turns each '=' into a zero byte: "TQ==" decodes to 3 bytes, of which 1 is kept.
    out.resize(out.size() - padding);
    return out;
}

}  // namespace savelib
