// The small parts of trick mode: the count-up timer, random screen points, the backdrop's fades.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "tricks/Randomisation.h"
#include "tricks/Timer.h"
#include "tricks/TrickBackground.h"
#include "tricks/TrickScenario.h"

using namespace engine;
using game::Timer;

namespace {

// With an end of 2.0, a step of 1.5 leaves the timer running and a step of 1.0 takes it to 2.5,
// not cut back to 2.0. A third step would show as 3.5 if a finished timer still moved.
TEST(TrickTimer, CountsUpToItsEndAndStaysThereUntilReset) {
    Timer t(2.0f, 0.0f, 0.0f);
    EXPECT_FALSE(t.IsFinished());
    t.UpdateTimer(1.5f);
    EXPECT_FLOAT_EQ(t.CurrentTime(), 1.5f);
    t.UpdateTimer(1.0f);
    EXPECT_TRUE(t.IsFinished());
    EXPECT_FLOAT_EQ(t.CurrentTime(), 2.5f) << "the step that finishes it is added whole";
    t.UpdateTimer(1.0f);
    EXPECT_FLOAT_EQ(t.CurrentTime(), 2.5f) << "finished, it no longer moves";
    t.ResetTimer();
    EXPECT_FLOAT_EQ(t.CurrentTime(), 0.0f);
    EXPECT_FALSE(t.IsFinished());
}

TEST(TrickRandomPoints, KeepToTheMiddleOfTheSafeArea) {
    struct Case {
        int w, h;
        Rect safe;
        bool hasSafe;
    };
    // The second case has a safe area that starts at y = 60, so its offset has to count too: x
    // must lie in [108, 432] and y in [396, 648].
    const Case cases[] = {{1080, 1920, {}, false}, {540, 960, {0, 60, 540, 840}, true}};
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        if (c.hasSafe) Screen::SetSafeArea(c.safe);
        else Screen::ClearSafeArea();
        const Rect s = Screen::safeArea();
        // A fixed seed gives the same 2000 points on each run, so a failure can be repeated.
        Random::InitState(3);
        for (int i = 0; i < 2000; ++i) {
            const vec2 p = game::Randomisation::GetRandomPos();
            ASSERT_GE(p.x, s.x + 0.2f * s.width);
            ASSERT_LE(p.x, s.x + 0.8f * s.width);
            ASSERT_GE(p.y, s.y + 0.4f * s.height);
            ASSERT_LE(p.y, s.y + 0.7f * s.height);
        }
        if (!c.hasSafe) {
            // The phone of the examples: x in [216, 864], y in [768, 1344].
            EXPECT_FLOAT_EQ(s.x + 0.2f * s.width, 216.0f);
            EXPECT_FLOAT_EQ(s.y + 0.7f * s.height, 1344.0f);
        }
    }
    // The screen's size and safe area are shared static state; without this the inset of the last
    // case would carry over into later tests.
    Screen::ClearSafeArea();
    Screen::SetSize(540, 960);
}

class TrickBackdrop : public tricktest::TrickScenario {};

TEST_F(TrickBackdrop, FadesInWhenShownAndVanishesAtOnceOnTheWayOut) {
    StartLab();
    game::TrickBackground* bg = Trick()->_trickBackground.Get();
    ASSERT_NE(bg, nullptr);
    ASSERT_GE(bg->_renderers.size(), 2u);
    Renderer* dome = bg->_renderers[0].Get();
    EXPECT_FALSE(bg->gameObject()->activeInHierarchy()) << "hidden until trick mode";
    Launch(game::TrickTypes::ButtonMashing);
    Seconds(0.5);
    Frames(1);
    ASSERT_TRUE(bg->gameObject()->activeInHierarchy());
    EXPECT_EQ(dome->color(), Color::Clear()) << "transparent when it appears";
    // Half the fade time plus 0.2 s must show the dome about half opaque. The next wait brings the
    // total to 1.1 fade times plus 0.2 s, when it must be fully opaque.
    Seconds(0.2 + 0.5 * bg->_timeToFadeIn);
    EXPECT_GT(dome->color().a, 0.3f);
    EXPECT_LT(dome->color().a, 0.7f);
    Seconds(0.6 * bg->_timeToFadeIn);
    EXPECT_EQ(dome->color(), Color::White());
    bg->FadeOut();
    Frames(1);
    EXPECT_LT(dome->color().a, 0.01f) << "a fade starts from transparent";
    // With the single frame above this makes about 4.92 s, just short of the 5 s; the 0.2 s after
    // it go past the end.
    Seconds(4.9);
    EXPECT_TRUE(bg->gameObject()->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(bg->gameObject()->activeSelf()) << "deactivated at the end of the 5 s fade-out";
}

}  // namespace
