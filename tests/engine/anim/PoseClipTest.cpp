/*
 * Pins down how animation clips written as JSON are parsed, sampled and applied to a skeleton. One
 * test builds a small document, parses it with PoseClip::FromJson and samples the resulting curve
 * directly. Another puts a parsed clip into the asset store, where an animator finds it by path
 * through its controller and poses a rig. The last feeds broken documents to the parser and reads
 * the exception text, so the wording of those messages is part of what is tested.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/core/ContentJson.h"

using namespace engine;
using namespace animtest;

namespace {

// Three keys form a tent: y is 0 at 0 s, 1 at 1 s and 0 at 2 s. The document gives no length, so
// the 2.0 expected below has to come from the last key's time.
json Curve(const char* interpolation) {
    return {{"path", "Hips"}, {"property", "position"}, {"interpolation", interpolation},
            {"keys", json::array({json::array({0, {0, 0, 0}}), json::array({1, {0, 1, 0}}), json::array({2, {0, 0, 0}})})}};
}

TEST(PoseClip, InterpolatesKeysLinearlySmoothlyOrInSteps) {
    struct Case {
        const char* mode;
        float t;
        float y;
    };
    // Smooth passes through the keys and rounds the corner: above linear just before the peak.
    const std::vector<Case> cases = {{"linear", 0.5f, 0.5f}, {"linear", 1.5f, 0.5f}, {"step", 0.99f, 0.0f},
                                     {"step", 1.0f, 1.0f},   {"smooth", 1.0f, 1.0f}, {"smooth", 0.75f, 0.890625f},
                                     {"linear", 5.0f, 0.0f}, {"smooth", -1.0f, 0.0f}};
    for (const auto& c : cases) {
        auto clip = PoseClip::FromJson(json{{"curves", json::array({Curve(c.mode)})}}, "t.json");
        EXPECT_NEAR(clip->curves[0].Sample(c.t).y, c.y, 1e-4f) << c.mode << " at " << c.t;
        EXPECT_FLOAT_EQ(clip->length, 2.0f);
    }
}

TEST(PoseClip, ClipsMoveJointsRelativeToTheirBindPoseAndFindJointsByName) {
    FreshWorld();
    Rig rig;
    // Has to be set before Evaluate, because the clip's rotation is expected on top of it.
    rig.chest->SetLocalRotation(math::EulerDegrees({0, 90, 0}));  // an authored bind rotation
    auto hop = PoseClip::FromJson(json{{"curves", json::array({{{"path", "Hips"}, {"property", "position"},
                                  {"keys", json::array({json::array({0, {0, 0.5, 0}})})}},
                                 {{"path", "Chest"}, {"property", "rotation"},  // a bare name, two levels down
                                  {"keys", json::array({json::array({0, {10, 0, 0}})})}},
                                 {{"path", "Hips/Missing"}, {"property", "scale"},
                                  {"keys", json::array({json::array({0, {2, 2, 2}})})}}})}},
        "clips/Hop.json");
    // The path must match the one in the state below, which is how the controller refers to the
    // clip.
    Assets::Put("clips/Hop.json", hop);
    rig.animator->controller = Controller({{"states", json::array({{{"name", "Hop"}, {"clip", "clips/Hop.json"}}})}});
    rig.animator->Evaluate(1.0f / 60.0f);
    // The key holds 0.5, so 1.5 shows it was added to a bind height of 1 and did not replace it.
    // For the chest, the bind rotation stands on the left of the product; swapping the two would
    // turn it about another axis.
    EXPECT_NEAR(rig.hips->localPosition().y, 1.5f, 1e-5f);
    EXPECT_NEAR(AngleBetween(rig.chest->localRotation(), math::EulerDegrees({0, 90, 0}) * math::EulerDegrees({10, 0, 0})), 0.0f, 0.01f);
    EXPECT_TRUE(Log::Contains("no child transform 'Hips/Missing'"));
}

TEST(PoseClip, BadFilesNameTheFileAndTheField) {
    struct Case {
        json doc;
        const char* expect;
    };
    // Several cases leave out "property" and still expect a complaint about another field, so its
    // absence must not be the error reported.
    const std::vector<Case> cases = {
        {json::array(), "an object"},
        {{{"curves", json::array({{{"path", "Hips"}, {"keys", json::array()}}})}}, "curves[0].keys"},
        {{{"curves", json::array({{{"path", "Hips"}, {"property", "colour"}, {"keys", json::array({json::array({0, {0, 0, 0}})})}}})}},
         "curves[0].property"},
        {{{"curves", json::array({{{"path", "Hips"}, {"property", 5}, {"keys", json::array({json::array({0, {0, 0, 0}})})}}})}},
         "curves[0].property"},
        {{{"curves", json::array({{{"path", 7}, {"keys", json::array({json::array({0, {0, 0, 0}})})}}})}}, "curves[0].path"},
        {{{"curves", json::array({{{"path", "Hips"}, {"keys", json::array({json::array({1, {0, 0, 0}}), json::array({0.5, {0, 0, 0}})})}}})}},
         "later than the previous key"},
        {{{"curves", json::array({{{"path", "Hips"}, {"keys", json::array({json::array({0, {0, 0}})})}}})}}, "3 numbers"},
        {{{"curves", json::array()}, {"length", -1}}, "length"},
    };
    for (const auto& c : cases) {
        try {
            PoseClip::FromJson(c.doc, "assets/anim/Bad.json");
            ADD_FAILURE() << "accepted " << c.doc.dump();
        } catch (const ContentError& e) {
            // Both parts are needed: the path says which file to open, the field where to look in
            // it. An exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find("assets/anim/Bad.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}

}  // namespace
