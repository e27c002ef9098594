// Picture sprites keep their file's bytes, not their pixels: the renderer makes the pixels when it
// uploads, and they are the file's, every time.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <fstream>
#include <sstream>

#include "UITestSupport.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

class SpriteTest : public uitest::UITest {};

TEST_F(SpriteTest, APictureKeepsNoPixelsAndMakesTheFilesOnesWhenAsked) {
    Assets::SetContentRoot(PD_CONTENT_DIR);
    const std::string path = "assets/sprites/Portrait0.png";
    const auto sprite = Assets::Load<Sprite>(path);
    ASSERT_NE(sprite, nullptr);
    const Texture2D& t = *sprite->texture;
    EXPECT_TRUE(t.pixels.empty());
    EXPECT_TRUE(t.drawable());
    std::ifstream in(std::string(PD_CONTENT_DIR) + "/" + path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string file = bytes.str();
    int w = 0, h = 0, n = 0;
    unsigned char* want = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(file.data()), int(file.size()), &w, &h, &n, 4);
    ASSERT_NE(want, nullptr);
    EXPECT_EQ(t.width, w);
    EXPECT_EQ(t.height, h);
    for (int time = 0; time < 2; ++time) {  // a second renderer's upload gets the same again
        const std::vector<std::uint8_t> made = t.remakePixels();
        ASSERT_EQ(made.size(), t.byteCount());
        EXPECT_TRUE(std::equal(made.begin(), made.end(), want));
    }
    stbi_image_free(want);
    // A shape is drawn at load and keeps its coverage.
    const auto shape = Assets::Load<Sprite>("assets/sprites/Ring.json");
    EXPECT_EQ(shape->texture->pixels.size(), shape->texture->byteCount());
    EXPECT_FALSE(shape->texture->remakePixels);
}

}  // namespace
