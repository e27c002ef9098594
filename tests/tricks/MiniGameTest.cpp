// The five mini-games played through the pointer: each one's correct and wrong actions, the combo
// and its cap, the score, and what renews the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "character/SwipeControls.h"
#include "tricks/ButtonMashingTrick.h"
#include "tricks/OrderedButtons.h"
#include "tricks/RhythmButtons.h"
#include "tricks/SwipeButtons.h"
#include "tricks/TrickScenario.h"

using namespace engine;
using game::TrickTypes;

namespace {

const char* kMax = game::TrickSegment::kMaxComboText;
// ComboLabel(3) gives "x <size=110%>3</size>".
std::string ComboLabel(int n) { return "x <size=110%>" + std::to_string(n) + "</size>"; }

class MiniGame : public tricktest::TrickScenario {
protected:
    template <typename T>
    T* Play(TrickTypes type) {
        StartLab();
        Launch(type);
        Seconds(0.5);
        Frames(1);
        return dynamic_cast<T*>(Trick()->CurrentSegment());
    }
    // The segment at that entry of the rider's list, started as the controller starts a random one.
    template <typename T>
    T* Start(int entry) {
        StartLab();
        game::TrickSegmentData& data = Trick()->_trickSegmentData[static_cast<std::size_t>(entry)];
        // Skips the launch: the entry's instance is activated and its segment started directly.
        data._instance->SetActive(true);
        data.trickSegment->OnTrickSegmentStart(Player());
        Frames(1);
        return dynamic_cast<T*>(data.trickSegment.Get());
    }
};

TEST_F(MiniGame, ButtonMashingScoresEveryTapUpToTheCap) {
    auto* mash = Play<game::ButtonMashingTrick>(TrickTypes::ButtonMashing);
    ASSERT_NE(mash, nullptr);
    EXPECT_FALSE(Hud()->activeSelf());
    GameObject* button = mash->_currentTrickButton.Get();
    ASSERT_TRUE(button && button->activeInHierarchy());
    EXPECT_NE(button, mash->_trickButtons[0]->gameObject()) << "the level's first choice is never button 0";
    // The total is 20 times the current combo, capped at 100, and not a running sum. That is why
    // the first tap after the combo is lost shows 20 again, and not 120.
    const int expected[] = {20, 40, 60, 80, 100, 100, 100};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const int sound = Audio()->trickSuccess;
        Tap(Centre(button));
        EXPECT_EQ(mash->totalScoreEarned, expected[i]);
        // Taps one to five show their number. The score is already at its cap on the fifth, but
        // the text changes to the maximum only on the sixth.
        EXPECT_EQ(mash->_currentComboText->text, i < 5 ? ComboLabel(i + 1) : std::string(kMax));
        EXPECT_EQ(mash->_scoreText->text, "+ " + std::to_string(expected[i]));
        EXPECT_TRUE(mash->_explosion->activeSelf()) << "the burst shows on the button";
        EXPECT_EQ(Audio()->trickSuccess, std::min(sound + 1, 6)) << "the trick sounds rise";
    }
    // Left alone, the button's life runs out and a different one takes over with the combo at 0.
    Seconds(2.0);
    EXPECT_NE(mash->_currentTrickButton.Get(), button);
    EXPECT_EQ(mash->currentClickCombo, 0);
    EXPECT_EQ(mash->totalScoreEarned, 100) << "the score stays until the next tap";
    EXPECT_EQ(Audio()->trickSuccess, 0);
    Tap(Centre(mash->_currentTrickButton.Get()));
    EXPECT_EQ(mash->totalScoreEarned, 20);
    // The segment closed and started again begins afresh.
    mash->OnTrickSegmentEnd();
    EXPECT_EQ(mash->totalScoreEarned, 0);
    EXPECT_EQ(mash->_currentComboText->text, "");
    EXPECT_TRUE(Hud()->activeSelf());
}

