// The goal, the win cutscene and the end panels, played in the pickups fixture level.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "character/CharacterHealth.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Reflection.h"
#include "engine/services/Analytics.h"
#include "engine/timeline/Director.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "pickups/Cutscene.h"
#include "pickups/GameOver.h"
#include "pickups/Goal.h"
#include "pickups/PickupScenario.h"
#include "presentation/UserInterfaceManager.h"
#include "run/LoadingHandler.h"
#include "run/PauseManager.h"

using namespace engine;
using game::Game;
using game::GameOver;
using game::Goal;

namespace {

// A goal test builds its own goal and end panel in the running level, plays frames past the touch,
// then reads the outcome from the Game statics, the panel's labels and the analytics file.
class GoalScenario : public pickuptest::PickupScenario {
protected:
    void SetUp() override {
        // The base set-up has to come first: it points the content root at the pickups fixture and
        // loads the scene that StartPickups then starts afresh.
        PickupScenario::SetUp();
        StartPickups(2);
    }

    // The shipped goal, carried by the moving level, `ahead` units in front of the rider.
    Goal* PlaceGoal(float ahead) {
        GameObject* level = GameObject::Find("Level");
        // Being a child of the level makes the goal come closer as the level moves, unlike a
        // pickup from Spawn, which sits at the scene root. The position is set after parenting,
        // measured from where the rider is now.
        GameObject* go = Instantiate(Assets::Load<Template>("templates/pickups/Goal")->root(), level->transform());
        go->transform()->SetPosition(Beside({0, 0, ahead}));
        return go->GetComponent<Goal>();
    }
    // Moves the goal onto the rider, as the level would.
    void Reach(Goal* goal) { goal->transform()->SetPosition(Beside({0, 0, 0.3f})); }

    // An end panel made the way the HUD holds one: inactive, with its labels and buttons.
    static GameOver* MakePanel(bool win) {
        GameObject* panel = GameObject::Create(win ? "TestWinPanel" : "TestOverPanel");
        // Switched off before GameOver is added, because showing a panel is what makes it report
        // and fill its labels. The flag, texts and buttons below must be in place by then.
        panel->SetActive(false);
        auto* over = panel->AddComponent<GameOver>();
        over->_isWinScreen = win;
        auto label = [&](const char* name) { return GameObject::Create(name, panel->transform())->AddComponent<Text>(); };
        auto button = [&](const char* name) { return GameObject::Create(name, panel->transform())->AddComponent<Button>(); };
        over->_scoreText = label("Score");
        over->_distanceTravelledText = label("Distance");
        over->_coinsCollectedText = label("Coins");
        over->_levelText = label("Level");
        over->_restartButton = button("Restart");
        over->_returnToMenuButton = button("Menu");
        over->_winButton = button("Next");
        return over;
    }

