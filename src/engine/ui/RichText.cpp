/*
 * Turns a UTF-8 label into a flat list of visible characters, each carrying its own size and
 * colour. The text is decoded into code points and walked once: a recognised tag pushes or pops
 * one of two stacks, and other characters are emitted with the values on top of those stacks. The
 * working lists are per-thread scratch storage, so one parse must be done with them before the
 * next starts on that thread. KeepRichTextRoom grows the same storage ahead of time.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

namespace engine {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    DecodeUtf8(s, out);
    return out;
}

void DecodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    // A code point uses up at least one byte, so the byte count is enough room for the whole loop.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a stray continuation
        // byte or an impossible lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // read past it.
        if (len == 0 || i + std::size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits; the loop appends six more per continuation byte. E2
        // 82 AC goes 0x2, 0x82, 0x20AC.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Only one byte is skipped on failure, so a good character right after a broken lead is
        // still found. The overlong pair C0 80 therefore gives two U+FFFD.
        if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(len);
    }
}

namespace {

// out: empty when s is not ASCII (tag syntax is ASCII only).
void Lower(std::u32string_view s, std::string& out) {
    out.clear();
    for (char32_t c : s) {
        if (c > 0x7F) {
            out.clear();
            return;
        }
        out.push_back(static_cast<char>(std::tolower(static_cast<int>(c))));
    }
}

// The parse's working lists, kept between parses: a label whose text changes (a dialogue's next
// line, a counter) is parsed again without the heap once they have grown.
struct ParseScratch {
    std::u32string cps;
    std::vector<float> sizes;
    std::vector<Color> colors;
    std::string tag, value;
};
// The reference holds for the thread's life, but the contents last only until the next parse
// there.
ParseScratch& Scratch() {
    thread_local ParseScratch scratch;
    return scratch;
}

std::optional<float> ParseNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    float v = 0;
#if defined(__cpp_lib_to_chars)
    // The whole string must be used up, so "12px" is refused. Writing !(v >= 0) also refuses NaN,
    // which v < 0 would let through.
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !(v >= 0) || v > 100000.0f) return std::nullopt;
#else
    // The browser build's standard library reads no floating point with from_chars; strtof reads the
    // same plain decimals (the sign and spaces it also takes are refused first).
    if (s.front() == '+' || s.front() == '-' || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
    // strtof needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string text(s);
    char* end = nullptr;
    v = std::strtof(text.c_str(), &end);
    // strtof also reads hexadecimal, which from_chars does not by default; the search for x keeps
    // both builds alike.
    if (end != text.c_str() + text.size() || text.find_first_of("xX") != std::string::npos || !(v >= 0) || v > 100000.0f)
        return std::nullopt;
#endif
    return v;
}

std::string_view Unquote(std::string_view v) {
    // Two characters are required so that a lone quote is not taken for both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::optional<Color> ParseColorName(std::string_view raw) {
    std::string name(raw);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!name.empty() && name[0] == '#') {
        // Three pairs of digits, or four with alpha; with three, parts[3] keeps its 1.
        if (name.size() != 7 && name.size() != 9) return std::nullopt;
        float parts[4] = {1, 1, 1, 1};
        for (std::size_t k = 0; k * 2 + 1 < name.size(); ++k) {
            int value = 0;
            // "#FF8000" gives 255, 128 and 0, so 1, about 0.502 and 0. The check on ptr refuses a
            // pair like "1g", where reading stops after one digit.
            auto [ptr, ec] = std::from_chars(name.data() + 1 + k * 2, name.data() + 3 + k * 2, value, 16);
            if (ec != std::errc() || ptr != name.data() + 3 + k * 2) return std::nullopt;
            parts[k] = float(value) / 255.0f;
        }
        return Color(parts[0], parts[1], parts[2], parts[3]);
    }
    struct Named {
        const char* name;
        Color color;
    };
    static const Named names[] = {
        {"black", {0, 0, 0, 1}},        {"white", {1, 1, 1, 1}},          {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},           {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 0.5f, 0, 1}},    {"purple", {0.627451f, 0.1254902f, 0.9411765f, 1}},
        {"cyan", {0, 1, 1, 1}},         {"magenta", {1, 0, 1, 1}},        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}};
    for (const auto& n : names)
        if (name == n.name) return n.color;
    return std::nullopt;
}

RichTextResult ParseRichText(std::string_view text, float baseSize, Color baseColor, bool richText) {
    RichTextResult result;
    ParseRichText(text, baseSize, baseColor, richText, result);
    return result;
}

// Serves only the calling thread's lists. Sixteen entries hold the base value and fifteen nested
// tags; 64 characters cover the longest tag the scan accepts.
void KeepRichTextRoom(std::size_t characters) {
    ParseScratch& scratch = Scratch();
    scratch.cps.reserve(characters);
    scratch.sizes.reserve(16);
    scratch.colors.reserve(16);
    scratch.tag.reserve(64);
    scratch.value.reserve(64);
}

void ParseRichText(std::string_view text, float baseSize, Color baseColor, bool richText, RichTextResult& result) {
    ParseScratch& scratch = Scratch();
    const std::u32string& cps = scratch.cps;
    DecodeUtf8(text, scratch.cps);
    result.chars.clear();
    result.chars.reserve(cps.size());
    std::vector<float>& sizes = scratch.sizes;
    std::vector<Color>& colors = scratch.colors;
    // The base entries stay at the bottom: a closing tag pops only when there are two or more, so
    // back() always has a value to give.
    sizes.assign(1, baseSize);
    colors.assign(1, baseColor);

    // Applies the tag between '<' and '>' (exclusive); false leaves it as literal text.
    auto applyTag = [&](std::u32string_view body) -> bool {
        std::string& tagText = scratch.tag;
        Lower(body, tagText);
        const std::string_view tag = tagText;
        // Empty means no body or a non-ASCII one. Past this point one byte of tag matches one code
        // point of body, so eq can index both and the narrowing cast below loses nothing.
        if (tag.empty()) return false;
        if (tag == "/size") {
            if (sizes.size() < 2) return false;
            sizes.pop_back();
            return true;
        }
        if (tag == "/color") {
            if (colors.size() < 2) return false;
            colors.pop_back();
            return true;
        }
        const auto eq = tag.find('=');
        if (eq == std::string_view::npos) return false;
        const std::string_view key = tag.substr(0, eq);
        // Values keep their case for hex digits; names compare case-insensitively anyway.
        std::string& value = scratch.value;
        value.clear();
        for (char32_t c : body.substr(eq + 1)) value.push_back(static_cast<char>(c));
        const std::string_view v = Unquote(value);
        if (key == "size") {
            const bool percent = !v.empty() && v.back() == '%';
            const auto n = ParseNumber(percent ? v.substr(0, v.size() - 1) : v);
            if (!n) return false;
            // A percentage is of baseSize, not of the enclosing size: with a base of 20, size=50%
            // inside size=40 gives 10.
            sizes.push_back(percent ? baseSize * *n / 100.0f : *n);
            return true;
        }
        if (key == "color" || key == "colour") {
            const auto c = ParseColorName(v);
            if (!c) return false;
            colors.push_back(*c);
            return true;
        }
        return false;
    };

    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (richText && cps[i] == U'<') {
            // The search gives up at another '<' or 64 places on, so a tag body has at most 63
            // characters and a stray '<' does not hide a real tag after it.
            std::size_t close = i + 1;
            while (close < cps.size() && cps[close] != U'>' && cps[close] != U'<' && close - i < 64) ++close;
            if (close < cps.size() && cps[close] == U'>' &&
                applyTag(std::u32string_view(cps).substr(i + 1, close - i - 1))) {
                // The loop's own increment then steps past the '>'. A refused tag instead emits
                // its '<' and the walk goes on from the next character, which keeps the tag
                // visible as written.
                i = close;
                continue;
            }
        }
        result.chars.push_back({cps[i], sizes.back(), colors.back()});
    }
}

}  // namespace engine
