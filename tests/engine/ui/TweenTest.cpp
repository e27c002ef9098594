// Anchored-position tweens: eased in between, exactly at the target at the end, killed together.
#include "UITestSupport.h"

using namespace engine;

namespace {
class TweenTest : public uitest::UITest {};
}  // namespace

TEST_F(TweenTest, ReachesItsTargetAtTheEndWithOutQuadInBetween) {
    Canvas* canvas = UI::CreateCanvas();
    GameObject* panel = UI::CreateElement("Panel", canvas->transform());
    RectTransform* r = UI::Rect(panel);
    r->SetAnchoredPosition(vec2(0, -1920));
    bool completed = false;
    DOAnchorPos(r, vec2(0, 0), 1.5f).OnComplete([&] { completed = true; });
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // Steps of 0.375 s: out-quad at 1/4, 1/2, 3/4 of the way.
    const float expected[] = {1 - 0.75f * 0.75f, 1 - 0.5f * 0.5f, 1 - 0.25f * 0.25f};
    for (float e : expected) {
        Tweens::Update(0.375f, 0.375f);
        EXPECT_NEAR(r->anchoredPosition().y, -1920 + 1920 * e, 0.01f);
        EXPECT_FALSE(completed);
    }
    Tweens::Update(0.4f, 0.4f);  // past the end: exactly the target, once
    EXPECT_EQ(r->anchoredPosition(), vec2(0, 0));
    EXPECT_TRUE(completed);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // The world position follows: the panel's centre is the screen's centre again.
    EXPECT_NEAR(r->position().x, 540, 0.01f);
    EXPECT_NEAR(r->position().y, 960, 0.01f);
}

TEST_F(TweenTest, RunsInGameTimeAndKillAllStopsEveryTweenWhereItIs) {
    Canvas* canvas = UI::CreateCanvas();
    RectTransform* a = UI::Rect(UI::CreateElement("A", canvas->transform()));
    RectTransform* b = UI::Rect(UI::CreateElement("B", canvas->transform()));
    DOAnchorPos(a, vec2(1920, 0), 1.5f);
    DOAnchorPos(b, vec2(0, 2500), 1.5f).SetEase(Ease::Linear);
    Time::timeScale = 0.0f;
    Frames(5);
    EXPECT_EQ(a->anchoredPosition(), vec2(0, 0)) << "paused game time holds tweens";
    Time::timeScale = 1.0f;
    Frames(30);
    const vec2 mid = b->anchoredPosition();
    EXPECT_GT(mid.y, 0.0f);
    EXPECT_LT(mid.y, 2500.0f);
    EXPECT_GT(a->anchoredPosition().x / 1920.0f, mid.y / 2500.0f) << "out-quad leads linear";
    EXPECT_EQ(Tweens::KillAll(), 2);
    Frames(120);
    EXPECT_EQ(b->anchoredPosition(), mid);
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    // A tween whose panel is destroyed ends quietly; zero and bad durations jump to the end.
    DOAnchorPos(a, vec2(5, 5), 1.0f);
    Destroy(a->gameObject());
    DOAnchorPos(b, vec2(7, 7), 0.0f);
    Frames(2);
    EXPECT_EQ(b->anchoredPosition(), vec2(7, 7));
    DOAnchorPos(b, vec2(9, 9), std::nanf(""));
    DOAnchorPos(nullptr, vec2(1, 1), 1.0f);
    Frames(1);
    EXPECT_EQ(b->anchoredPosition(), vec2(9, 9));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}