TEST_F(MiniGame, ButtonMashingButtonsShrinkOverTheirLifeButNotWhilePulsing) {
    auto* mash = Play<game::ButtonMashingTrick>(TrickTypes::ButtonMashing);
    ASSERT_NE(mash, nullptr);
    GameObject* button = mash->_currentTrickButton.Get();
    Seconds(0.75);
    const float half = button->transform()->localScale().x;
    // 1 - 0.75 / 1.95 is about 0.615. The tolerance of 0.03 corresponds to roughly 0.06 seconds of
    // the button's life.
    EXPECT_NEAR(half, 1.0f - 0.75f / 1.95f, 0.03f);
    // A long pulse holds the life and the size.
    mash->_increaseButtonDelay = 0.5f;
    Tap(Centre(button));
    Seconds(0.3);
    EXPECT_TRUE(mash->_isButtonPulsing);
    // The waits add up to 0.75 + 0.3 + 0.9 = 1.95 seconds, the full life. The button is still
    // there only because the time spent pulsing was not counted.
    Seconds(0.9);
    EXPECT_EQ(mash->_currentTrickButton.Get(), button) << "the pulse held the button's life";
    mash->OnTrickSegmentEnd();
    EXPECT_FALSE(mash->_isButtonPulsing);
    EXPECT_FLOAT_EQ(button->transform()->localScale().x, 1.0f);
}

TEST_F(MiniGame, OrderedButtonsAreTappedLowestFirst) {
    auto* ordered = Play<game::OrderedButtons>(TrickTypes::OrderedButtons);
    ASSERT_NE(ordered, nullptr);
    Frames(20);
    ASSERT_EQ(static_cast<int>(ordered->_numbersInUse.size()), ordered->_numberOfButtons);
    // Reads each button's number from its object name. The names change when a round is completed,
    // so the list has to be built again after that.
    auto buttonsByNumber = [&] {
        std::vector<std::pair<int, GameObject*>> out;
        for (const auto& b : ordered->_trickButtons) out.push_back({std::stoi(b->gameObject()->name), b->gameObject()});
        std::sort(out.begin(), out.end());
        return out;
    };
    auto sorted = buttonsByNumber();
    for (std::size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(sorted[i].second->GetComponentInChildren<Text>()->text, std::to_string(sorted[i].first)) << "the label shows the number";
    // Out of order: wrong, nothing hidden, the lowest still expected.
    const std::size_t shakes = Shakes();
    Tap(Centre(sorted.back().second));
    EXPECT_TRUE(SfxIs("Locked"));
    EXPECT_GT(Shakes(), shakes);
    EXPECT_TRUE(sorted.back().second->activeSelf());
    EXPECT_EQ(ordered->_currentNumberInSequence, 0);
    // Cleared so that the check after the loop passes only if these taps set a clip.
    Audio()->_coinSource->clip.reset();
    int expected = 0;
    for (auto& [number, button] : sorted) {
        SCOPED_TRACE(number);
        Tap(Centre(button));
        expected = std::min(expected + 20, 100);
        EXPECT_EQ(ordered->totalScoreEarned, expected);
        // Comparing addresses picks out the last element. It is left out because its tap completes
        // the round, which brings all buttons back.
        if (&button != &sorted.back().second) {
            EXPECT_FALSE(button->activeSelf()) << "a tapped button hides";
        }
    }
    EXPECT_TRUE(Audio()->_coinSource->clip) << "the coin sound once all are tapped";
    Frames(20);
    sorted = buttonsByNumber();
    for (auto& entry : sorted) EXPECT_TRUE(entry.second->activeSelf()) << "all back with new numbers";
    Tap(Centre(sorted.front().second));
    EXPECT_EQ(ordered->totalScoreEarned, 100) << "the combo carries over the new numbering";
    EXPECT_EQ(ordered->_currentComboText->text, kMax);
}

TEST_F(MiniGame, RhythmTapsScoreOnlyOnTheMarker) {
    auto* rhythm = Play<game::RhythmButtons>(TrickTypes::Rhythm);
    ASSERT_NE(rhythm, nullptr);
    // Stricter than the game's own overlap test: the centres must also be within 20 units, so the
    // tap does not depend on a borderline overlap.
    auto onMarker = [&] {
        GameObject* b = rhythm->_currentTrickButton.Get();
        return b && b->activeInHierarchy() &&
               game::RhythmButtons::IsOverlapping(dynamic_cast<RectTransform*>(b->transform()), rhythm->_centerPoint.Get()) &&
               math::Length(Centre(b) - Centre(rhythm->_centerPoint->gameObject())) < 20.0f;
    };
    // Gives up after 300 frames and returns the final state, so a button that never arrives fails
    // the ASSERT instead of hanging the test.
    auto waitFor = [&](auto ready) {
        for (int i = 0; i < 300 && !ready(); ++i) Frames(1);
        return ready();
    };
    // Off the marker: a wrong action, and another button sets off.
    ASSERT_TRUE(waitFor([&] { return rhythm->_currentTrickButton && rhythm->_currentTrickButton->activeInHierarchy() && !onMarker(); }));
    Tap(Centre(rhythm->_currentTrickButton.Get()));
    EXPECT_TRUE(SfxIs("Locked"));
    EXPECT_EQ(rhythm->totalScoreEarned, 0);
    // The fifth hit reaches 100 and resets the combo, so the sixth scores 20. Button mashing
    // differs here: it stays at 100.
    const int expected[] = {20, 40, 60, 80, 100, 20};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(waitFor(onMarker));
        Tap(Centre(rhythm->_currentTrickButton.Get()));
        EXPECT_EQ(rhythm->totalScoreEarned, expected[i]);
        if (i == 4) {
            EXPECT_EQ(rhythm->_currentComboText->text, kMax) << "the fifth hit shows MAX and the combo starts again";
        }
        Frames(15);
    }
}

