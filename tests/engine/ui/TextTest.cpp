// Text labels: layout with the real font (wrapping, alignment), drawing of visible characters only,
// tag colours, and the glyph atlas.
#include <cmath>

#include "UITestSupport.h"
#include "engine/platform/FileSystem.h"

using namespace engine;

namespace {

class TextTest : public uitest::UITest {
protected:
    Text* MakeLabel(const std::string& s, vec2 size, TextAlignment a = TextAlignment::TopLeft) {
        if (!_canvas) _canvas = UI::CreateCanvas();
        Text* t = UI::CreateText("Label", _canvas->transform(), s, 40.0f, a);
        UI::Place(t->gameObject(), vec2(0.5f), vec2(0.5f), vec2(0), size);
        return t;
    }
    static int Quads(const DrawList2D& list) { return int(list.indices.size() / 6); }
    Canvas* _canvas = nullptr;
};

}  // namespace

TEST_F(TextTest, TheShippedFontLoadsAndCoversTheLettersOfEveryLanguage) {
    auto font = Font::Default();
    ASSERT_NE(font, nullptr) << "DejaVu Sans should be copied into the build's content";
    for (char32_t cp : std::u32string(U"AZaz09äöüßÄÖÜéèêëàâçîïôùûœÉÀÇñáíóúÑ¿¡ãõÃÕ€…–“”„«»"))
        EXPECT_NE(font->GlyphIndex(cp), 0) << "U+" << std::hex << unsigned(cp);
    EXPECT_GT(font->LineHeight(40), 40.0f);
    EXPECT_GT(font->Ascent(40), 0.0f);
    EXPECT_LT(font->Descent(40), 0.0f);
}

TEST_F(TextTest, TheMappedFontDrawsAsTheReadOneAndACutOffFontIsRefused) {
    const std::optional<std::string> bytes = fs::ReadFile(std::string(PD_UI_BUILD_CONTENT_DIR) + "/" + Font::kDefaultPath);
    ASSERT_TRUE(bytes);
    auto mapped = Font::Load(Font::kDefaultPath);
    auto read = Font::FromBytes(*bytes, "read.ttf");
    for (char32_t cp : {U'A', U'g', U'\u00e9'}) {
        const int glyph = mapped->GlyphIndex(cp);
        ASSERT_EQ(glyph, read->GlyphIndex(cp));
        const Font::Glyph a = mapped->RasterGlyph(glyph, 24), b = read->RasterGlyph(glyph, 24);
        EXPECT_EQ(a.boxMin, b.boxMin);
        EXPECT_EQ(a.boxMax, b.boxMax);
        EXPECT_EQ(a.uvMin, b.uvMin);
    }
    EXPECT_TRUE(mapped->atlas().AllPixels() == read->atlas().AllPixels()) << "the same glyphs, drawn from the mapped file and the read one";
    // Cut inside the header, inside the table directory, and inside the tables.
    for (std::size_t length : {std::size_t{0}, std::size_t{11}, std::size_t{12}, std::size_t{100}, bytes->size() / 2, bytes->size() - 1}) {
        try {
            Font::FromBytes(bytes->substr(0, length), "cut.ttf");
            ADD_FAILURE() << "a font cut to " << length << " bytes was taken";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("cut.ttf"), std::string::npos) << e.what();
        }
    }
}

TEST_F(TextTest, MaxVisibleCharactersDrawsOnlyTheRevealedCharacters) {
    Text* t = MakeLabel("Hi <color=red>there</color>", vec2(800, 100));
    EXPECT_EQ(t->characterCount(), 8);
    DrawList2D list;
    t->Populate(list);
    EXPECT_EQ(Quads(list), 7);  // the space has no quad
    // Tag colours reach the quads.
    EXPECT_EQ(list.vertices.front().color, vec4(1, 1, 1, 1));
    EXPECT_EQ(list.vertices.back().color, vec4(1, 0, 0, 1));
    const vec2 lastPosition = list.vertices.back().position;

    for (auto [limit, quads] : {std::pair{0, 0}, {1, 1}, {3, 2}, {4, 3}, {8, 7}, {100, 7}, {-5, 0}}) {
        t->maxVisibleCharacters = limit;
        list.Clear();
        t->Populate(list);
        EXPECT_EQ(Quads(list), quads) << "limit " << limit;
    }
    // A reveal does not move what is shown.
    t->maxVisibleCharacters = 8;
    list.Clear();
    t->Populate(list);
    EXPECT_EQ(list.vertices.back().position, lastPosition);
}

