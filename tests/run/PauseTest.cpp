/*
 * Drives pausing in a running level from two sides, the back key and the application's focus
 * event, and reads the outcome from the game's paused flag and the global time scale. The back key
 * toggles, while losing focus only ever pauses. Both need a started level, so a tap comes first.
 */
#include "run/GameScenario.h"

#include "engine/core/Application.h"
#include "run/PauseManager.h"

using namespace engine;
using game::Game;

namespace {

class Pause : public gametest::GameScenario {};

TEST_F(Pause, TheBackKeyPausesAndResumesButNotAfterGameOver) {
    StartLevel();
    Back();
    EXPECT_TRUE(Game::instance->isPaused());
    EXPECT_EQ(Time::timeScale, 0.0f);
    const float distance = Game::DistanceTravelled;
    Frames(30);
    EXPECT_EQ(Game::DistanceTravelled, distance) << "a paused game stands still";
    Back();
    EXPECT_FALSE(Game::instance->isPaused());
    EXPECT_EQ(Time::timeScale, 1.0f);

    // Set directly instead of playing until the run is lost.
    Game::isGameOver = true;
    Back();
    EXPECT_FALSE(Game::instance->isPaused()) << "no toggle once the run is lost";
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST_F(Pause, LosingFocusWhileRunningPausesAndFlushesTheSettings) {
    Load("Level");
    Frames(2);
    // Here true means that focus was lost and false that it came back.
    Application::focusChanged.Invoke(true);
    EXPECT_FALSE(Game::instance->isPaused()) << "nothing to pause before the level has started";

    Press({270, 480});
    Release({270, 480});
    // Leaves an unsaved change, so the dirty check below has something to prove.
    SettingsStore::SetInt("Probe", 7);
    Application::focusChanged.Invoke(true);
    EXPECT_TRUE(Game::instance->isPaused());
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_FALSE(SettingsStore::Get().dirty()) << "written at once, not at the end of the frame";
    Application::focusChanged.Invoke(false);
    Frames(5);
    EXPECT_TRUE(Game::instance->isPaused()) << "coming back leaves it paused";
    Application::focusChanged.Invoke(true);
    EXPECT_TRUE(Game::instance->isPaused()) << "a second loss does not resume";
}

}  // namespace
