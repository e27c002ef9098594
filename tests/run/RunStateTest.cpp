/*
 * Steps whole levels frame by frame and checks what a run keeps: its start, distance, score,
 * speed, coins, game over, start report and trace line. Score, distance, coins and the game over
 * flag are static in Game, so they outlive a scene unless the change of scene clears them, while
 * speed lives in the mover reached through the current Game. Stored values such as coins must be
 * set before the level loads, because the new Game reads them as it starts. Results are read after
 * the frames that produce them have run.
 */
#include "run/GameScenario.h"

#include <fstream>

#include "character/CharacterHealth.h"
#include "character/CharacterMaster.h"
#include "character/CharacterMotor.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"

using namespace engine;
using game::Game;
using game::LevelMover;

namespace {

class RunState : public gametest::GameScenario {
protected:
    // Looks the mover up through the current Game on each call, so it follows a scene change. A
    // scene must have loaded first, since Game::instance is dereferenced here.
    static LevelMover* Mover() { return Game::instance->levelMover.Get(); }
};

TEST_F(RunState, TheLevelWaitsForTheFirstPressThenDistanceAndScoreGrowBySpeedTimesTime) {
    Load("Level");
    Frames(30);
    ASSERT_TRUE(Game::instance);
    EXPECT_FALSE(Mover()->_levelStarted);
    EXPECT_FALSE(Game::instance->isLevelStarted);
    EXPECT_EQ(Game::Score, 0.0f);
    EXPECT_EQ(Mover()->transform()->position().z, 0.0f) << "the level stands still before the press";

    Press({500, 900});  // anywhere on the screen
    EXPECT_TRUE(Mover()->_levelStarted);
    EXPECT_TRUE(Game::instance->isLevelStarted);
    // Growth is measured from here and not from zero, so any distance gained while the press is
    // handled does not count.
    const float distanceAtStart = Game::DistanceTravelled;
    Frames(60);
    EXPECT_NEAR(Game::DistanceTravelled - distanceAtStart, 10.0f, 1e-3f) << "10 units per second for one second";
    // Exact equality holds because both sums add the same amounts in the same order; a bonus to
    // the score would part them.
    EXPECT_EQ(Game::Score, Game::DistanceTravelled) << "score and distance grow by the same amount";
    // The mover and the run count in the same frame in either order: at most one frame apart.
    EXPECT_NEAR(Mover()->transform()->position().z, -Game::DistanceTravelled, 10.0f / 60.0f + 1e-3f);
    EXPECT_FLOAT_EQ(Game::instance->_player->Motor()->CurrentSpeed, 7.0f) << "steering at 0.7 × the level speed";
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_FALSE(Log::Contains("rror")) << "no error lines in a plain run";
}

TEST_F(RunState, TheRampStartsAfterFifteenSecondsAndStopsOneIncrementAboveTheCeiling) {
    StartLevel();
    // 895 frames, five short of the 900 that make fifteen seconds at 60 frames per second.
    Frames(60 * 15 - 5);
    EXPECT_FLOAT_EQ(Mover()->baseLevelMoveStep, 10.0f);
    // Going from 10 to 20 by 0.001 takes about 10,000 frames; these are 14,400.
    Frames(60 * 60 * 4);  // far longer than the ramp needs at 0.001 per frame
    // The last increment is added while the speed has not yet passed 20, which leaves it at
    // 20.001. The tolerance covers the rounding of some 10,000 float additions.
    EXPECT_NEAR(Mover()->baseLevelMoveStep, 20.001f, 2e-3f);
    EXPECT_GT(Mover()->baseLevelMoveStep, Mover()->maxLevelMoveSpeed);
    const float stopped = Mover()->baseLevelMoveStep;
    Frames(10);
    EXPECT_EQ(Mover()->baseLevelMoveStep, stopped);
}

TEST_F(RunState, SpeedChangesAndResets) {
    StartLevel();
    Game& g = *Game::instance;
    // Before the ramp: the reset puts speed and ceiling to the scene's speed.
    g.ChangeLevelSpeed(2);
    // A change sets the ceiling along with the speed, so the ramp cannot carry the new speed on
    // towards the old ceiling.
    EXPECT_EQ(Mover()->baseLevelMoveStep, 2.0f);
    EXPECT_EQ(Mover()->maxLevelMoveSpeed, 2.0f);
    g.ResetLevelSpeed();
    EXPECT_EQ(Mover()->baseLevelMoveStep, 10.0f);
    EXPECT_EQ(Mover()->maxLevelMoveSpeed, 10.0f) << "the ceiling drops to the starting speed";

    // After the ramp raised the speed: the saved pair comes back.
    Mover()->baseLevelMoveStep = 14.0f;
    Mover()->maxLevelMoveSpeed = 20.0f;
    g.ChangeLevelSpeed(30);
    g.ResetLevelSpeed();
    EXPECT_EQ(Mover()->baseLevelMoveStep, 14.0f);
    EXPECT_EQ(Mover()->maxLevelMoveSpeed, 20.0f);

    // A second change before a reset overwrites the saved pair.
    g.ChangeLevelSpeed(30);
    // The first change saves 14 and 20, the second saves 30 and 30 over them, so the reset returns
    // to 30 and the 14 is lost.
    g.ChangeLevelSpeed(0);
    g.ResetLevelSpeed();
    EXPECT_EQ(Mover()->baseLevelMoveStep, 30.0f);
    EXPECT_EQ(g.GetLevelSpeed(), 30.0f);
}

TEST_F(RunState, GameOverStopsTheRunAndPlaysItsAudioOnce) {
    StartLevel();
    Frames(10);
    Game::isGameOver = true;
    // One frame lets the game notice the flag; the values read after it must then hold for 30
    // more.
    Frames(1);
    const float distance = Game::DistanceTravelled;
    const float z = Mover()->transform()->position().z;
    Frames(30);
    EXPECT_EQ(Game::DistanceTravelled, distance);
    EXPECT_EQ(Mover()->transform()->position().z, z);
    EXPECT_TRUE(Game::instance->AudioSwitch);
    auto* audio = game::AudioManager::instance.Get();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->_SFXSource && audio->_SFXSource->clip);
    // The source keeps the clip it was given last, so finding the second one shows that the
    // sequence ran to its end.
    EXPECT_EQ(audio->_SFXSource->clip->name(), "Record Scratch") << "\"Fail\", then \"Record Scratch\"";
    ASSERT_NE(AudioService::mixer(), nullptr);
    ASSERT_NE(AudioService::mixer()->targetSnapshot(), nullptr);
    EXPECT_EQ(AudioService::mixer()->targetSnapshot()->name(), "LowPass");
}