TEST_F(TextTest, WrapsWordsInsideTheRectangleAndAlignsLines) {
    Text* t = MakeLabel("one two three four five six seven eight", vec2(300, 600));
    const auto& layout = t->GetLayout();
    EXPECT_GT(layout.lineCount, 2);
    EXPECT_LE(layout.extent.x, 300.0f + 0.01f);
    // Words stay whole: every line starts at the left edge with a letter.
    const Rect r = UI::Rect(t->gameObject())->rect();
    int lineStarts = 0;
    for (std::size_t i = 0; i < layout.chars.size(); ++i)
        if (i == 0 || layout.chars[i].pen.y < layout.chars[i - 1].pen.y) {
            ++lineStarts;
            EXPECT_NE(layout.chars[i].codepoint, U' ');
            EXPECT_NEAR(layout.chars[i].pen.x, r.x, 0.01f);
        }
    EXPECT_EQ(lineStarts, layout.lineCount);

    // A word wider than the box breaks inside itself instead of overflowing forever.
    Text* longWord = MakeLabel("Donaudampfschifffahrtsgesellschaft", vec2(200, 400));
    EXPECT_GT(longWord->GetLayout().lineCount, 1);
    EXPECT_LE(longWord->GetLayout().extent.x, 200.0f + 0.01f);

    // Centred text sits symmetrically in its rectangle; right-aligned text ends at the right edge.
    Text* centred = MakeLabel("Go!", vec2(400, 100), TextAlignment::Center);
    const auto& c = centred->GetLayout();
    const float width = c.extent.x;
    EXPECT_NEAR(c.chars.front().pen.x, -width / 2, 0.01f);
    Text* right = MakeLabel("Go!", vec2(400, 100), TextAlignment::Right);
    EXPECT_NEAR(right->GetLayout().chars.front().pen.x, 200 - width, 0.01f);
    // Line breaks in the text start new lines.
    EXPECT_EQ(MakeLabel("a\nb\n\nc", vec2(400, 400))->GetLayout().lineCount, 4);
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheirScreenSizeIntoTheAtlas) {
    Screen::SetSize(540, 960);
    Text* t = MakeLabel("Aa", vec2(400, 100));
    Frames(1);
    DrawList2D list;
    t->Populate(list);
    ASSERT_EQ(Quads(list), 2);
    ASSERT_EQ(list.commands.size(), 1u);
    const Texture2D* atlas = list.commands[0].texture;
    ASSERT_NE(atlas, nullptr);
    // Some coverage was written, and the quad is about as tall as a capital at 40 units × 0.5.
    int covered = 0;
    ASSERT_EQ(atlas->format, Texture2D::Format::Coverage8);
    for (std::uint8_t coverage : atlas->AllPixels()) covered += coverage > 0;
    EXPECT_GT(covered, 50);
    const float height = list.vertices[2].position.y - list.vertices[0].position.y;
    EXPECT_NEAR(height, 40.0f * 0.5f * 0.73f, 3.0f);
}

