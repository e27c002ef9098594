/*
 * Loads timelines from JSON, plays them through a Director and checks what the bound objects show
 * at given moments. The playback tests build a TimelineAsset, hand it to a Director on a new
 * GameObject, call Play and then step the world in fixed frames. The last two tests feed the
 * loader broken documents, where a ContentError is the only accepted way to fail. World, Assets,
 * Log and Time are shared by the whole process, so they have to be reset before a test relies on
 * them.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/JsonMutation.h"
#include "engine/anim/Animator.h"
#include "engine/camrig/VirtualCamera.h"
#include "engine/core/Assets.h"
#include "engine/core/ContentJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/timeline/Director.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60.0;

class DirectorTest : public ::testing::Test {
protected:
    // The log capture is cleared along with the objects because later checks count warnings or
    // search for a message, and entries from an earlier test would be counted too.
    void SetUp() override {
        World::Get().Clear();
        Assets::Clear();
        Log::ClearCapture();
        Time::Reset();
    }
    // Runs frames until the director's time reaches `seconds` (frames of 1/60 s).
    void RunTo(Director* d, double seconds) {
        while (d->time < seconds - 1e-9 && d->state() == PlayState::Playing) World::Get().Frame(kDt);
    }
};

// Confetti is on from 0.5 to 1.5 s and CloseUp from 0 to 1 s and again from 2 to 3 s. That gives
// stretches with one, both and neither of them on, and a total length of 3 s.
json TwoTracks() {
    return {{"tracks", json::array({{{"name", "Confetti"}, {"type", "activation"},
                                     {"clips", json::array({{{"start", 0.5}, {"duration", 1.0}}})}},
                                    {{"name", "CloseUp"}, {"type", "camera"},
                                     {"clips", json::array({{{"start", 0.0}, {"duration", 1.0}},
                                                            {{"start", 2.0}, {"duration", 1.0}}})}}})}};
}

TEST_F(DirectorTest, PlaysATwoTrackTimelineWithTheRightObjectsOnAtTheRightTimes) {
    auto timeline = TimelineAsset::FromJson(TwoTracks(), "assets/timelines/Test.json");
    GameObject* confetti = GameObject::Create("Confetti");
    // Both targets start switched off. The camera is on when the timeline ends, so finding it off
    // after Stop shows that the earlier state was restored.
    confetti->SetActive(false);
    auto* closeUp = GameObject::Create("CloseUp")->AddComponent<VirtualCamera>();
    closeUp->SetEnabled(false);
    Director* d = GameObject::Create("Cutscene")->AddComponent<Director>();
    d->playableAsset = timeline;
    d->bindings = {{"Confetti", Ref<GameObject>(confetti)}};
    d->SetGenericBinding("CloseUp", closeUp);

    // The length comes from the clip that ends last: 2.0 + 1.0.
    EXPECT_DOUBLE_EQ(d->duration(), 3.0);
    d->Play();
    struct Expect {
        double at;
        bool confettiOn, cameraOn;
    };
    // Times must rise, since RunTo only moves forward. The row at 0.0 runs no frame at all, so the
    // camera has to be switched on by Play itself.
    const std::vector<Expect> script = {{0.0, false, true}, {0.25, false, true}, {0.75, true, true}, {1.25, true, false},
                                        {1.75, false, false}, {2.5, false, true}, {3.0, false, true}};
    for (const auto& e : script) {
        RunTo(d, e.at);
        EXPECT_EQ(confetti->activeSelf(), e.confettiOn) << "at " << e.at;
        EXPECT_EQ(closeUp->enabled(), e.cameraOn) << "at " << e.at;
    }
    // Held at the end, then Stop goes back to the start and puts everything back.
    World::Get().Frame(kDt);
    EXPECT_DOUBLE_EQ(d->time, 3.0);
    // A held timeline still counts as playing, so only the time limit ends RunTo's loop. A target
    // beyond 3.0 would keep it running forever here.
    EXPECT_EQ(d->state(), PlayState::Playing);
    d->Stop();
    EXPECT_EQ(d->time, 0.0);
    EXPECT_EQ(d->state(), PlayState::Paused);
    EXPECT_FALSE(confetti->activeSelf());
    EXPECT_FALSE(closeUp->enabled());
}

TEST_F(DirectorTest, OutputsNameTheTracksAndTheNamedTrackBindsTheAnimator) {
    auto wave = PoseClip::FromJson(json{{"curves", json::array({{{"path", "Arm"}, {"property", "rotation"},
                                                             {"keys", json::array({json::array({0, {0, 0, 0}}),
                                                                                   json::array({1, {0, 0, 90}})})}}})}},
                                   "clips/Wave.json");
    // Clips are registered before the timeline is parsed, because FromJson already rejects a clip
    // path it can't find.
    Assets::Put("clips/Wave.json", wave);
    // With no curves in the controller's own clip, a turn of the arm can only come from the
    // director's pose clip.
    Assets::Put("clips/Still.json", PoseClip::FromJson(json{{"curves", json::array()}}, "clips/Still.json"));
    auto timeline = TimelineAsset::FromJson(json{{"tracks", json::array({{{"name", "Extras"}, {"type", "activation"}},
                                 {{"name", "Player"}, {"type", "animation"},
                                  {"clips", json::array({{{"start", 0}, {"duration", 1}, {"clip", "clips/Wave.json"}},
                                                         {{"start", 1}, {"duration", 1}, {"state", "Idle"}}})}}})}},
        "assets/timelines/Win.json");
    GameObject* model = GameObject::Create("Model");
    Transform* arm = GameObject::Create("Arm", model->transform())->transform();
    auto* animator = model->AddComponent<Animator>();
    animator->controller = AnimatorController::FromJson(json{{"states", json::array({{{"name", "Ride"}, {"clip", "clips/Still.json"}}, {{"name", "Idle"}, {"clip", "clips/Still.json"}}})}},
        "c.json");

    Director* d = GameObject::Create("Cutscene")->AddComponent<Director>();
    d->playableAsset = timeline;
    std::vector<std::string> names;
    const TimelineTrack* player = nullptr;
    // Outputs come in track order. The track pointer found here serves as the binding key, where
    // the first test used the track's name.
    for (const auto& out : d->playableAsset->outputs()) {
        names.push_back(out.streamName);
        if (!player && out.streamName == "Player") player = out.sourceObject;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Extras", "Player"}));
    ASSERT_NE(player, nullptr);
    d->SetGenericBinding(player, animator);
    EXPECT_EQ(d->GetGenericBinding(player), animator);

    d->Play();
    RunTo(d, 0.5);  // the animator shows what the director laid over it in the same frame
    // Wave turns the arm from 0 to 90 degrees between 0 and 1 s, so halfway through it stands at
    // 45.
    EXPECT_NEAR(math::Degrees(math::Angle(arm->localRotation())), 45.0f, 0.01f);
    RunTo(d, 1.5);
    // 1.5 s lies in the second clip, from 1 to 2 s, which names an animator state instead of a
    // pose.
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // The unbound activation track only warns, once.
    int warnings = 0;
    // Each matching entry adds 1. About 90 frames have run by now, so a warning repeated per frame
    // would show up as a much larger count.
    for (const auto& e : Log::Captured()) warnings += e.text.find("'Extras' has no object bound") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(DirectorTest, LoopAndNoneWrapModesAndAnEmptyDirector) {
    json doc = TwoTracks();
    doc["wrapMode"] = "Loop";
    Director* d = GameObject::Create("Looping")->AddComponent<Director>();
    d->playableAsset = TimelineAsset::FromJson(doc, "t.json");
    d->Play();
    for (int i = 0; i < 200; ++i) World::Get().Frame(kDt);  // 3.33 s
    // 200 frames last 3.333 s: one full pass of 3 s, then 0.333 s into the second. The tolerance
    // absorbs rounding from adding up the frames.
    EXPECT_NEAR(d->time, 200 * kDt - 3.0, 1e-6);

    doc["wrapMode"] = "None";
    Director* once = GameObject::Create("Once")->AddComponent<Director>();
    once->playableAsset = TimelineAsset::FromJson(doc, "t.json");
    once->Play();
    for (int i = 0; i < 200; ++i) World::Get().Frame(kDt);
    // Past its end, a "None" timeline finishes as if Stop had been called: paused and back at 0.
    EXPECT_EQ(once->state(), PlayState::Paused);
    EXPECT_EQ(once->time, 0.0);

    Director* empty = GameObject::Create("Empty")->AddComponent<Director>();
    empty->Play();
    // Binding without a timeline, and to null, must be harmless.
    empty->SetGenericBinding("Player", nullptr);
    EXPECT_EQ(empty->duration(), 0.0);
    EXPECT_TRUE(Log::Contains("has no timeline to play"));
}

TEST_F(DirectorTest, BadTimelinesNameTheFileAndTheField) {
    struct Case {
        json doc;
        // A fragment the message has to contain, such as the path of the bad field or the list of
        // accepted values.
        const char* expect;
    };
    const std::vector<Case> cases = {
        {{{"tracks", 3}}, "a list of tracks"},
        {{{"tracks", json::array({{{"name", "A"}, {"type", "sound"}}})}}, "\"activation\", \"animation\" or \"camera\""},
        {{{"tracks", json::array({{{"name", "A"}, {"type", "activation"}, {"clips", json::array({{{"start", -1}, {"duration", 1}}})}}})}},
         "clips[0].start"},
        {{{"tracks", json::array({{{"name", "A"}, {"type", "animation"}, {"clips", json::array({{{"start", 0}, {"duration", 1}}})}}})}},
         "either a pose \"clip\" or an animator \"state\""},
        {{{"tracks", json::array({{{"name", "A"}, {"type", "animation"},
                                   {"clips", json::array({{{"start", 0}, {"duration", 1}, {"clip", "nope.json"}}})}}})}},
         "nope.json"},
        {{{"tracks", json::array()}, {"wrapMode", "Bounce"}}, "wrapMode"},
    };
    for (const auto& c : cases) {
        // ADD_FAILURE is reached only if the document was accepted, and it lets the remaining
        // cases run. An exception of another type isn't caught and fails the test.
        try {
            TimelineAsset::FromJson(c.doc, "assets/timelines/Bad.json");
            ADD_FAILURE() << "accepted " << c.doc.dump();
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("assets/timelines/Bad.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}

}  // namespace

namespace {
TEST(MutatedTimeline, TimelinesFailOnlyWithContentErrors) {
    World::Get().Clear();
    Assets::Clear();
    Assets::SetContentRoot(PD_CONTENT_DIR);
    const json original = ReadContentJson("assets/timelines/WinCutscene.json");
    // The fixed seed repeats the same mutations on every run, so a failure can be reproduced.
    std::mt19937 rng(11);
    // Mixes wrong types, a negative, a huge number and empty values with strings that are valid
    // elsewhere in a timeline.
    static const std::vector<json> replacements{nullptr, -1, 0, 1e30, "", "Player", "camera", true, json::array(), json::object()};
    int loaded = 0;
    for (int i = 0; i < 300; ++i) {
        // Starts from a fresh copy each round so that changes don't pile up.
        json doc = original;
        testsupport::ReplaceRandomValue(doc, rng, replacements);
        try {
            auto timeline = TimelineAsset::FromJson(doc, "assets/timelines/Mutated.json");
            Director* d = GameObject::Create("Cutscene")->AddComponent<Director>();
            d->playableAsset = timeline;
            d->Play();
            d->time = timeline->duration * 0.5;
            // No world frame runs here, so Evaluate is what applies the time set just before, half
            // of the timeline's length.
            d->Evaluate();
            d->Stop();
            ++loaded;
        } catch (const ContentError&) {
        }
    }
    // Without this check the test would also pass if every document were rejected and nothing was
    // ever played.
    EXPECT_GT(loaded, 0);
}
}  // namespace
