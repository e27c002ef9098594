// The every-control fixture drawn without a display: the program's own screenshot of it shows
// each control where its rectangle says, in its colours, with the typewriter limit respected.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "app/App.h"
#include "app/CommandLine.h"

namespace {

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Pixel at screen coordinates (origin bottom-left).
    std::array<int, 3> At(int x, int y) const {
        const std::size_t i = (std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

bool Near(std::array<int, 3> got, std::array<int, 3> want, int tolerance = 12) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(got[std::size_t(k)] - want[std::size_t(k)]) > tolerance) return false;
    return true;
}

std::string Show(std::array<int, 3> c) {
    std::string s = "rgb";
    for (int k = 0; k < 3; ++k) s.append(" ").append(std::to_string(c[std::size_t(k)]));
    return s;
}

bool Shoot(const std::string& png, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--content", PD_UI_FIXTURES, "--scene", "Controls", "--frames", "7",
                                  "--size", "540x960", "--data-dir", ::testing::TempDir() + "pd_ui_shot_data", "--screenshot", "6:" + png};
    args.insert(args.end(), extra.begin(), extra.end());
    auto parsed = app::ParseCommandLine(args);
    EXPECT_TRUE(parsed.error.empty()) << parsed.error;
    return app::RunApp(parsed.options) == 0 && std::filesystem::exists(png);
}

Png Read(const std::string& path) {
    Png p;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 4);
    if (data) p.rgba.assign(data, data + std::size_t(p.w) * std::size_t(p.h) * 4);
    stbi_image_free(data);
    return p;
}

}  // namespace

TEST(UIVisual, EveryControlOfTheFixtureDrawsWhereItsRectangleSays) {
    const std::string png = ::testing::TempDir() + "pd_ui_controls.png";
    std::filesystem::remove(png);
    if (!Shoot(png)) GTEST_SKIP() << "no offscreen GL here";
    const Png p = Read(png);
    ASSERT_EQ(p.w, 540);
    ASSERT_EQ(p.h, 960);
    // Canvas scale 0.5: canvas position (x, y) from the centre is screen (270 + x/2, 480 + y/2).
    const std::array<int, 3> background{0x1B, 0x2A, 0x41}, blue{0x3A, 0x7B, 0xD5}, green{0x2D, 0xBE, 0x60};
    EXPECT_TRUE(Near(p.At(8, 480), background)) << Show(p.At(8, 480));
    EXPECT_TRUE(Near(p.At(170, 760), blue)) << "Play button " << Show(p.At(170, 760));
    // Disabled: the same blue at the disabled tint (0.78, half transparent) over the background.
    const auto options = p.At(170, 670);
    EXPECT_FALSE(Near(options, blue)) << Show(options);
    EXPECT_TRUE(Near(options, {int(0x1B * 0.5 + 0x3A * 0.78 * 0.5), int(0x2A * 0.5 + 0x7B * 0.78 * 0.5), int(0x41 * 0.5 + 0xD5 * 0.78 * 0.5)}, 16))
        << Show(options);
    // Slider at 0.7 of its track: green fill on the left, the track's own colour on the right.
    EXPECT_TRUE(Near(p.At(120, 565), green)) << Show(p.At(120, 565));
    EXPECT_TRUE(Near(p.At(440, 565), {0x31, 0x43, 0x5C})) << Show(p.At(440, 565));
    // Music is on (a green check in its box), Sounds is off (an empty box).
    EXPECT_TRUE(Near(p.At(310, 490), {0xF2, 0xF4, 0xF8})) << Show(p.At(310, 490));
    bool checkSeen = false;
    for (int x = 62; x < 100 && !checkSeen; ++x)
        for (int y = 470; y < 510 && !checkSeen; ++y) checkSeen = Near(p.At(x, y), green, 30);
    EXPECT_TRUE(checkSeen);
    // The dialogue line is revealed up to 44 characters: its second line stops short.
    int lit = 0;
    for (int x = 330; x < 480; ++x)
        for (int y = 262; y < 278; ++y) lit += p.At(x, y)[0] > 150;
    EXPECT_EQ(lit, 0) << "hidden characters are not drawn";
    int litFirstLine = 0;
    for (int x = 140; x < 460; ++x)
        for (int y = 285; y < 305; ++y) litFirstLine += p.At(x, y)[0] > 150;
    EXPECT_GT(litFirstLine, 50);
}
