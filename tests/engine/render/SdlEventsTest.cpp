// The window's event translation, fed synthetic SDL events: no display needed.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "app/App.h"
#include "app/CommandLine.h"

#include "engine/core/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/sdl/SdlBackend.h"

using namespace engine;

namespace {

// SDL_Event is a union, so the type decides which member is filled: motion for a move, otherwise a
// left button event.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
        e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT, e.button.which = which;
    }
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, with y running down from the top.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

}  // namespace

TEST(SdlEvents, MouseAndFirstFingerArePixelsFromTheBottomLeft) {
    // Input is global, so the test resets it here and again at its end to keep presses from
    // leaking into other tests.
    Input::Reset();
    SdlEventMapper m;
    m.windowSize = {540, 960};
    m.drawableSize = {1080, 1920};  // high-DPI: two pixels per window unit
    m.Apply(Mouse(SDL_MOUSEBUTTONDOWN, 100, 60));
    // Applied events are read back only after BeginFrame, so each step below goes Apply,
    // BeginFrame, then the checks.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The click at (100, 60) doubles to (200, 120) in pixels, and y is then flipped to count from
    // the bottom: 1920 - 120 = 1800.
    EXPECT_EQ(Input::mousePosition(), vec3(200, 1920 - 120, 0));
    // The mouse copy of a touch is ignored; the finger itself drives the pointer.
    m.Apply(Mouse(SDL_MOUSEBUTTONUP, 100, 60));
    EXPECT_FALSE(m.Apply(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    m.Apply(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    EXPECT_FALSE(m.Apply(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f)));  // a second finger is not the pointer
    EXPECT_FALSE(m.Apply(Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f)));
    m.Apply(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), vec3(540, 960, 0));
    m.Apply(Finger(SDL_FINGERUP, 7, 0.5f, 0.75f));
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The lift carries its own position: y 0.75 from the top leaves 0.25 * 1920 = 480 from the
    // bottom, not the 960 of the last move.
    EXPECT_EQ(Input::mousePosition(), vec3(540, 480, 0));
    m.Apply(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));  // with the first lifted, a new finger takes over
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Input::Reset();
}

TEST(SdlEvents, BackKeysFocusAndQuit) {
    Input::Reset();
    SdlEventMapper m;
    // Escape and the Android back button both arrive as KeyCode::Escape.
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        EXPECT_TRUE(m.Apply(e));
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
        e.key.repeat = 1;  // a held key presses once
        EXPECT_FALSE(m.Apply(e));
    }
    std::vector<bool> seen;
    // The callback's argument is true when focus is lost, the opposite sense of isFocused.
    const auto token = Application::focusChanged.Add([&](bool lost) { seen.push_back(lost); });
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    m.Apply(w);
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    m.Apply(bg);  // already unfocused: told once
    EXPECT_FALSE(Application::isFocused);
    w.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    m.Apply(w);
    EXPECT_TRUE(Application::isFocused);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // The callback holds a reference to the local list, so it must be gone before the test
    // returns.
    Application::focusChanged.Remove(token);
    SDL_Event q{};
    q.type = SDL_QUIT;
    m.Apply(q);
    EXPECT_TRUE(m.quit);
    Input::Reset();
}

// The window platform end to end: SDL's own offscreen video driver stands in for a display.
TEST(SdlWindow, DrawsTheFixtureAndTakesTheScreenshot) {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string dir = ::testing::TempDir() + "pd_render_sdl";
    // A screenshot left by an earlier run would otherwise pass the existence check below.
    std::filesystem::remove_all(dir);
    const std::string png = dir + "/shot.png";
    auto parsed = app::ParseCommandLine({"--content", PD_FIXTURES "/render", "--frames", "3", "--size", "90x160", "--data-dir",
                                         dir + "/data", "--screenshot", "2:" + png});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    ASSERT_EQ(app::RunApp(parsed.options), 0);
    if (!std::filesystem::exists(png)) GTEST_SKIP() << "SDL could not open a GL window here (the run fell back to headless)";
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels fixes the layout at RGBA whatever the file holds, so data[0] is red
    // and data[2] blue of the top left pixel.
    unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 160);
    // 0.9 is about 230 of 255, and the tolerance allows some 13 steps either way.
    EXPECT_NEAR(data[2] / 255.0f, 0.9f, 0.05f);  // the sky camera's blue on the top row
    EXPECT_NEAR(data[0] / 255.0f, 0.1f, 0.05f);
    stbi_image_free(data);
}
