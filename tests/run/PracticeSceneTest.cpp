// The practice slope (the shipped tutorial without its lessons), played headless through the
// program's own loop with a recorded input: start, steer, jump, pause and resume, then a death.
// The frame trace must tell the story.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "app/App.h"
#include "character/CharacterHealth.h"
#include "character/CharacterMaster.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "run/Game.h"
#include "support/PlainSlope.h"

using namespace engine;

namespace {

// Stands in for a hazard: hurts the rider once, at a chosen frame.
class PracticeHurtProbe : public Behaviour {
public:
    // The name "frame" here is the key the test writes under "fields" in the scene's JSON; that is
    // how the number 330 reaches the probe.
    static void Describe(Schema<PracticeHurtProbe>& s) { s.Field("frame", &PracticeHurtProbe::frame); }
    long frame = 0;
    void Update() override {
        // Testing for equality gives one hit at most. If the game or its player is absent on that
        // frame, the hit is dropped and not tried again later.
        if (Time::frameCount != frame || !game::Game::instance || !game::Game::instance->_player) return;
        if (game::CharacterHealth* health = game::Game::instance->_player->Health()) health->Hurt(true);
    }
};
// Without the registration the scene file could not name this type by its string.
REGISTER_BEHAVIOUR(PracticeHurtProbe);

// The trace holds one JSON document per line, in frame order, so the index into the result serves
// as the frame number. A line that is not valid JSON throws and fails the test.
std::vector<json> ReadTrace(const std::string& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// A line without a panel list counts as showing none. The check comes first because a const json
// may not be indexed with a key it lacks.
bool HasPanel(const json& line, const std::string& name) {
    if (!line.contains("panels")) return false;
    for (const auto& p : line["panels"])
        if (p == name) return true;
    return false;
}

TEST(PracticeScene, PlaysThroughStartSteeringJumpPauseAndDeath) {
    namespace fs = std::filesystem;
    // The process id keeps runs side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("pd_practice_scene_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The test works on a copy because it replaces the scene list and adds two scenes.
    fs::copy(PD_CONTENT, dir / "content", fs::copy_options::recursive);
    std::ofstream(dir / "content/scenes.json") << R"({"scenes": ["Practice", "PracticeDeath"]})";
    {
        std::ifstream in(dir / "content/scenes/Tutorial.json");
        json scene = testsupport::PlainSlope(json::parse(in), "PracticeDeath");
        // Practice is written before the probe is added to the shared scene object, so only
        // PracticeDeath contains the hazard.
        std::ofstream(dir / "content/scenes/Practice.json") << testsupport::PlainSlope(scene, "Practice").dump(1);
        scene["objects"].push_back({{"name", "Probe"},
                                    {"components", json::array({{{"type", "PracticeHurtProbe"}, {"fields", {{"frame", 330}}}}})}});
        std::ofstream(dir / "content/scenes/PracticeDeath.json") << scene.dump(1);
    }
    // The tap at 10 starts the run, the drag from 120 to 170 steers right, and the swipe from y
    // 500 to 650 jumps, so y grows upwards. Back pauses at 260 and resumes at 290; at 360, after
    // the death at 330, it must do nothing.
    std::ofstream(dir / "replay.json") << R"({"size": [540, 960], "events": [
        {"frame": 10, "pointer": "down", "x": 270, "y": 600}, {"frame": 12, "pointer": "up", "x": 270, "y": 600},
        {"frame": 120, "pointer": "down", "x": 270, "y": 115}, {"frame": 124, "pointer": "move", "x": 330, "y": 115},
        {"frame": 130, "pointer": "move", "x": 400, "y": 115}, {"frame": 170, "pointer": "up", "x": 400, "y": 115},
        {"frame": 200, "pointer": "down", "x": 270, "y": 500}, {"frame": 203, "pointer": "move", "x": 270, "y": 650},
        {"frame": 206, "pointer": "up", "x": 270, "y": 650},
        {"frame": 260, "key": "back"}, {"frame": 290, "key": "back"}, {"frame": 360, "key": "back"}]})";

    app::Options o;
    o.headless = true;
    o.contentDir = (dir / "content").string();
    o.dataDir = (dir / "data").string();
    o.scene = "PracticeDeath";
    o.frames = 420;
    o.replay = (dir / "replay.json").string();
    o.trace = (dir / "trace.jsonl").string();
    // Pictures for people to look at; drawn only where an offscreen GL context can be made.
    fs::create_directories(PD_TEST_OUTPUT);
    // The frames fall inside the drag, between pause and resume, and after the death.
    o.screenshots = {{150, PD_TEST_OUTPUT "/practice_riding.png"},
                     {275, PD_TEST_OUTPUT "/practice_paused.png"},
                     {400, PD_TEST_OUTPUT "/practice_game_over.png"}};
    ASSERT_EQ(app::RunApp(o), 0);

    const auto trace = ReadTrace(o.trace);
    // This has to stop the test on failure, since the checks below index frames up to 410
    // directly.
    ASSERT_EQ(trace.size(), 420u);
    for (const json& line : trace)
        for (const auto& entry : line["log"]) EXPECT_NE(entry["level"], "error") << entry["text"];
    EXPECT_FALSE(trace[5]["levelStarted"]);
    EXPECT_TRUE(HasPanel(trace[5], "StartPanel"));
    EXPECT_TRUE(trace[15]["levelStarted"]);
    EXPECT_FALSE(HasPanel(trace[15], "StartPanel"));
    // By frame 140 the drag has reached x 400 and is not yet released.
    EXPECT_GT(trace[140]["player"]["horizontal"].get<float>(), 0.2f) << "the slider steers";
    EXPECT_GT(trace[160]["player"]["x"].get<float>(), 1.0f);
    EXPECT_FALSE(trace[225]["player"]["grounded"]) << "the upward swipe jumped";
    EXPECT_TRUE(trace[270]["isPaused"]);
    EXPECT_TRUE(HasPanel(trace[270], "PausePanel"));
    // Both frames lie between the pause at 260 and the resume at 290.
    EXPECT_EQ(trace[270]["distance"], trace[285]["distance"]) << "a paused run stands still";
    EXPECT_FALSE(trace[300]["isPaused"]);
    EXPECT_NEAR(trace[300]["score"].get<float>(), trace[300]["distance"].get<float>(), 1e-3f);
    // Five frames after the probe's hit at 330.
    EXPECT_TRUE(trace[335]["isGameOver"]);
    EXPECT_TRUE(HasPanel(trace[335], "GameOverPanel"));
    EXPECT_FALSE(trace[365]["isPaused"]) << "no pause once the run is lost";
    EXPECT_EQ(trace[350]["distance"], trace[410]["distance"]);
    fs::remove_all(dir);
}

}  // namespace