TEST_F(RunState, LeavingTheLevelClearsTheRunAndWritesTheCoinsBack) {
    // Stored before the level starts, because that is when the total is read.
    SettingsStore::SetFloat("Coins", 41.6f);
    StartLevel();
    EXPECT_EQ(Game::CoinsCollected, 42) << "the stored float, rounded";
    // 42 + 3 gives the 45 expected in the store after the scene change.
    Game::UpdateCurrency(3);
    Game::UpdateScore(25.0f);
    Game::isGameOver = true;
    Frames(5);
    Load("Level2");
    EXPECT_EQ(Game::Score, 0.0f);
    EXPECT_EQ(Game::DistanceTravelled, 0.0f);
    EXPECT_FALSE(Game::isGameOver);
    EXPECT_EQ(SettingsStore::GetFloat("Coins"), 45.0f) << "coins of a lost run stay in the total";
    EXPECT_FALSE(SettingsStore::Get().dirty()) << "on disk already, in case the program quits now";
    // The new Game needs a frame before its coin count shows the stored total.
    Frames(1);
    EXPECT_EQ(Game::CoinsCollected, 45);
    EXPECT_EQ(Game::instance->gameObject()->scene()->name(), "Level2") << "the new scene's Game takes over";
}

TEST_F(RunState, TheCoinTotalReachesTheDiskWithinASecondAndAtFocusLoss) {
    // What a kill would leave: the settings file as it is on disk.
    auto coinsOnDisk = [this] {
        // Reads the file itself, since the store in memory would also show values not yet written.
        // -1 stands for a missing file or entry, which no coin total here can equal.
        std::ifstream in(dataDir / "settings.json");
        if (!in) return -1.0f;
        const json doc = json::parse(in);
        return doc["entries"].contains("Coins") ? doc["entries"]["Coins"]["float"].get<float>() : -1.0f;
    };
    SettingsStore::SetFloat("Coins", 10.0f);
    StartLevel();
    Game::UpdateCurrency(1);
    Frames(60);
    EXPECT_EQ(coinsOnDisk(), 11.0f) << "a coin of a running level is stored within a second";

    // A coin every frame for two seconds: stored a few times, not once a frame.
    int writes = 0;
    float stored = SettingsStore::GetFloat("Coins");
    for (int i = 0; i < 120; ++i) {
        Game::UpdateCurrency(1);
        Frames(1);
        // A changed value in the store marks one write, as the running count is not stored on each
        // frame.
        if (SettingsStore::GetFloat("Coins") != stored) ++writes;
        stored = SettingsStore::GetFloat("Coins");
    }
    EXPECT_GE(writes, 2);
    EXPECT_LE(writes, 6);
    // Gives the last coins time to be stored: 11 + 120 = 131.
    Frames(60);
    EXPECT_EQ(coinsOnDisk(), 131.0f);

    // Going to the background stores the coins at once: the app may never come back.
    Game::UpdateCurrency(7);
    // No frame runs between this and the check, so the handler itself has to write 131 + 7 = 138.
    Application::focusChanged.Invoke(true);
    EXPECT_EQ(coinsOnDisk(), 138.0f);
}

