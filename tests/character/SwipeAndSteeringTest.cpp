#include "run/GameScenario.h"

#include "character/CharacterInput.h"
#include "character/CharacterMaster.h"
#include "character/CharacterMovementSlider.h"
#include "character/SwipeControls.h"
#include "engine/core/GameObject.h"

using namespace engine;
using game::SwipeControls;

namespace {

class Swipes : public gametest::GameScenario {
protected:
    void SetUp() override {
        GameScenario::SetUp();
        Load("MainMenu");  // a detector with a dead zone of 20 px and a swipe time of 0.3 s
        Frames(30);        // past the first clearing beat
    }
    static int Raised() {
        return int(SwipeControls::swipeLeft) + int(SwipeControls::swipeRight) + int(SwipeControls::swipeUp) +
               int(SwipeControls::swipeDown);
    }
};

struct Gesture {
    const char* what;
    vec2 from, to;
    int framesBeforeMove;
    bool* flag;  // the one direction flag expected, or null for none
};

TEST_F(Swipes, GesturesRaiseTheirFlags) {
    const Gesture gestures[] = {
        {"quick flick up", {270, 300}, {270, 400}, 3, &SwipeControls::swipeUp},
        {"quick flick down", {270, 400}, {270, 300}, 3, &SwipeControls::swipeDown},
        {"quick flick left", {300, 400}, {200, 400}, 3, &SwipeControls::swipeLeft},
        {"quick flick right", {200, 400}, {300, 400}, 3, &SwipeControls::swipeRight},
        {"slow drag up", {270, 300}, {270, 400}, 30, nullptr},
        {"exact diagonal", {200, 200}, {260, 260}, 3, nullptr},
        {"inside the dead zone", {200, 200}, {210, 205}, 3, nullptr},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        SwipeControls::ResetFlags();
        Press(g.from);
        Frames(g.framesBeforeMove);
        // Sampled right after the frame that saw the movement, before a clearing beat can pass.
        engine::Input::PointerMove(g.to);
        engine::Input::BeginFrame();
        SwipeControls* detector = SwipeControls::Instance();
        ASSERT_NE(detector, nullptr);
        detector->resetDelay = 1.0f;  // keep the beat away from this frame
        World::Get().Frame(1.0 / 60.0);
        if (g.flag) {
            EXPECT_TRUE(*g.flag);
        }
        EXPECT_EQ(Raised(), g.flag ? 1 : 0);
        const bool beyondDeadZone = math::Length(g.to - g.from) > 20.0f;
        EXPECT_EQ(SwipeControls::isDragging, beyondDeadZone);
        Release(g.to);
    }
}

TEST_F(Swipes, AFlagLivesUntilTheNextClearingBeatAtMostAFifthOfASecond) {
    Press({270, 300});
    Move({270, 420});
    ASSERT_TRUE(SwipeControls::swipeUp);
    int framesUp = 1;
    while (SwipeControls::swipeUp && framesUp < 100) {
        Frames(1);
        if (SwipeControls::swipeUp) ++framesUp;
    }
    // 12 frames are 0.2 s; the countdown by frame times can need one more frame to pass 0, and the
    // beat may fall one frame after that.
    EXPECT_LE(framesUp, 14);
    // The touch was used up by the swipe: moving on raises nothing more.
    Move({270, 600});
    EXPECT_FALSE(SwipeControls::swipeUp);
}

TEST_F(Swipes, ATouchAtTheOriginIsIgnored) {
    Press({0, 0});
    Move({0, 200});
    EXPECT_FALSE(SwipeControls::swipeUp);
    EXPECT_FALSE(SwipeControls::isDragging);
}

class Steering : public gametest::GameScenario {};

TEST_F(Steering, TheSliderSteersOnlyWhileDraggingAndReleaseZeroesIt) {
    StartLevel();
    game::CharacterMaster* player = game::Game::instance->_player.Get();
    ASSERT_NE(player, nullptr);
    game::CharacterInput* input = player->CharacterInput();
    auto* slider = GameObject::Find("MovementSlider")->GetComponent<game::CharacterMovementSlider>();
    ASSERT_NE(slider, nullptr);

    SwipeControls::isDragging = false;
    slider->SetValue(0.8f);  // the jump of the value at the first press
    EXPECT_EQ(input->Horizontal, 0.0f) << "no steering before the finger moved past the dead zone";

    SwipeControls::isDragging = true;
    slider->SetValue(-0.5f);
    EXPECT_FLOAT_EQ(input->Horizontal, -0.5f);
    Frames(10);
    EXPECT_LT(player->transform()->position().x, -0.3f) << "the rider moves towards −x";

    slider->OnPointerUp(PointerEventData{});
    EXPECT_EQ(input->Horizontal, 0.0f);
    Frames(1);  // the motor takes the new steering value in its next per-frame step
    EXPECT_FALSE(SwipeControls::isDragging);
    EXPECT_FLOAT_EQ(slider->value(), -0.5f) << "the slider's value stays where it was";
    const float x = player->transform()->position().x;
    Frames(10);
    EXPECT_NEAR(player->transform()->position().x, x, 1e-3f) << "no inertia: sideways motion stops at once";
}

}  // namespace
