// The shipped authored levels: the snow is drawn once along the whole course. A second ground lying
// over the first doubles what the software rasteriser draws and lets the higher of two uneven strips
// swallow the blob shadows and light pools laid on the lower one.
#include <algorithm>
#include <utility>
#include <vector>

#include "LevelScenario.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace leveltest {
namespace {

using namespace engine;

class AuthoredGroundTest : public LevelScenario, public ::testing::WithParamInterface<const char*> {
protected:
    std::string ContentRoot() const override { return PD_FIXTURES "/../../content"; }
};

TEST_P(AuthoredGroundTest, TheSnowIsDrawnOnceWithoutGapsFromStartToGoal) {
    Load(GetParam());
    std::vector<std::pair<float, float>> spans;  // z from, to of each drawn snow strip
    for (Renderer* r : Renderer::all()) {
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr || !mr->mesh || !mr->enabled) continue;
        if (mr->mesh->path.find("SnowGround") == std::string::npos) continue;
        bool inLevel = false;  // not a template's own copy kept for making instances
        for (Transform* t = r->transform(); t && !inLevel; t = t->parent()) inLevel = t->gameObject()->name == "Level";
        if (!inLevel) continue;
        const Bounds b = mr->bounds();
        spans.emplace_back(b.min.z, b.max.z);
    }
    ASSERT_GE(spans.size(), 10u);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        SCOPED_TRACE(spans[i].first);
        EXPECT_NEAR(spans[i].first, spans[i - 1].second, 0.01f);  // end to end: no overlap, no gap
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, AuthoredGroundTest,
                         ::testing::Values("MorningRun", "NoonBowl", "SunsetRidge", "SnowfallPass", "MoonlitDescent"));

}  // namespace
}  // namespace leveltest
