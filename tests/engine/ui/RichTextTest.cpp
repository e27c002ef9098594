// The rich-text parser: which tags it takes, how they nest, what stays literal, what it counts.
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

using namespace engine;

namespace {

std::u32string Visible(const RichTextResult& r) {
    std::u32string s;
    for (const auto& c : r.chars) s.push_back(c.codepoint);
    return s;
}

struct Case {
    const char* input;
    const char32_t* visible;
};

}  // namespace

TEST(RichTextTest, TagsAreRemovedAndEverythingElseStaysAsWritten) {
    const Case cases[] = {
        {"Score : <color=yellow>0012</color>", U"Score : 0012"},
        {"x <size=110%>3</size>", U"x 3"},
        {"x <size=110%><color=yellow>MAX</color></size>", U"x MAX"},
        {"<color=#FF8000>a<color=red>b</color>c</color>", U"abc"},
        {"<COLOR=Red>loud</COLOR>", U"loud"},
        {"<size=\"50%\">q</size>", U"q"},
        // Unknown tags, malformed values and stray closings are text.
        {"<b>bold</b>", U"<b>bold</b>"},
        {"<color=notacolour>x</color>", U"<color=notacolour>x</color>"},
        {"<size=abc%>x", U"<size=abc%>x"},
        {"<size=-5%>x", U"<size=-5%>x"},
        {"</color>x", U"</color>x"},
        {"a < b > c", U"a < b > c"},
        {"<color=red", U"<color=red"},
        {"<<color=red>x", U"<x"},
        {"<>", U"<>"},
        {"<color=#12345>x", U"<color=#12345>x"},
        {"Grüße, café, ação, señor", U"Grüße, café, ação, señor"},
        {"", U""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const RichTextResult r = ParseRichText(c.input, 40.0f, Color::White());
        EXPECT_EQ(Visible(r), std::u32string(c.visible));
        EXPECT_EQ(r.characterCount(), int(std::u32string(c.visible).size()));
    }
}

TEST(RichTextTest, NestedTagsSetSizeAndColourPerCharacter) {
    const RichTextResult r = ParseRichText("a<size=50%>b<color=red>c<size=200%>d</size>e</color></size>f", 40.0f, Color::White());
    ASSERT_EQ(r.characterCount(), 6);
    const float sizes[] = {40, 20, 20, 80, 20, 40};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(r.chars[std::size_t(i)].size, sizes[i]) << i;
    EXPECT_EQ(r.chars[0].color, Color::White());
    EXPECT_EQ(r.chars[2].color, Color(1, 0, 0, 1));
    EXPECT_EQ(r.chars[3].color, Color(1, 0, 0, 1));
    EXPECT_EQ(r.chars[5].color, Color::White());
    // Each kind closes its own latest opening, even when the closings cross.
    const RichTextResult crossed = ParseRichText("<color=red><size=50%>x</color>y</size>z", 40.0f, Color::White());
    ASSERT_EQ(crossed.characterCount(), 3);
    EXPECT_EQ(crossed.chars[1].color, Color::White());
    EXPECT_FLOAT_EQ(crossed.chars[1].size, 20.0f);
    EXPECT_FLOAT_EQ(crossed.chars[2].size, 40.0f);
    // Hex colours with alpha; absolute sizes.
    const RichTextResult hex = ParseRichText("<color=#00FF0080><size=12>g</size></color>", 40.0f, Color::White());
    ASSERT_EQ(hex.characterCount(), 1);
    EXPECT_NEAR(hex.chars[0].color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(hex.chars[0].size, 12.0f);
}

TEST(RichTextTest, PlainModeAndBrokenUtf8) {
    EXPECT_EQ(ParseRichText("<color=red>x</color>", 40, Color::White(), false).characterCount(), 20);
    // Invalid bytes become replacement characters; nothing is dropped silently.
    const RichTextResult r = ParseRichText(std::string("a\xff\xc3") + "b\xe2\x82", 40, Color::White());
    EXPECT_EQ(Visible(r), std::u32string(U"a\uFFFD\uFFFDb\uFFFD\uFFFD"));
    EXPECT_EQ(DecodeUtf8("\xc0\xaf"), std::u32string(U"\uFFFD\uFFFD"));  // overlong '/'
}
