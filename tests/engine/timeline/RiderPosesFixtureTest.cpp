#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/App.h"
#include "engine/anim/Animator.h"
#include "engine/camrig/CameraBrain.h"
#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/core/Trace.h"

using namespace engine;

namespace {

// Plays the screenshot fixture (tests/fixtures/anim): a timeline puts the rider through its states
// and switches the orbiting camera on for the trick; the trace records what was showing.
TEST(RiderPosesFixture, TheTimelineDrivesTheRiderAndTheCamerasFrameByFrame) {
    const auto dir = std::filesystem::temp_directory_path() / ("pd_anim_fixture_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Trace::AddWriter("anim", [](json& line) {
        auto* animator = FindObjectOfType<Animator>();
        auto* brain = FindObjectOfType<CameraBrain>();
        line["anim"] = {{"state", animator ? animator->currentStateName() : ""},
                        {"camera", brain && brain->activeVirtualCamera() ? brain->activeVirtualCamera()->gameObject()->name : ""},
                        {"blending", brain && brain->isBlending()}};
    });
    app::Options o;
    o.headless = true;
    o.contentDir = PD_FIXTURES "/anim";
    o.scene = "RiderPoses";
    o.dataDir = (dir / "data").string();
    o.trace = (dir / "trace.jsonl").string();
    o.frames = 520;
    ASSERT_EQ(app::RunApp(o), 0);
    Trace::RemoveWriter("anim");

    std::ifstream in(o.trace);
    std::map<long, json> frames;
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line);
        for (const auto& entry : j["log"])
            if (entry["level"] != "info") ADD_FAILURE() << "frame " << j["frame"] << ": " << entry["text"];
        frames[j["frame"].get<long>()] = j["anim"];
    }
    ASSERT_EQ(frames.size(), 520u);
    struct Expect {
        long frame;
        const char* state;
        const char* camera;
        bool blending;
    };
    // Frame n is at n/60 s of the timeline: Jump at 1.3 s turns into Air at its end and, the rider
    // being on the ground, back into Ride; the trick is a pose clip laid over Ride. The orbit
    // camera is on from 1.9 s to 3.5 s with 0.8 s eased blends, and the timeline holds Win at its end.
    const std::vector<Expect> script = {
        {30, "Ride", "FollowCam", false},  {100, "Jump", "FollowCam", false},     {104, "Air", "FollowCam", false},
        {130, "Ride", "OrbitCam", true},   {180, "Ride", "OrbitCam", false},       {215, "TrickSuccess", "FollowCam", true},
        {300, "Hurt", "FollowCam", false}, {380, "Death", "FollowCam", false},     {515, "Win", "FollowCam", false},
    };
    for (const auto& e : script) {
        const json& f = frames[e.frame];
        EXPECT_EQ(f["state"], std::string(e.state)) << "frame " << e.frame;
        EXPECT_EQ(f["camera"], std::string(e.camera)) << "frame " << e.frame;
        EXPECT_EQ(f["blending"], e.blending) << "frame " << e.frame;
    }
    std::filesystem::remove_all(dir);
}

// Every clip of the rider's controller finds all its joints on the real rider model.
TEST(RiderModel, EveryStateOfTheControllerAnimatesTheModelsJoints) {
    World::Get().Clear();
    Assets::Clear();
    Assets::SetContentRoot(PD_CONTENT_DIR);
    LayerMask::LoadFromContent();
    SceneBuild::RegisterTemplateLoader();
    Log::ClearCapture();
    GameObject* model = Instantiate(Assets::Load<Template>("templates/models/Rider")->root());
    auto* animator = model->AddComponent<Animator>();
    animator->controller = Assets::Load<AnimatorController>("assets/anim/Rider.json");
    for (const auto& state : animator->controller->states) {
        animator->Play(state.name);
        for (int i = 0; i < 30; ++i) animator->Evaluate(1.0f / 60.0f);
    }
    for (const auto& e : Log::Captured())
        if (e.level != LogLevel::Info) ADD_FAILURE() << e.text;
    World::Get().Clear();
    Assets::Clear();
}

}  // namespace