    // Reads the whole analytics file again on each call, one JSON object per line in the order
    // written, so back() is the newest report. A file that can't be opened gives an empty list, so
    // callers check the count before using back().
    std::vector<json> Reports() const {
        std::vector<json> lines;
        std::ifstream in(Analytics::filePath());
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
    int FinishedReports() const {
        int n = 0;
        // The comparison adds 1 for a finished run and 0 for other events. Reports from earlier
        // rounds of a test stay in the file, so a test that restarts the level compares against a
        // count taken beforehand.
        for (const json& r : Reports()) n += r["event"] == "game_finished";
        return n;
    }
};

TEST_F(GoalScenario, WinningCountsTheLevelOnlyWhenTheKeyExistsAndTheWinPanelNamesIt) {
    struct Case {
        bool stored;
        int before;
        const char* line;
    };
    // With 4 stored, the panel names level 5 and 5 is saved. Without the key the panel still says
    // level 1, but no key is created. At the largest int, adding one would overflow, so both the
    // label and the stored value stay put.
    const Case cases[] = {{true, 4, "Level 5 Complete!"},
                          {false, 0, "Level 1 Complete!"},
                          {true, std::numeric_limits<int>::max(), "Level 2147483647 Complete!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? "key stored" : "key missing");
        if (c.stored) SettingsStore::SetInt("LevelsCompleted", c.before);
        else SettingsStore::DeleteKey("LevelsCompleted");
        // The setting is prepared before the level starts. The wrapper matters because a failed
        // ASSERT inside StartPickups leaves just that helper, and the loop would go on with a null
        // rider.
        ASSERT_NO_FATAL_FAILURE(StartPickups(2));
        const int reportsBefore = FinishedReports();
        // Added to the running total rather than assigned, since the report is expected to hold
        // the gain of this level, 3, whatever the count was at its start.
        Game::CoinsCollected += 3;  // coins gained in this level
        Goal* goal = PlaceGoal(30.0f);
        GameOver* panel = MakePanel(true);
        // The goal spends its first frame 30 units away, so it takes its starting distance there
        // and not against the rider.
        Frames(1);
        Reach(goal);
        Frames(1);
        EXPECT_TRUE(goal->isInteracted());
        EXPECT_EQ(Game::instance->levelMover->baseLevelMoveStep, 0.0f) << "the level stops at the goal";
        // At 60 frames a second, 61 frames since the touch are about 1 s, short of the two-second
        // delay. The 65 that follow make 126 frames, or 2.1 s, just past it.
        Frames(60);
        EXPECT_FALSE(Game::isWin) << "the win waits _winScreenDelayTime";
        Frames(65);
        ASSERT_TRUE(Game::isWin);
        // Shown after isWin is set, because the panel reports a finished run when it is switched
        // on.
        panel->gameObject()->SetActive(true);
        Frames(2);
        EXPECT_EQ(panel->_levelText->text, c.line);
        EXPECT_EQ(SettingsStore::HasKey("LevelsCompleted"), c.stored);
        if (c.stored) {
            EXPECT_EQ(SettingsStore::GetInt("LevelsCompleted"), c.before == std::numeric_limits<int>::max() ? c.before : c.before + 1)
                << "counted, and never wrapped";
            // Fatal on purpose: the next two lines take back() of the list, which must not be
            // empty.
            ASSERT_EQ(FinishedReports(), reportsBefore + 1);
            EXPECT_EQ(Reports().back()["success"], true);
            EXPECT_EQ(Reports().back()["value"], 3) << "the coins gained in this level";
        } else {
            EXPECT_EQ(FinishedReports(), reportsBefore) << "nothing is reported without the key";
        }
    }
}

TEST_F(GoalScenario, TheGoalBarStaysAtZeroForThreeSecondsThenFillsTowardsTheGoal) {
    // With the goal 100 units off, the progress is simply the units travelled divided by 100.
    Goal* goal = PlaceGoal(100.0f);
    Frames(1);
    EXPECT_NEAR(Game::DistanceTravelled, goal->startPosition, 0.2f) << "the goal seeds the run's distance";
    auto* bar = Game::instance->_userInterfaceManager->_goalSlider.Get();
    ASSERT_NE(bar, nullptr);
    // 171 frames in all are 2.85 s, so the three seconds of standing at zero are not over,
    // although the goal has already moved.
    Frames(170);  // the level has moved the goal 28 units closer
    EXPECT_EQ(goal->distanceToPlayer, 0.0f);
    EXPECT_EQ(bar->value(), 0.0f);
    // Now 191 frames, about 3.2 s. At 10 units a second the goal has come some 32 units closer,
    // which gives a progress near 0.32, inside the bounds below.
    Frames(20);
    EXPECT_GT(goal->distanceToPlayer, 0.25f);
    EXPECT_LT(goal->distanceToPlayer, 0.4f);
    EXPECT_NEAR(bar->value(), goal->distanceToPlayer, 0.01f) << "the bar shows the goal's progress";
    // Jumps over the rest of the way: no distance is left between rider and goal, so the fraction
    // becomes 1.
    goal->transform()->SetPosition(Beside({0, 0, 0}));
    Frames(2);
    EXPECT_NEAR(bar->value(), 1.0f, 0.01f) << "full when the rider is where the goal started";
}

TEST_F(GoalScenario, TheGoalWinsWhileInvincibleOrTricking) {
    for (int trick = 0; trick < 2; ++trick) {
        SCOPED_TRACE(trick ? "tricking" : "invincible");
        ASSERT_NO_FATAL_FAILURE(StartPickups(2));
        // Set after the restart, which brings in a new rider. The 10 s of invincibility outlast
        // the 127 frames (2.1 s) of this round, so the rider is still protected when the win
        // comes.
        if (trick) player->UpdateState(game::CharacterState::Trick);
        else player->Health()->SetInvincible(10.0f);
        Goal* goal = PlaceGoal(30.0f);
        Frames(1);
        Reach(goal);
        Frames(1);
        ASSERT_TRUE(goal->isInteracted());
        Frames(125);
        EXPECT_TRUE(Game::isWin);
        EXPECT_FALSE(Game::isGameOver);
        EXPECT_TRUE(goal) << "the goal is not smashed like a hazard";
    }
}

TEST_F(GoalScenario, TheGameOverPanelReportsTheFailedRunEachTimeItIsShownWhileTheRunIsOver) {
    GameOver* panel = MakePanel(false);
    // No frame runs in this test after the set-up, so the score and distance stay exactly as set
    // here. Both end in .5 above an even number: 1234.5 becomes 1234 and 88.5 becomes 88, where
    // rounding halves up would give 1235 and 89.
    Game::Score = 1234.5f;
    Game::DistanceTravelled = 88.5f;
    panel->gameObject()->SetActive(true);
    panel->gameObject()->SetActive(false);
    EXPECT_EQ(FinishedReports(), 0) << "a panel shown during the run reports nothing";
    Game::instance->ChangeLevelSpeed(0);
    Game::isGameOver = true;
    // The earlier showing left no report, so the count equals the number of showings since the run
    // ended: 1, then 2. A panel hidden and shown again reports again.
    for (int shown = 1; shown <= 2; ++shown) {
        panel->gameObject()->SetActive(true);
        EXPECT_EQ(FinishedReports(), shown);
        EXPECT_EQ(Reports().back()["success"], false);
        EXPECT_EQ(Reports().back()["value"], 0);
        panel->gameObject()->SetActive(false);
    }
    EXPECT_EQ(panel->_scoreText->text, "1234") << "halves to even";
    EXPECT_EQ(panel->_distanceTravelledText->text, "88 m");
    EXPECT_EQ(panel->_coinsCollectedText->text, std::to_string(Game::CoinsCollected));
}

TEST_F(GoalScenario, TheWinCutsceneBindsTheRiderAndSetsTheWinAfterItsDuration) {
    GameObject* cutsceneObject = GameObject::Create("WinCutscene");
    auto* director = cutsceneObject->AddComponent<Director>();
    director->playableAsset = Assets::Load<TimelineAsset>("assets/timelines/WinCutscene.json");
    ASSERT_NE(director->playableAsset, nullptr);
    auto* cutscene = cutsceneObject->AddComponent<game::Cutscene>();
    auto* cam = GameObject::Create("CloseUp", cutsceneObject->transform())->AddComponent<VirtualCamera>();
    cam->priority = 50;
    cutscene->_cutsceneCameras.push_back(cam);
    Goal* goal = PlaceGoal(30.0f);
    // Assigned before the goal's first frame, which is what switches the cutscene object and its
    // cameras off until the win.
    goal->_winCutscene = cutscene;
    Frames(1);
    EXPECT_FALSE(cutsceneObject->activeSelf()) << "the goal's first frame leaves the cutscene off";
    EXPECT_FALSE(cam->gameObject()->activeSelf());
    Reach(goal);
    Frames(1);
    EXPECT_TRUE(cutsceneObject->activeSelf());
    EXPECT_TRUE(cam->gameObject()->activeSelf());
    EXPECT_EQ(cam->lookAt.Get(), player->characterHead.Get()) << "the cameras aim at the rider's head";
    EXPECT_EQ(director->state(), PlayState::Playing);
    // The fixture's rider has no animator, which the cutscene names; the shipped tutorial's rider
    // is bound (the tutorial run by the autopilot has no error line).
    bool named = false;
    // The captured log is searched for part of the message, so its other wording may change
    // without breaking the test.
    for (const auto& e : Log::Captured()) named |= e.text.find("the rider has no animator") != std::string::npos;
    EXPECT_TRUE(named);

    // A pause in the middle freezes the cutscene and the pending win.
    Frames(60);
    const double at = director->time;
    Game::instance->pauseManager->TogglePause();
    // Five seconds of frames, twice the 2.5 s the cutscene still has to run. Had the pause missed
    // either the director or the pending win, one of the two checks below would fail.
    Frames(300);
    EXPECT_EQ(director->time, at);
    EXPECT_FALSE(Game::isWin);
    Game::instance->pauseManager->TogglePause();
    // Paused frames don't count, so 201 have played since the touch, 3.35 s of the 3.5 s. With 15
    // more it is 216 frames, 3.6 s, and the win is set.
    Frames(140);
    EXPECT_FALSE(Game::isWin) << "3.5 s of cutscene, not the 2-second delay";
    Frames(15);
    EXPECT_TRUE(Game::isWin);
}

}  // namespace

namespace {

// The end panels' buttons in the game fixture's flow scenes, whose levels carry a LoadingHandler.
class EndPanelButtons : public gametest::GameScenario {
protected:
    void SetUp() override {
        GameScenario::SetUp();
        // LevelB stands right after LevelA here, and it is the scene the Next button is expected
        // to load from LevelA.
        SceneManager::Get().SetSceneList({"Startup", "Menu", "LevelA", "LevelB", "LevelC", "Endless"});
    }
};

TEST_F(EndPanelButtons, NextRestartAndMainMenuLoadTheirScenes) {
    struct Case {
        const char* button;
        const char* scene;
    };
    const Case cases[] = {{"Next", "LevelB"}, {"Restart", "LevelA"}, {"Menu", "Menu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Started anew for each button, since the click of the previous round replaced the level
        // and its panel with it.
        StartLevel("LevelA");
        Frames(2);
        GameObject* panel = GameObject::Create("WinPanel");
        panel->SetActive(false);
        auto* over = panel->AddComponent<GameOver>();
        over->_isWinScreen = true;
        over->_winButton = GameObject::Create("Next", panel->transform())->AddComponent<Button>();
        over->_restartButton = GameObject::Create("Restart", panel->transform())->AddComponent<Button>();
        over->_returnToMenuButton = GameObject::Create("Menu", panel->transform())->AddComponent<Button>();
        panel->SetActive(true);
        Frames(2);
        // The panel is destroyed together with its scene. A Ref turns false when that happens,
        // while the raw pointer would dangle.
        const Ref<GameObject> shown(panel);
        panel->transform()->Find(c.button)->gameObject()->GetComponent<Button>()->Click();
        // Loading takes a varying number of frames, so the loop stops as soon as the panel is
        // gone. After 240 frames, 4 s, it gives up and the check below fails.
        for (int i = 0; i < 240 && shown; ++i) Frames(1);
        EXPECT_FALSE(shown) << "the level was replaced";
        EXPECT_EQ(SceneManager::Get().activeSceneName(), c.scene);
    }
}

}  // namespace