TEST_F(TextTest, TheAtlasGrowsDownwardsWithoutMovingTheGlyphsItHolds) {
    auto font = Font::Load(Font::kDefaultPath);
    const Texture2D& atlas = font->atlas();
    // Where a glyph's bitmap lies in the atlas's pixels: coordinates count the atlas's full height.
    auto bitmap = [&](const Font::Glyph& g) {
        const int x0 = int(std::lround(g.uvMin.x * float(atlas.width))), x1 = int(std::lround(g.uvMax.x * float(atlas.width)));
        const int y0 = int(std::lround(g.uvMin.y * float(atlas.uvHeight))), y1 = int(std::lround(g.uvMax.y * float(atlas.uvHeight)));
        EXPECT_LE(y1, atlas.height) << "a glyph lies below the rows the atlas holds";
        const std::vector<std::uint8_t> pixels = atlas.AllPixels();
        std::vector<std::uint8_t> out;
        for (int y = y0; y < std::min(y1, atlas.height); ++y)
            for (int x = x0; x < x1; ++x) out.push_back(pixels[std::size_t(y) * std::size_t(atlas.width) + std::size_t(x)]);
        return out;
    };
    const Font::Glyph small = font->RasterGlyph(font->GlyphIndex(U'A'), 20);
    const std::vector<std::uint8_t> smallPixels = bitmap(small);
    ASSERT_FALSE(smallPixels.empty());
    const int firstRows = atlas.height;
    EXPECT_LE(firstRows * 4, atlas.uvHeight) << "a small window's texts should not take the whole atlas";

    // Large glyphs until the rows run out: the atlas doubles, and what it held stays put.
    const std::uint64_t generation = font->generation();
    Font::Glyph last;
    for (char32_t c = U'B'; c <= U'Z' && atlas.height == firstRows; ++c) last = font->RasterGlyph(font->GlyphIndex(c), 200);
    ASSERT_EQ(atlas.height, firstRows * 2);
    EXPECT_EQ(atlas.AllPixels().size(), std::size_t(atlas.width) * std::size_t(atlas.height));
    EXPECT_TRUE(atlas.pixels.empty()) << "the atlas is kept by the driver alone";
    EXPECT_EQ(font->generation(), generation) << "growing is not starting over";
    const Font::Glyph again = font->RasterGlyph(font->GlyphIndex(U'A'), 20);
    EXPECT_EQ(again.uvMin, small.uvMin);
    EXPECT_EQ(again.uvMax, small.uvMax);
    EXPECT_EQ(bitmap(again), smallPixels);
    int covered = 0;
    for (std::uint8_t coverage : bitmap(last)) covered += coverage > 0;
    EXPECT_GT(covered, 1000) << "the glyph that made it grow is in the new rows";
}