TEST_F(MiniGame, SwipesFollowTheRealArrowAmongRenewingDecoys) {
    auto* swipe = Start<game::SwipeButtons>(3);
    ASSERT_NE(swipe, nullptr);
    const vec2 from(270, 330);
    // Entry i is the swipe that matches _trickButtons[i]. Opposite directions sit in pairs, 0 with
    // 1 and 2 with 3, so arrow ^ 1 below gives the wrong way: 2 becomes 3 and 3 becomes 2.
    // Reordering either list breaks this.
    const vec2 directions[4] = {{-150, 0}, {150, 0}, {0, -150}, {0, 150}};
    auto shown = [&] {
        for (int i = 0; i < 4; ++i)
            if (swipe->_trickButtons[static_cast<std::size_t>(i)]->gameObject() == swipe->_currentTrickButton.Get()) return i;
        // No match gives -1, which must not be used as an index; hence the ASSERT before the first
        // swipe.
        return -1;
    };
    // The wrong way: the arrow stays, the combo goes.
    int arrow = shown();
    ASSERT_GE(arrow, 0);
    Swipe(from, directions[arrow ^ 1]);
    Seconds(0.3);
    EXPECT_TRUE(SfxIs("Locked"));
    EXPECT_EQ(shown(), arrow);
    EXPECT_EQ(swipe->totalScoreEarned, 0);
    int expected = 0;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Looked up again on each pass, because a correct swipe replaces the arrow.
        arrow = shown();
        Swipe(from, directions[arrow]);
        Seconds(0.35);
        // As with the rhythm buttons, the combo starts over after the fifth success: 20, 40, 60,
        // 80, 100, then 20.
        expected = i == 5 ? 20 : expected + 20;
        EXPECT_EQ(swipe->totalScoreEarned, expected);
        EXPECT_NE(shown(), arrow) << "a new arrow after a correct swipe";
    }
    // A tap on the arrow does nothing.
    const int score = swipe->totalScoreEarned;
    Tap(Centre(swipe->_currentTrickButton.Get()));
    Seconds(0.3);
    EXPECT_EQ(swipe->totalScoreEarned, score);
    // Without swipes the decoys' drift renews the whole picture every 1.5 s.
    const vec2 at = Centre(swipe->_currentTrickButton.Get());
    const vec2 decoy = Centre(swipe->_fakeArrows[0]->gameObject());
    // Set to a nonzero value so that the reset to 0 can be seen.
    Audio()->trickSuccess = 3;
    Seconds(1.6);
    // A change in either position is enough, as a renewal might leave one of the two where it was.
    EXPECT_TRUE(Centre(swipe->_currentTrickButton.Get()) != at || Centre(swipe->_fakeArrows[0]->gameObject()) != decoy);
    EXPECT_EQ(Audio()->trickSuccess, 0) << "a renewal restarts the trick sounds";
    EXPECT_EQ(swipe->totalScoreEarned, score) << "but not the score";
}

}  // namespace