TEST_F(RunState, TheFirstFrameReportsTheGameStartWithTheLevelNumber) {
#if !PD_GAME_HAS_ANALYTICS
    GTEST_SKIP() << "this build has no analytics service";
#endif
    // The level number is one more than the levels completed: 4 gives 5.
    SettingsStore::SetInt("LevelsCompleted", 4);
    Load("Level");
    Frames(2);
    EXPECT_EQ(Game::instance->currentLevel, 5);
    std::ifstream in(dataDir / "analytics.jsonl");
    std::string line;
    // Only the first line is read, so the game start must be the first report written.
    ASSERT_TRUE(std::getline(in, line)) << "the report reached the analytics service";
    const json report = json::parse(line);
    EXPECT_EQ(report["event"], "game_started");
    EXPECT_EQ(report["level"], 5);
}

TEST_F(RunState, ALevelWithoutTemplatesOrMoverReportsWhatIsMissingAndRunsOn) {
    Load("Bare");
    Frames(2);
    // Press, release and back each have to cope with the absent mover and HUD.
    Press({270, 480});
    Release({270, 480});
    Back();
    Frames(5);
    EXPECT_TRUE(Log::Contains("Game: no camera rig template is set"));
    EXPECT_TRUE(Log::Contains("Game: no HUD template is set"));
    EXPECT_TRUE(Log::Contains("Game: no LevelMover is set"));
    EXPECT_TRUE(Log::Contains("no Rigidbody on the same object"));
    ASSERT_TRUE(Game::instance);
    EXPECT_TRUE(Game::instance->_player) << "the scene's own character is used";
    EXPECT_EQ(Game::instance->GetLevelSpeed(), 0.0f);
    // The run must end within this call, as the flag is checked before another frame.
    Game::instance->_player->Health()->Hurt(true);  // no model to throw: reported, and the run still ends
    EXPECT_TRUE(Game::isGameOver);
    EXPECT_TRUE(Log::Contains("no _model to throw"));
    Frames(3);
}

TEST_F(RunState, TheTraceCarriesTheRunState) {
    StartLevel();
    Frames(3);
    // The line is returned as JSON, so no trace file has to be read back.
    const json line = Trace::WriteFrame();
    for (const char* key : {"score", "distance", "coins", "levelSpeed", "levelStarted", "isGameOver", "isWin", "isPaused",
                            "player", "panels"})
        EXPECT_TRUE(line.contains(key)) << key;
    EXPECT_EQ(line["levelStarted"], true);
    EXPECT_EQ(line["levelSpeed"], 10.0f);
    for (const char* key : {"x", "y", "z", "state", "grounded", "horizontal", "powerUp"})
        EXPECT_TRUE(line["player"].contains(key)) << key;
    EXPECT_EQ(line["player"]["state"], "Normal");
    EXPECT_TRUE(line["panels"].is_array());
}

}  // namespace
