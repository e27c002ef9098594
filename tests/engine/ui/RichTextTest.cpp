// The rich-text parser: which tags it takes, how they nest, what stays literal, what it counts.
#include <gtest/gtest.h>

#include <iterator>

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

TEST(RichTextTest, AResultParsedAgainIsTheSameAsAFreshOne) {
    // One kept result for a label whose text changes: whatever came before (longer texts, tags
    // left open, another base size or colour) must not show in the next parse.
    struct Step {
        const char* input;
        float size;
        Color color;
        bool rich;
    };
    const Step steps[] = {
        {"<size=50%><color=red>left open, longer than the rest of the steps", 40.0f, Color::White(), true},
        {"short", 30.0f, Color(0, 0, 1, 1), true},
        {"x <size=110%><color=yellow>MAX</color></size>", 36.0f, Color::White(), true},
        {"<color=red>x</color>", 36.0f, Color::White(), false},
        {"Grüße <color=#00FF0080>café</color>", 20.0f, Color::White(), true},
        {"", 40.0f, Color::White(), true},
        {"a<size=200%>b", 10.0f, Color(0, 1, 0, 1), true},
    };
    RichTextResult kept;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < std::size(steps); ++k) {
            const Step& s = steps[round == 0 ? k : std::size(steps) - 1 - k];
            SCOPED_TRACE(s.input);
            ParseRichText(s.input, s.size, s.color, s.rich, kept);
            const RichTextResult fresh = ParseRichText(s.input, s.size, s.color, s.rich);
            ASSERT_EQ(kept.characterCount(), fresh.characterCount());
            for (std::size_t i = 0; i < fresh.chars.size(); ++i) {
                EXPECT_EQ(kept.chars[i].codepoint, fresh.chars[i].codepoint) << i;
                EXPECT_FLOAT_EQ(kept.chars[i].size, fresh.chars[i].size) << i;
                EXPECT_EQ(kept.chars[i].color, fresh.chars[i].color) << i;
            }
        }
    }
    // The fresh parse itself reads the base size again after a text that left a size open.
    EXPECT_FLOAT_EQ(ParseRichText("z", 40.0f, Color::White()).chars[0].size, 40.0f);
}