TEST_F(TextTest, GlyphsOfMixedSizesPackTightlyApartAndAwayFromTheEdges) {
    // Glyphs come as texts ask for them, sizes mixed; each must keep a clear texel to every
    // neighbour and to the atlas's edges (linear filtering reads one beyond), and the holes beside
    // tall glyphs must take later small ones, or a large window's texts outgrow 512 rows.
    struct Ask {
        std::u32string text;
        std::vector<int> sizes;
        std::vector<std::pair<int, int>> glyphs = {};  // glyph indices and sizes, asked after the text's
    };
    const std::u32string letters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const struct Case {
        const char* name;
        std::vector<Ask> asks;
        int maxRows;
    } cases[] = {
        {"one small glyph, at the top-left corner", {{U"A", {20}}}, 128},
        {"a large window's sizes, interleaved", {{letters, {36, 72, 48, 28}}, {U"0123456789", {120}}}, 512},
        {"a huge title, then many small labels beside it", {{U"Powder Dash", {200}}, {letters, {24, 32}}}, 512},
        {"tiny glyphs filling whole rows", {{letters + U".,:;!?%+-*", {4, 5, 6}}}, 128},
        {"small window's sizes", {{letters, {18, 24, 36}}}, 256},
        // What half a minute of the endless level asks for at 1080 x 1920, in its order (the HUD,
        // the countdown, the trick and score texts): shelves as tall as their tallest glyph took
        // all 1,024 rows for it.
        {"a large window's endless run",
         {{U"",
           {},
           {
               {54, 64}, {70, 64}, {82, 64}, {85, 64}, {72, 64}, {29, 64}, {19, 64}, {22, 200}, {51, 120}, {82, 120},
               {90, 120}, {71, 120}, {72, 120}, {85, 120}, {39, 120}, {68, 120}, {86, 120}, {75, 120}, {55, 56}, {68, 56},
               {83, 56}, {87, 56}, {82, 56}, {86, 56}, {85, 56}, {21, 64}, {22, 64}, {23, 64}, {24, 64}, {25, 64}, {26, 64},
               {27, 64}, {28, 64}, {20, 64}, {21, 200}, {50, 200}, {81, 200}, {72, 200}, {4, 200}, {42, 200}, {82, 200},
               {88, 120}, {53, 60}, {72, 60}, {86, 60}, {88, 60}, {80, 60}, {50, 60}, {83, 60}, {87, 60}, {76, 60}, {82, 60},
               {81, 60}, {68, 60}, {85, 60}, {48, 60}, {53, 84}, {43, 84}, {60, 84}, {55, 84}, {48, 84}, {55, 44}, {68, 44},
               {83, 44}, {90, 44}, {75, 44}, {72, 44}, {81, 44}, {87, 44}, {69, 44}, {79, 44}, {76, 44}, {86, 44}, {85, 44},
               {74, 44}, {4, 44}, {36, 56}, {51, 56}, {91, 96}, {20, 106}, {14, 88}, {21, 88}, {19, 88}, {21, 106}, {23, 88},
               {22, 106}, {25, 88}, {41, 80}, {44, 80}, {49, 80}, {54, 80}, {43, 80}, {23, 106}, {27, 88}, {48, 106},
               {36, 106}, {59, 106}, {20, 88}, {54, 84}, {44, 84}, {38, 84}, {46, 84}, {40, 84}, {47, 84}, {36, 84},
               {49, 84}, {39, 84}, {42, 84}, {22, 44}, {88, 44}, {82, 44}, {73, 44}, {92, 44}, {55, 64}, {36, 64}, {51, 64},
               {4, 64}, {47, 120}, {36, 120}, {49, 120}, {40, 120}, {4, 120}, {76, 56}, {70, 56}, {78, 56}, {72, 56},
               {19, 160}, {23, 160}
           }}},
         512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = Font::Load(Font::kDefaultPath);
        const Texture2D& atlas = font->atlas();
        const std::uint64_t generation = font->generation();
        struct Box {
            int x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        auto asked = [&](Font& f) {
            std::vector<std::pair<int, int>> all;
            for (const Ask& ask : c.asks) {
                for (char32_t ch : ask.text)
                    for (int size : ask.sizes) all.emplace_back(f.GlyphIndex(ch), size);
                all.insert(all.end(), ask.glyphs.begin(), ask.glyphs.end());
            }
            return all;
        };
        for (auto [glyph, size] : asked(*font)) {
            const Font::Glyph& g = font->RasterGlyph(glyph, size);
            if (g.empty) continue;
            // Texture coordinates are exact: whole texels of the full-height atlas.
            const float x0 = g.uvMin.x * float(atlas.width), y0 = g.uvMin.y * float(atlas.uvHeight);
            const float x1 = g.uvMax.x * float(atlas.width), y1 = g.uvMax.y * float(atlas.uvHeight);
            ASSERT_EQ(x0, std::round(x0));
            ASSERT_EQ(y1, std::round(y1));
            boxes.push_back({int(x0), int(y0), int(x1), int(y1)});
        }
        EXPECT_EQ(font->generation(), generation) << "nothing here should fill the atlas";
        EXPECT_LE(atlas.height, c.maxRows);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& a = boxes[i];
            EXPECT_TRUE(a.x0 >= 1 && a.y0 >= 1 && a.x1 <= atlas.width - 1 && a.y1 <= atlas.height - 1)
                << "glyph " << i << " at " << a.x0 << "," << a.y0 << " … " << a.x1 << "," << a.y1 << " touches an edge of " << atlas.height << " rows";
            for (std::size_t j = 0; j < i; ++j) {
                const Box& b = boxes[j];
                // Apart by at least one texel: a's box grown by one does not meet b's.
                const bool apart = a.x1 + 1 <= b.x0 || b.x1 + 1 <= a.x0 || a.y1 + 1 <= b.y0 || b.y1 + 1 <= a.y0;
                EXPECT_TRUE(apart) << "glyphs " << j << " and " << i << " touch";
            }
        }
        // The same asks in the same order give the same atlas.
        auto twin = Font::Load(Font::kDefaultPath);
        std::size_t k = 0;
        for (auto [glyph, size] : asked(*twin)) {
            const Font::Glyph& g = twin->RasterGlyph(glyph, size);
            if (g.empty) continue;
            ASSERT_LT(k, boxes.size());
            EXPECT_EQ(int(g.uvMin.x * float(atlas.width)), boxes[k].x0);
            EXPECT_EQ(int(g.uvMin.y * float(atlas.uvHeight)), boxes[k].y0);
            ++k;
        }
        EXPECT_EQ(twin->atlas().AllPixels(), atlas.AllPixels());
    }
}

TEST_F(TextTest, AnyBandOfTheAtlasRowsIsMadeAsThoseRowsOfTheWhole) {
    // The renderer uploads the rows new glyphs touch, made apart from the rest: they must agree
    // with the whole atlas wherever a band starts or ends, through a glyph or past the last one.
    auto font = Font::Load(Font::kDefaultPath);
    for (char32_t c : std::u32string(U"AgÉxq.|W")) font->RasterGlyph(font->GlyphIndex(c), 48);
    for (char32_t c : std::u32string(U"Aj%")) font->RasterGlyph(font->GlyphIndex(c), 90);
    const Texture2D& atlas = font->atlas();
    const std::vector<std::uint8_t> whole = atlas.AllPixels();
    const std::size_t w = std::size_t(atlas.width);
    for (auto [first, count] : {std::pair{0, 1}, {0, atlas.height}, {7, 20}, {30, 41}, {50, 3}, {60, 68}, {atlas.height - 1, 1}}) {
        std::vector<std::uint8_t> band(w * std::size_t(count), 7);
        atlas.makeRows(first, count, band.data());
        EXPECT_TRUE(std::equal(band.begin(), band.end(), whole.begin() + std::ptrdiff_t(w * std::size_t(first))))
            << "rows " << first << " + " << count;
    }
}

TEST_F(TextTest, AnyInputLaysOutAndDrawsWithoutFault) {
    // Random bytes, markup fragments and extreme sizes: whatever content or a translation holds.
    std::uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    const char* pieces[] = {"<size=", "<color=", "</size>", "</color>", "%>", ">", "<", "#FF00FF", "red", "\n", " ", "ü", "\xff", "\xe2\x82", "999999", "0%"};
    Text* t = MakeLabel("", vec2(300, 200), TextAlignment::Center);
    DrawList2D list;
    for (int round = 0; round < 300; ++round) {
        std::string s;
        const int parts = int(next() % 24);
        for (int i = 0; i < parts; ++i) {
            if (next() % 3 == 0) s.push_back(char(next() & 0xFF));
            else s += pieces[next() % (sizeof pieces / sizeof *pieces)];
        }
        t->text = s;
        t->fontSize = float(next() % 400) - 50.0f;
        t->wrap = next() % 2 == 0;
        UI::Rect(t->gameObject())->SetSizeDelta(vec2(float(next() % 600) - 100.0f, 200));
        t->maxVisibleCharacters = int(next() % 40) - 5;
        list.Clear();
        t->Populate(list);
        EXPECT_GE(t->characterCount(), 0);
        EXPECT_EQ(list.indices.size() % 6, 0u);
    }
}
