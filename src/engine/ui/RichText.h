#pragma once
// Rich-text markup: <size=N%> (relative), <size=N> (absolute, canvas units), <color=NAME>,
// <color=#RRGGBB> and <color=#RRGGBBAA>, each closed by </size> or </color>. Tags nest; each kind
// closes its own latest opening. Anything that is not a well-formed known tag (unknown tags,
// malformed values, a closing tag with nothing open) stays in the text as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct RichChar {
    char32_t codepoint = 0;
    float size = 0;       // in canvas units
    Color color;
};

struct RichTextResult {
    std::vector<RichChar> chars;  // the visible characters, tags removed
    int characterCount() const { return static_cast<int>(chars.size()); }
};

// Parses UTF-8 text (invalid bytes become U+FFFD). With richText false every character is literal.
RichTextResult ParseRichText(std::string_view text, float baseSize, Color baseColor, bool richText = true);
// The same into result (its room reused): a label parsed again allocates nothing once its lists
// and the parse's own have grown as long as the text.
void ParseRichText(std::string_view text, float baseSize, Color baseColor, bool richText, RichTextResult& result);
// Makes the parse's own lists long enough for texts of that many characters ahead.
void KeepRichTextRoom(std::size_t characters);
// The colour of a name the color tag accepts (case-insensitive), or a hex form.
std::optional<Color> ParseColorName(std::string_view name);
// Decodes UTF-8 into code points (invalid sequences become U+FFFD).
std::u32string DecodeUtf8(std::string_view text);
// The same into out (cleared first).
void DecodeUtf8(std::string_view text, std::u32string& out);

}  // namespace engine
