/*
 * Turns a label's string into textured quads in two cached steps. ParseIfStale turns the string
 * and its tags into characters with a size and colour, and Rebuild breaks those into lines and
 * gives them pen positions. Refresh runs the two in that order and skips whatever is still
 * current, so getters and Populate can call it freely. The caches are mutable because the const
 * getters fill them on demand. Populate then reads the cached layout and adds quads to the draw
 * list.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"

// These numbers must follow the order of TextAlignment, because Rebuild does arithmetic on the
// values to find the row and column.
DESCRIBE_ENUM(engine::TextAlignment, {"TopLeft", 0}, {"Top", 1}, {"TopRight", 2}, {"Left", 3}, {"Center", 4},
              {"Right", 5}, {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8});

namespace engine {

void Text::Describe(Schema<Text>& s) {
    s.Base<Graphic>();
    s.Field("text", &Text::text);
    s.Field("font", &Text::font);
    s.Field("fontSize", &Text::fontSize);
    s.Field("alignment", &Text::alignment);
    s.Field("wrap", &Text::wrap);
    s.Field("richText", &Text::richText);
    s.Field("lineSpacing", &Text::lineSpacing);
    s.Field("maxVisibleCharacters", &Text::maxVisibleCharacters);
}
REGISTER_COMPONENT(Text);

// The label's own font wins. Otherwise one fallback is shared by all labels and asked for only
// once: if that attempt yields nothing, later calls return null and callers must cope with it.
Font* Text::ResolvedFont() const {
    if (font) return font.get();
    // Kept for the process: Assets::Clear between runs must not leave labels without a font.
    static std::shared_ptr<Font> fallback;
    static bool tried = false;
    if (!fallback && !tried) {
        tried = true;
        fallback = Font::Default();
    }
    return fallback.get();
}

void Text::KeepRoom(std::size_t characters) {
    text.reserve(characters);
    _cachedText.reserve(characters);
    _parsed.chars.reserve(characters);
    _layout.chars.reserve(characters);
    KeepRichTextRoom(characters);
}

// Colour and font size are part of the key because they are passed to the parser and end up in the
// parsed characters. A new parse also drops the layout, which is built from those characters.
void Text::ParseIfStale() const {
    if (_parsedValid && _cachedText == text && _cachedSize == fontSize && _cachedRich == richText && _cachedColor == color)
        return;
    ParseRichText(text, fontSize, color, richText, _parsed);
    _cachedText = text;
    _cachedSize = fontSize;
    _cachedRich = richText;
    _cachedColor = color;
    _parsedValid = true;
    _layoutValid = false;
}

void Text::Refresh() const {
    // Must come first: a fresh parse clears _layoutValid, which is how changes of text, size,
    // colour or rich-text mode reach the test below without being compared there.
    ParseIfStale();
    const RectTransform* rt = rectTransform();
    const vec2 box = rt ? rt->size() : vec2(0.0f);
    const Font* f = ResolvedFont();
    if (!_layoutValid || box.x != _cachedWidth || box.y != _cachedHeight || alignment != _cachedAlignment || wrap != _cachedWrap ||
        lineSpacing != _cachedSpacing || f != _cachedFont) {
        _cachedWidth = box.x;
        _cachedHeight = box.y;
        _cachedAlignment = alignment;
        _cachedWrap = wrap;
        _cachedSpacing = lineSpacing;
        _cachedFont = f;
        Rebuild(_layout, wrap ? box.x : -1.0f);
        _layoutValid = true;
    }
}

int Text::characterCount() const {
    ParseIfStale();
    return _parsed.characterCount();
}

const Text::Layout& Text::GetLayout() const {
    Refresh();
    return _layout;
}

vec2 Text::preferredSize() const {
    Refresh();
    // Laid out into a local, so the cached wrapped layout stays as it is. This is computed anew on
    // every call.
    Layout unwrapped;
    Rebuild(unwrapped, -1.0f);
    return unwrapped.extent;
}

// Reads _parsed without checking it, so callers must have parsed first. A negative wrapWidth turns
// wrapping off; explicit line breaks still apply.
void Text::Rebuild(Layout& out, float wrapWidth) const {
    out = Layout();
    const Font* f = ResolvedFont();
    const auto& chars = _parsed.chars;
    out.chars.resize(chars.size());
    if (!f) {
        // Without a font the characters keep their indices, with glyph 0 and pen zero; extent and
        // lineCount stay zero.
        for (std::size_t i = 0; i < chars.size(); ++i) out.chars[i] = {chars[i].codepoint, 0, vec2(0.0f), chars[i].size, chars[i].color};
        return;
    }
    struct Line {
        std::size_t begin, end;  // [begin, end) of chars
        float width = 0, ascent = 0, descent = 0;
    };
    std::vector<Line> lines;
    std::vector<float> xs(chars.size(), 0.0f);
    std::vector<int> glyphs(chars.size(), 0);
    for (std::size_t i = 0; i < chars.size(); ++i) glyphs[i] = chars[i].codepoint == U'\n' ? 0 : f->GlyphIndex(chars[i].codepoint);

    auto advanceOf = [&](std::size_t i) {
        if (chars[i].codepoint == U'\n') return 0.0f;
        float a = f->Advance(glyphs[i], chars[i].size);
        // Kerning belongs to the left character of a pair, and none is applied against a line
        // break.
        if (i + 1 < chars.size() && chars[i + 1].codepoint != U'\n') a += f->Kerning(glyphs[i], glyphs[i + 1], chars[i].size);
        return a;
    };

    std::size_t lineStart = 0;
    float x = 0;
    std::size_t lastSpace = std::string::npos;
    auto closeLine = [&](std::size_t end, float width) { lines.push_back({lineStart, end, width}); };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t cp = chars[i].codepoint;
        if (cp == U'\n') {
            xs[i] = x;
            // The line break is counted in the line it ends, so the lines together cover every
            // character.
            closeLine(i + 1, x);
            lineStart = i + 1;
            x = 0;
            lastSpace = std::string::npos;
            continue;
        }
        const float adv = advanceOf(i);
        // The 0.01 absorbs float rounding when a text just fits. Spaces never trigger a break, so
        // they may hang over the edge. Requiring i > lineStart leaves at least one character on a
        // line, however narrow the box.
        if (wrapWidth >= 0 && cp != U' ' && x + adv > wrapWidth + 0.01f && i > lineStart) {
            if (lastSpace != std::string::npos && lastSpace >= lineStart) {
                // Break after the last space; the word moves down.
                closeLine(lastSpace + 1, xs[lastSpace]);
                lineStart = lastSpace + 1;
                // When the overflowing character is the first after the space, the new line starts with it.
                const float shift = lineStart < i ? xs[lineStart] : x;
                // Moves the already placed part of the word to the new line's start. With advances
                // of 10 and a width of 45, "ab cd" overflows at d: c sat at 30, so the shift is
                // 30, c goes to 0, x drops from 40 to 10 and d lands there.
                for (std::size_t k = lineStart; k < i; ++k) xs[k] -= shift;
                x -= shift;
            } else {
                // One word wider than the box: break inside it.
                closeLine(i, x);
                lineStart = i;
                x = 0;
            }
            lastSpace = std::string::npos;
        }
        if (cp == U' ') lastSpace = i;
        xs[i] = x;
        x += adv;
    }
    // Closes the last line even when it is empty, so an empty text has one line and a trailing
    // line break adds one.
    closeLine(chars.size(), x);

    float totalHeight = 0;
    for (Line& line : lines) {
        float maxSize = chars.empty() ? fontSize : 0.0f;
        for (std::size_t k = line.begin; k < line.end; ++k) maxSize = std::max(maxSize, chars[k].size);
        // A line without characters takes its height from fontSize.
        if (maxSize <= 0) maxSize = fontSize;
        line.ascent = f->Ascent(maxSize);
        line.descent = f->Descent(maxSize);
        // Trailing spaces do not count for alignment.
        std::size_t e = line.end;
        while (e > line.begin && (chars[e - 1].codepoint == U' ' || chars[e - 1].codepoint == U'\n')) --e;
        // Replaces the width given by closeLine: the last visible character's position plus its
        // advance, without kerning.
        line.width = e > line.begin ? xs[e - 1] + f->Advance(glyphs[e - 1], chars[e - 1].size) : 0.0f;
        totalHeight += f->LineHeight(maxSize) * lineSpacing;
        out.extent.x = std::max(out.extent.x, line.width);
    }
    out.extent.y = totalHeight;
    out.lineCount = int(lines.size());

    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    const int a = int(alignment);
    // The enum runs row by row, three to a row: Right is 5, giving column 2 and row 1.
    const int column = a % 3, row = a / 3;
    // Y grows upwards and lines are stacked down from top. For a box at y 0 of height 100 and text
    // 40 high, top is 100, 70 or 40 for rows 0, 1 and 2.
    float top = r.y + r.height;
    if (row == 1) top = r.y + (r.height + totalHeight) * 0.5f;
    if (row == 2) top = r.y + totalHeight;
    float y = top;
    for (const Line& line : lines) {
        float maxSize = 0;
        for (std::size_t k = line.begin; k < line.end; ++k) maxSize = std::max(maxSize, chars[k].size);
        if (maxSize <= 0) maxSize = fontSize;
        const float lineHeight = f->LineHeight(maxSize) * lineSpacing;
        // Splits the spare line height evenly above and below the glyphs. With ascent 30, descent
        // -10 and line height 50 the spare is 10, so the baseline lies 35 below y.
        const float baseline = y - line.ascent - (lineHeight - (line.ascent - line.descent)) * 0.5f;
        float left = r.x;
        if (column == 1) left = r.x + (r.width - line.width) * 0.5f;
        if (column == 2) left = r.x + r.width - line.width;
        for (std::size_t k = line.begin; k < line.end; ++k)
            out.chars[k] = {chars[k].codepoint, glyphs[k], vec2(left + xs[k], baseline), chars[k].size, chars[k].color};
        y -= lineHeight;
    }
}

void Text::Populate(DrawList2D& list) {
    const RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    Refresh();
    Font* f = ResolvedFont();
    if (!f) return;
    const Canvas* c = canvas();
    const float canvasScale = c ? c->scaleFactor() : 1.0f;
    const mat4& m = rt->localToWorldMatrix();
    const vec4 tintColor = tint().ToVec4();
    const int visible = std::max(0, maxVisibleCharacters);
    for (std::size_t i = 0; i < _layout.chars.size() && int(i) < visible; ++i) {
        const PlacedChar& pc = _layout.chars[i];
        if (pc.codepoint == U' ' || pc.codepoint == U'\n' || pc.codepoint == U'\t') continue;
        const vec4 colour = pc.color.ToVec4() * tintColor;
        if (colour.w <= 0) continue;
        // Rasters at the size on screen, then scales back: size 36 at canvas scale 2 gives 72
        // pixels and a unit of 0.5.
        const int px = int(std::lround(pc.size * canvasScale));
        const Font::Glyph& g = f->RasterGlyph(pc.glyph, px);
        if (g.empty) continue;
        const float unit = pc.size / float(std::clamp(px, 4, 256));  // pixels of the raster to canvas units
        const vec2 lo = pc.pen + g.boxMin * unit, hi = pc.pen + g.boxMax * unit;
        // Transforming all four corners carries the rectangle's rotation and scale into the quad.
        const vec2 corners[4] = {vec2(m * vec4(lo.x, lo.y, 0, 1)), vec2(m * vec4(hi.x, lo.y, 0, 1)), vec2(m * vec4(hi.x, hi.y, 0, 1)),
                                 vec2(m * vec4(lo.x, hi.y, 0, 1))};
        // V runs opposite to y, so the lower corners take uvMax.y.
        const vec2 uvs[4] = {{g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, {g.uvMin.x, g.uvMin.y}};
        list.AddQuad(corners, uvs, colour, &f->atlas());
    }
}

}  // namespace engine
