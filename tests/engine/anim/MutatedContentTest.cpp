#include <gtest/gtest.h>

#include <random>

#include "AnimTestSupport.h"

using namespace engine;
using namespace animtest;

namespace {

// Replaces one value somewhere in the document with a value of another kind.
void Mutate(json& doc, std::mt19937& rng) {
    std::vector<json*> nodes;
    std::vector<json*> stack{&doc};
    while (!stack.empty()) {
        json* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        if (n->is_structured())
            for (auto& child : *n) stack.push_back(&child);
    }
    json* target = nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng)];
    static const json replacements[] = {nullptr, -1, 0, 1e30, -0.5, "", "Ride", "x", true, json::array(), json::object(),
                                        json::array({1, 2}), json::array({"a"})};
    *target = replacements[std::uniform_int_distribution<std::size_t>(0, std::size(replacements) - 1)(rng)];
}

// Whatever the damage, loading either works or reports a content error; nothing else escapes, and
// an animator given a controller that did load still runs.
TEST(MutatedContent, ControllersAndClipsFailOnlyWithContentErrors) {
    FreshWorld();
    const json controller = Assets::ReadJson("assets/anim/Rider.json");
    const json clip = Assets::ReadJson("assets/anim/rider/Trick.json");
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
