// Nine-sliced images whose centre is one colour draw that centre without their texture (a panel's
// fill is most of its pixels, and a software rasteriser filters a texture for each of them); any
// other sprite keeps the textured centre.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "UITestSupport.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

class ImageTest : public uitest::UITest {};

// An 8 × 8 RGBA sprite with a 3-texel border all round, filled with `fill`, and the texel at (x, y)
// (rows from the top) set to `odd`.
std::shared_ptr<Sprite> Panel(std::uint32_t fill, int x = -1, int y = -1, std::uint32_t odd = 0) {
    std::vector<std::uint8_t> px(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t c = (i == y * 8 + x) ? odd : fill;
        for (int k = 0; k < 4; ++k) px[std::size_t(i * 4 + k)] = std::uint8_t(c >> (24 - 8 * k));
    }
    return Sprite::FromPixels(8, 8, std::move(px), vec4(3.0f));
}

}  // namespace

TEST_F(ImageTest, PlainCentreIsFoundOnlyWhereEverySampledTexelMatches) {
    struct Case {
        const char* what;
        std::shared_ptr<Sprite> sprite;
        bool plain;
    };
    std::vector<std::uint8_t> coverage(8 * 8, 200);
    const Case cases[] = {
        {"one colour throughout", Panel(0x336699CCu), true},
        {"an odd texel in the border's far corner", Panel(0x336699CCu, 0, 0, 0xFFFFFFFFu), true},
        {"an odd texel inside the centre", Panel(0x336699CCu, 4, 4, 0x336699CDu), false},
        // A filtered sample at the centre's edge reads the texel just outside it.
        {"an odd texel next to the centre", Panel(0x336699CCu, 2, 4, 0x000000FFu), false},
        {"an odd texel next to the centre's bottom edge", Panel(0x336699CCu, 4, 5, 0x000000FFu), false},
        {"coverage, drawn as white", Sprite::FromPixels(8, 8, coverage, vec4(3.0f), Texture2D::Format::Coverage8), true},
        {"borders leaving no centre", Sprite::FromPixels(8, 8, coverage, vec4(4.0f, 4.0f, 5.0f, 4.0f), Texture2D::Format::Coverage8), false},
        {"pixels missing", Sprite::FromPixels(8, 8, std::vector<std::uint8_t>(10, 0), vec4(3.0f)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vec4 colour(-1.0f);
        EXPECT_EQ(c.sprite->PlainCentre(colour), c.plain);
        if (c.plain && c.sprite->texture->format == Texture2D::Format::Rgba8) {
            EXPECT_FLOAT_EQ(colour.x, 0x33 / 255.0f);
            EXPECT_FLOAT_EQ(colour.w, 0xCC / 255.0f);
        }
        if (c.plain && c.sprite->texture->format == Texture2D::Format::Coverage8) {
            EXPECT_FLOAT_EQ(colour.x, 1.0f);
            EXPECT_FLOAT_EQ(colour.w, 200 / 255.0f);
        }
    }
    // The answer follows the pixels when they change.
    auto panel = Panel(0x336699CCu);
    vec4 colour;
    ASSERT_TRUE(panel->PlainCentre(colour));
    panel->texture->pixels[(4 * 8 + 4) * 4] = 0;
    ++panel->texture->version;
    EXPECT_FALSE(panel->PlainCentre(colour));
}

TEST_F(ImageTest, SlicedPanelDrawsItsPlainCentreLastWithoutTheTexture) {
    Canvas* canvas = UI::CreateCanvas();
    for (bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain centre" : "textured centre");
        Image* image = UI::CreateImage("Panel", canvas->transform(), Color(0.5f, 1.0f, 1.0f, 0.5f));
        image->sprite = plain ? Panel(0x336699FFu) : Panel(0x336699FFu, 4, 4, 0);
        image->type = ImageType::Sliced;
        UI::Place(image->gameObject(), vec2(0.5f), vec2(0.5f), vec2(0), vec2(400, 100));
        Frames(1);
        DrawList2D list;
        image->Populate(list);
        const Texture2D* tex = image->sprite->texture.get();
        if (!plain) {
            ASSERT_EQ(list.commands.size(), 1u);
            EXPECT_EQ(list.commands[0].texture, tex);
            EXPECT_EQ(list.commands[0].indexCount, 9u * 6u);
        } else {
            ASSERT_EQ(list.commands.size(), 2u);
            EXPECT_EQ(list.commands[0].texture, tex);
            EXPECT_EQ(list.commands[0].indexCount, 8u * 6u);
            EXPECT_EQ(list.commands[1].texture, nullptr);
            EXPECT_EQ(list.commands[1].indexCount, 6u);
            // The image's colour times the centre's, as the texture would have given it.
            const Vertex2D& v = list.vertices.back();
            EXPECT_FLOAT_EQ(v.color.x, 0.5f * 0x33 / 255.0f);
            EXPECT_FLOAT_EQ(v.color.z, 0x99 / 255.0f);
            EXPECT_FLOAT_EQ(v.color.w, 0.5f);
            // The centre covers what the centre slice covered: the rectangle less the border.
            float minX = 1e9f, maxX = -1e9f;
            for (std::size_t i = list.vertices.size() - 4; i < list.vertices.size(); ++i) {
                minX = std::min(minX, list.vertices[i].position.x);
                maxX = std::max(maxX, list.vertices[i].position.x);
            }
            EXPECT_NEAR(maxX - minX, (400.0f - 6.0f) * canvas->scaleFactor(), 0.01f);
        }
        image->gameObject()->SetActive(false);
    }
    // A see-through centre (a frame around the screen) is left out: only the border is drawn.
    Image* frame = UI::CreateImage("Frame", canvas->transform(), Color(1.0f, 1.0f, 1.0f, 0.4f));
    frame->sprite = Panel(0xFFFFFF00u);
    frame->type = ImageType::Sliced;
    UI::Place(frame->gameObject(), vec2(0.5f), vec2(0.5f), vec2(0), vec2(400, 100));
    Frames(1);
    DrawList2D list;
    frame->Populate(list);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, frame->sprite->texture.get());
    EXPECT_EQ(list.commands[0].indexCount, 8u * 6u);
}
