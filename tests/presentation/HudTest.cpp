/*
 * Checks what the heads-up display shows: score text, panels, portrait, trick arrow, countdown and
 * safe area. The tests change game state, stored settings or the screen's safe area, run frames
 * and then read the interface objects. The panels follow the run state on every update, whereas
 * the trick arrow and the countdown react within the call itself. The countdown and safe area
 * tests build their own objects inside a loaded level.
 */
#include "run/GameScenario.h"

#include "character/CharacterMaster.h"
#include "character/EntityAnimator.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "presentation/NextCountdownElement.h"
#include "presentation/SafeAreaDetection.h"
#include "presentation/SafeAreaPanel.h"
#include "presentation/UserInterfaceManager.h"

using namespace engine;
using game::Game;
using game::UserInterfaceManager;

namespace {

TEST(HudScoreText, RoundsHalfToEvenWithAtLeastFourDigits) {
    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14, while 12.6 rounds up as
    // usual. Four digits is a minimum width, so 7 is padded to 0007 and 12345 stays whole.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0000"}, {7.0f, "0007"}, {12.5f, "0012"}, {13.5f, "0014"}, {12.6f, "0013"}, {12345.0f, "12345"}};
    for (const auto& [score, digits] : cases)
        EXPECT_EQ(UserInterfaceManager::ScoreText(score), std::string("Score : <color=yellow>") + digits + "</color>")
            << score;
}

class Hud : public gametest::GameScenario {
protected:
    // Looked up on each call instead of being kept, because a test may load another level and with
    // it another manager.
    static UserInterfaceManager* Manager() { return Game::instance->_userInterfaceManager.Get(); }
    static bool Shown(const char* name) {
        GameObject* go = GameObject::Find(name);
        // A name that is not found counts as not shown, and a panel under an inactive parent does
        // too.
        return go && go->activeInHierarchy();
    }
};

TEST_F(Hud, PanelsFollowTheRunState) {
    Load("Level");
    Frames(2);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_TRUE(Shown("StartPanel")) << "the start panel waits for the first press";
    Press({270, 480});
    Release({270, 480});
    EXPECT_FALSE(Shown("StartPanel"));
    Game::instance->ChangeLevelSpeed(0);  // hold the score still
    // Written straight into the game's state; one frame later the labels must have picked it up,
    // with 12.5 rounded to 0012.
    Game::Score = 12.5f;
    Game::CoinsCollected = 3;
    Frames(1);
    EXPECT_EQ(Manager()->distanceTravelledText->text, "Score : <color=yellow>0012</color>");
    EXPECT_EQ(Manager()->coinsCollectedText->text, "3");

    Back();
    Frames(1);
    EXPECT_TRUE(Shown("PausePanel"));
    Back();
    Frames(1);
    EXPECT_FALSE(Shown("PausePanel"));

    // Switched on by hand without a win, to show that the next update overrules it.
    GameObject::Find("HUD")->transform()->Find("WinPanel")->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_FALSE(Shown("WinPanel")) << "a panel the state does not ask for is hidden again";
    Game::isGameOver = true;
    Frames(1);
    EXPECT_TRUE(Shown("GameOverPanel"));
}

TEST_F(Hud, ThePortraitFollowsTheStoredPlayerIdAndAnUnknownIdIsReported) {
    // Stored before the level loads, because the portrait is chosen as the level comes up. The ID
    // is the index into the sprite list.
    SettingsStore::SetInt("PlayerID", 1);
    Load("Level");
    Frames(2);
    ASSERT_TRUE(Manager()->_characterPortraitImage);
    EXPECT_EQ(Manager()->_characterPortraitImage->sprite, Manager()->_characterPortraitSprites[1]);

    // There is no sprite at index 7; the ID must be reported, not used as an index. A second level
    // is loaded so that the new value is read.
    SettingsStore::SetInt("PlayerID", 7);
    Load("Level2");
    Frames(2);
    EXPECT_TRUE(Log::Contains("no portrait for PlayerID 7"));
}

TEST_F(Hud, TheTrickArrowFloatsAboveTheRampUntilHidden) {
    StartLevel();
    Frames(2);
    GameObject* arrow = Manager()->_buttonPrompt.Get();
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->activeSelf());
    const vec3 ramp(0.0f, 0.0f, 20.0f);
    Manager()->MoveTrickArrow(ramp);
    EXPECT_TRUE(arrow->activeSelf());
    const vec3 screen = Camera::main()->WorldToScreenPoint(ramp);
    EXPECT_NEAR(arrow->transform()->position().x, screen.x, 0.01f);
    // The arrow sits 175 above the ramp's screen position. No frame has run since the call, so
    // MoveTrickArrow places it at once.
    EXPECT_NEAR(arrow->transform()->position().y, screen.y + 175.0f, 0.01f);
    Manager()->HideTrickArrow();
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(Hud, TheCountdownHandsOverLabelByLabelAndGoHidesItsTarget) {
    Load("Level");
    Frames(2);
    // A chain built in code the way the HUD template builds it: "3" → "2" → "One!" → "Go!" → hide the root.
    GameObject* root = GameObject::Create("Countdown");
    const char* names[] = {"3", "2", "One!", "Go!"};
    GameObject* labels[4];
    for (int i = 0; i < 4; ++i) {
        labels[i] = GameObject::Create(names[i], root->transform());
        // Only the first label starts active; the others wait for their predecessor to switch them
        // on.
        labels[i]->SetActive(i == 0);
    }
    game::NextCountdownElement* elements[4];
    // A second loop, because each element points to the label after it, which does not exist yet
    // while the first loop runs.
    for (int i = 0; i < 4; ++i) {
        elements[i] = labels[i]->AddComponent<game::NextCountdownElement>();
        // The last element has no successor and gets the root as its target, the one it hides
        // instead of showing.
        elements[i]->_elementToEnable = i < 3 ? labels[i + 1] : root;
    }
    Frames(1);
    EXPECT_TRUE(root->activeSelf()) << "\"Go!\" is inactive, so its first frame has not come yet";
    for (int i = 0; i < 3; ++i) {
        elements[i]->EnableNextElement();
        EXPECT_FALSE(labels[i]->activeSelf());
        EXPECT_TRUE(labels[i + 1]->activeSelf());
        // On the last pass this is the first frame of "Go!", which is what hides the root.
        Frames(1);
    }
    EXPECT_FALSE(root->activeSelf()) << "\"Go!\" hides its target on its first frame";
    root->SetActive(true);
    // Called directly, the last element does the same without waiting for a frame: it hides its
    // target and its own label.
    elements[3]->EnableNextElement();
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(labels[3]->activeSelf());
}

TEST_F(Hud, SafeAreaPanelsFollowTheSafeAreaOnceTheWatcherHasSettled) {
    Load("Level");
    GameObject* watcher = GameObject::Create("SafeArea");
    watcher->AddComponent<game::SafeAreaDetection>();
    GameObject* panelObject = GameObject::Create("Panel", GameObject::Find("HUD")->transform());
    // Swapped before the panel component is added, since the anchors it sets belong to a
    // RectTransform.
    panelObject->ReplaceTransform<RectTransform>();
    auto* panel = panelObject->AddComponent<game::SafeAreaPanel>();
    Frames(2);
    EXPECT_EQ(panel->_anchorMin, vec2(0.0f));
    EXPECT_EQ(panel->_anchorMax, vec2(1.0f));

    Screen::SetSafeArea({0, 54, 540, 852});  // a notch above, a bar below
    // Only 32 frames have run in total, about half a second; the next 100 take it to 2.2 s, past
    // the settling time.
    Frames(30);
    EXPECT_EQ(panel->_anchorMin, vec2(0.0f)) << "nothing moves during the watcher's first 2 s";
    Frames(100);
    // The area starts 54 above the bottom and is 852 high, so it ends at 906. Divided by the
    // screen height of 960 this gives anchors of about 0.056 and 0.944.
    EXPECT_NEAR(panel->_anchorMin.y, 54.0f / 960.0f, 1e-5f);
    EXPECT_NEAR(panel->_anchorMax.y, 906.0f / 960.0f, 1e-5f);
    // The panel's stored values must also have reached the real rectangle; the transform is
    // fetched afresh because it was replaced above.
    auto* rect = dynamic_cast<RectTransform*>(panelObject->transform());
    EXPECT_EQ(rect->anchorMin(), panel->_anchorMin);
    EXPECT_EQ(rect->anchorMax(), panel->_anchorMax);
}

}  // namespace
