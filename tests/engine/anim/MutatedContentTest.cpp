#include <gtest/gtest.h>

#include <random>

#include "support/JsonMutation.h"
#include "AnimTestSupport.h"
#include "engine/core/ContentJson.h"

using namespace engine;
using namespace animtest;

namespace {

// Replaces one value somewhere in the document with a value of another kind.
void Mutate(json& doc, std::mt19937& rng) {
    static const std::vector<json> replacements{nullptr, -1, 0, 1e30, -0.5, "", "Ride", "x", true, json::array(), json::object(),
                                                json::array({1, 2}), json::array({"a"})};
    testsupport::ReplaceRandomValue(doc, rng, replacements);
}

// Whatever the damage, loading either works or reports a content error; nothing else escapes, and
// an animator given a controller that did load still runs.
TEST(MutatedContent, ControllersAndClipsFailOnlyWithContentErrors) {
    FreshWorld();
    const json controller = ReadContentJson("assets/anim/Rider.json");
    const json clip = ReadContentJson("assets/anim/rider/Trick.json");
    std::mt19937 rng(7);
    int loaded = 0;
    for (int i = 0; i < 400; ++i) {
        json c = controller;
        json p = clip;
        for (int k = 0; k <= i % 3; ++k) {
            Mutate(c, rng);
            Mutate(p, rng);
        }
        try {
            auto made = AnimatorController::FromJson(c, "assets/anim/Mutated.json");
            Rig rig;
            rig.animator->controller = made;
            for (const auto& s : made->states) {
                rig.animator->Play(s.name);
                rig.animator->Evaluate(0.1f);
            }
            ++loaded;
        } catch (const ContentError&) {
        }
        try {
            PoseClip::FromJson(p, "assets/anim/Mutated.json");
        } catch (const ContentError&) {
        }
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace
