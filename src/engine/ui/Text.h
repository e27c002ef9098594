#pragma once
// A text label: font, size (canvas units), alignment inside its rectangle, word wrapping, rich-text
// size and colour tags, and a limit on the visible characters for typewriter reveals.
//
// characterCount counts the characters shown (tags excluded, spaces and line breaks included);
// maxVisibleCharacters hides every character from that index on, keeping the layout in place.
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text : public Graphic {
public:
    // Labels catch no taps unless told to: a label or a score pop-up floating over a button must
    // not take the button's press. Controls take their hits on their images.
    Text() { raycastTarget = false; }
    static void Describe(Schema<Text>& s);

    std::string text;
    std::shared_ptr<Font> font;  // the default UI font when unset
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::TopLeft;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1.0f;
    int maxVisibleCharacters = 99999;

    // Into the kept string: a label rewritten every frame allocates nothing once it has grown.
    void SetText(std::string_view value) { text.assign(value); }
    int characterCount() const;
    // Makes room ahead for texts of up to that many characters (a dialogue's longest line), so that
    // setting, parsing and laying one out takes nothing from the heap.
    void KeepRoom(std::size_t characters);

    struct PlacedChar {
        char32_t codepoint;
        int glyph;
        vec2 pen;  // baseline start, rectangle-local canvas units
        float size;
        Color color;
    };
    struct Layout {
        std::vector<PlacedChar> chars;  // one per character of the text, in order
        vec2 extent{0.0f};              // width of the widest line, total height
        int lineCount = 0;
    };
    // The laid-out text (cached until the text, its settings or the rectangle change).
    const Layout& GetLayout() const;
    // Width and height the text would take unwrapped.
    vec2 preferredSize() const;

    void Populate(DrawList2D& list) override;

private:
    Font* ResolvedFont() const;
    void Rebuild(Layout& out, float wrapWidth) const;
    mutable Layout _layout;
    mutable RichTextResult _parsed;
    mutable std::string _cachedText;
    mutable float _cachedSize = -1, _cachedWidth = -1, _cachedHeight = -1, _cachedSpacing = -1;
    mutable Color _cachedColor;
    mutable TextAlignment _cachedAlignment = TextAlignment::TopLeft;
    mutable bool _cachedWrap = true, _cachedRich = true, _parsedValid = false, _layoutValid = false;
    mutable const Font* _cachedFont = nullptr;
    void ParseIfStale() const;
    void Refresh() const;
};

}  // namespace engine
