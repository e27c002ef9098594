// The generator: the segment chain by exit, barrier pairs, scenery, the ground kept ahead, the end of
// generation, and faulty tag lists that are reported once while the level runs on.
#include <algorithm>
#include <cmath>
#include <map>

#include "LevelScenario.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "level/LevelSegment.h"

namespace leveltest {
namespace {

using namespace engine;
using game::LevelGenerator;

// Finds placed pieces through the pooler's dictionary, which maps each tag to the queue of objects
// made for it.
class GeneratorTest : public LevelScenario {
protected:
    // Everything the pool holds under a tag that is in play now.
    static std::vector<GameObject*> Active(const std::string& tag) {
        std::vector<GameObject*> out;
        // Spare objects stay in the queue while inactive, so only those active in the hierarchy
        // count. A tag without a pool makes at() throw, which fails the test.
        for (const auto& ref : Pooler()->poolDictionary.at(tag))
            if (ref && ref->activeInHierarchy()) out.push_back(ref.Get());
        return out;
    }
    static std::string TagOf(const GameObject* go) {
        // Searches by identity, because the queue an object sits in is what tells its tag. An
        // object from no pool gives an empty string.
        for (const auto& [tag, queue] : Pooler()->poolDictionary)
            for (const auto& ref : queue)
                if (ref.Get() == go) return tag;
        return {};
    }
};

TEST_F(GeneratorTest, EachExitIsFollowedFromItsList) {
    struct Case {
        const char* previousTag;
        int rampFrequency;
        const char* expectedTag;
        int placed;
    };
    // A ramp is followed by four empty pieces in one call, while the other rows place one. Middle
    // appears twice because only there does the ramp frequency change the expected piece.
    const Case cases[] = {
        {"Left", 5, "Left", 1},   {"Middle", 0, "Middle", 1}, {"Middle", 5, "Ramp", 1},     {"Right", 5, "Right", 1},
        {"LeftRight", 5, "LeftRight", 1}, {"Ramp", 5, "Empty", 4}, {"Empty", 5, "Middle", 1}, {"Odd", 5, "Empty", 1},
    };
    Load("Endless");
    Frames(1);
    LevelGenerator* gen = Generator();
    const float playerZ = Player()->position().z;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.previousTag) + " with ramp frequency " + std::to_string(c.rampFrequency));
        gen->_rampFrequency = c.rampFrequency;
        // Repeated: frequency 0 must never and 5 must always give a ramp.
        for (int round = 0; round < 20; ++round) {
            // 50 units ahead is under the limit of 76, so the chain has to continue. With one
            // piece placed it reaches 66.5, still under the limit, yet the call stops there: one
            // call makes one step.
            GameObject* previous = Pooler()->SpawnFromPool(c.previousTag, vec3(0.5f, 0, playerZ + 50), quat(1, 0, 0, 0));
            gen->_previousSegment = previous;
            gen->ContinueChain();
            ASSERT_NE(gen->_previousSegment.Get(), previous);
            EXPECT_EQ(TagOf(gen->_previousSegment.Get()), c.expectedTag);
            EXPECT_EQ(gen->_nextSegment.Get(), gen->_previousSegment.Get());
            // Pieces are 16.5 units apart. After a ramp the fourth empty one stands at 50 + 4 *
            // 16.5 = 116 units ahead of the rider.
            EXPECT_FLOAT_EQ(gen->_previousSegment->transform()->position().z, playerZ + 50 + 16.5f * static_cast<float>(c.placed));
            EXPECT_FLOAT_EQ(gen->_previousSegment->transform()->position().x, 0.5f);
        }
    }
    // Still more than 76 units ahead: nothing is placed in this wake-up.
    GameObject* far = Pooler()->SpawnFromPool("Middle", vec3(0.5f, 0, playerZ + 77), quat(1, 0, 0, 0));
    gen->_previousSegment = far;
    gen->ContinueChain();
    EXPECT_EQ(gen->_previousSegment.Get(), far);
    EXPECT_EQ(CountLevel(LogLevel::Error), 0);
}

TEST_F(GeneratorTest, TheChainStartsWithAMiddleAheadAndKeepsUpWithTheRider) {
    Load("Endless");
    Frames(1);
    EXPECT_EQ(Generator()->middleSegStringList, std::vector<std::string>{"Middle"}) << "a list filled in the scene stays";
    // This list was filled from the pooler's own segment pools.
    EXPECT_EQ(Generator()->leftSegStringList, std::vector<std::string>{"Left"});
    Tap();
    Seconds(3.0);
    EXPECT_FALSE(Generator()->_previousSegment) << "nothing before the start delay and one interval";
    Seconds(1.0);
    ASSERT_TRUE(Generator()->_previousSegment);
    EXPECT_EQ(TagOf(Generator()->_previousSegment.Get()), "Middle");

    for (int second = 0; second < 40; ++second) {
        Seconds(1.0);
        const float z = Player()->position().z;
        std::vector<float> zs;
        for (const auto& [tag, queue] : Pooler()->poolDictionary)
            for (const auto& ref : queue)
                if (ref->activeInHierarchy() && ref->GetComponent<game::LevelSegment>()) zs.push_back(ref->transform()->position().z);
        std::sort(zs.begin(), zs.end());
        ASSERT_FALSE(zs.empty());
        // Pieces more than 20 units behind the rider must have left play, which frees them for
        // reuse ahead.
        EXPECT_GE(zs.front(), z - 20.0f);
        EXPECT_GT(zs.back(), z + 40.0f) << "the chain stays ahead of the rider";
        // Sorted neighbours must be exactly one length apart: a missing piece would show as 33,
        // two pieces in one place as 0.
        for (std::size_t i = 1; i < zs.size(); ++i) EXPECT_NEAR(zs[i] - zs[i - 1], 16.5f, 1e-3f);
        // The ground travels 34.4 units ahead of the rider.
        EXPECT_NEAR(GameObject::Find("Ground")->transform()->position().z, z + 34.4f, 0.5f);
    }
    EXPECT_GT(Player()->position().z, 380.0f);
    EXPECT_EQ(CountLevel(LogLevel::Error), 0);
}

TEST_F(GeneratorTest, BarriersComeInPairsOfOneTagAtTheFixedOffsets) {
    Load("Endless");
    Frames(1);
    // A single tag means that Active("Barrier") sees both sides of each pair.
    Generator()->barrierStringList = {"Barrier"};
    Frames(1);
    // The start delay, one barrier interval and a small margin, so exactly one step has run. There
    // is no tap, so the rider is still at the start.
    Seconds(3.0 + 0.96 + 0.05);
    auto barriers = Active("Barrier");
    ASSERT_EQ(barriers.size(), 2u);
    // The generator remembers the left barrier only; the right one is whichever of the two is left
    // over.
    GameObject* left = Generator()->_previousBarrier.Get();
    ASSERT_TRUE(left);
    GameObject* right = barriers[0] == left ? barriers[1] : barriers[0];
    EXPECT_NEAR(math::Distance(left->transform()->position(), vec3(-11.9f, 15.9f, 45.33f)), 0.0f, 1e-3f) << "a rider waiting at the start";
    // 180 and -180 degrees are the same heading, so the sign is dropped.
    EXPECT_NEAR(std::abs(left->transform()->eulerAngles().y), 180.0f, 0.01f);
    EXPECT_NEAR(math::Distance(right->transform()->position(), vec3(11.55f, 15.9f, 85.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(right->transform()->eulerAngles().y, 0.0f, 0.01f);

    Seconds(0.96);
    ASSERT_EQ(Active("Barrier").size(), 4u);
    GameObject* nextLeft = Generator()->_previousBarrier.Get();
    // The next left barrier is placed from the previous left one: 45.33 + 10.56 = 55.89.
    EXPECT_NEAR(nextLeft->transform()->position().z, 45.33f + 10.56f, 1e-3f);
    EXPECT_NEAR(std::abs(nextLeft->transform()->eulerAngles().y), 180.0f, 0.01f);
    bool foundRight = false;
    for (GameObject* go : Active("Barrier"))
        foundRight |= std::abs(go->transform()->position().z - (45.33f + 4.73f)) < 1e-3f && go->transform()->position().x > 0;
    EXPECT_TRUE(foundRight) << "the right barrier follows the previous left one";
}

TEST_F(GeneratorTest, BothBarriersOfAStepShareTheirTag) {
    Load("Endless");
    Frames(1);
    ASSERT_EQ(Generator()->barrierStringList, (std::vector<std::string>{"Barrier", "BarrierB"}));
    Tap();
    Seconds(3.0 + 0.96 + 0.05);
    // The rider set off at once: the first pair stands ahead of it, not at the places for a rider at 0.
    ASSERT_TRUE(Generator()->_previousBarrier);
    EXPECT_NEAR(Generator()->_previousBarrier->transform()->position().z - Player()->position().z, 45.33f, 1.0f);
    int mixed = 0;
    for (int step = 0; step < 30; ++step) {
        GameObject* left = Generator()->_previousBarrier.Get();
        ASSERT_TRUE(left);
        const std::string tag = TagOf(left);
        // The right barrier of the step is the one placed last under that tag.
        const auto& queue = Pooler()->poolDictionary.at(tag);
        // Spawning moves an object to the back of its queue, and the right barrier is spawned
        // after the left. Had the right one used another tag, the back here would be the left
        // barrier, and the check on x would fail.
        GameObject* right = queue.back().Get();
        EXPECT_GT(right->transform()->position().x, 0.0f);
        EXPECT_LT(left->transform()->position().x, 0.0f);
        mixed += tag == "BarrierB" ? 1 : 0;
        Seconds(0.96);
    }
    // Both tags must turn up within 30 steps. With even picks, a run of a single tag has a chance
    // of about 2 in 2^30.
    EXPECT_GT(mixed, 0);
    EXPECT_LT(mixed, 30);
}

TEST_F(GeneratorTest, WithTwoBarrierObjectsTheRightBarrierFollowsTheMovedLeft) {
    Load("Endless");
    Generator()->barrierStringList = {"Barrier"};
    Frames(1);
    // A pool of two: the left spawn moves the previous left barrier itself.
    auto& queue = Pooler()->poolDictionary.at("Barrier");
    // The queue starts at head, so cutting the item array keeps a valid order only while head is
    // still 0.
    ASSERT_EQ(queue.head, 0u);
    queue.items.resize(2);
    Seconds(3.0 + 0.96 * 2 + 0.05);
    GameObject* left = Generator()->_previousBarrier.Get();
    ASSERT_TRUE(left);
    EXPECT_NEAR(left->transform()->position().z, 45.33f + 10.56f, 1e-3f);
    GameObject* other = queue[0].Get() == left ? queue[1].Get() : queue[0].Get();
    // The second step's left spawn reuses the object that _previousBarrier points to, so the right
    // barrier is measured from the new place: 55.89 + 4.73 = 60.62, not 50.06.
    EXPECT_NEAR(other->transform()->position().z, 45.33f + 10.56f + 4.73f, 1e-3f);
}

TEST_F(GeneratorTest, SceneryDensityZeroPlacesNothingAndOtherwisePairsBesideTheTrack) {
    Load("Endless");
    // Set before the first frame, so that the generator starts with it.
    Generator()->sceneryDensity = 0.0f;
    Frames(1);
    Tap();
    Seconds(10.0);
    EXPECT_TRUE(Active("Scenery").empty());
    // With zero density the repeating call is not scheduled at all, rather than running and
    // placing nothing.
    EXPECT_FALSE(Generator()->IsInvoking("StartLevelGen"));
}

TEST_F(GeneratorTest, SceneryPairsShareTheirTagAndLieInTheirBands) {
    Load("Endless");
    Frames(1);  // density 0.6: a pair every half second
    Seconds(3.0 + 0.5 + 0.05);
    auto placed = Active("Scenery");
    ASSERT_EQ(placed.size(), 2u);
    const float z = Player()->position().z + 85.0f;
    for (GameObject* go : placed) {
        const vec3 p = go->transform()->position();
        EXPECT_NEAR(p.z, z, 0.5f);
        // The bands are not mirror images: the left one is 7.5 units wide, the right one 4.8.
        const bool inBand = p.x < 0 ? (p.x >= -16.2f && p.x <= -8.7f) : (p.x >= 8.4f && p.x <= 13.2f);
        EXPECT_TRUE(inBand) << p.x;
    }
    // Two different answers mean one object on each side of the track.
    EXPECT_NE(placed[0]->transform()->position().x < 0, placed[1]->transform()->position().x < 0);
}

TEST_F(GeneratorTest, AfterEndLevelGenNothingMoreIsPlaced) {
    Load("Endless");
    Frames(1);
    Tap();
    Seconds(8.0);
    ASSERT_TRUE(Generator()->_previousSegment);
    // As the character's health calls it when the rider dies.
    ASSERT_TRUE(CallMethod(Generator(), "EndLevelGen"));
    // Records every pooled object, spare ones included, since a later spawn would show up as a
    // changed position whichever object it took.
    std::map<const GameObject*, vec3> placement;
    for (const auto& [tag, queue] : Pooler()->poolDictionary)
        for (const auto& ref : queue) placement[ref.Get()] = ref->transform()->position();
    Seconds(10.0);
    for (const auto& [tag, queue] : Pooler()->poolDictionary)
        for (const auto& ref : queue) EXPECT_EQ(ref->transform()->position(), placement[ref.Get()]) << tag;
}

TEST_F(GeneratorTest, FaultyListsAreReportedOnceAndTheLevelRunsOn) {
    Load("Endless");
    Generator()->leftSegStringList = {"Ghost"};
    Generator()->middleSegStringList.clear();
    // Emptying the list alone would not do, because the generator would fill it again from these
    // pools when it starts.
    Pooler()->middleSegmentPools.clear();  // nothing to copy the middle tags from
    Frames(1);
    Tap();
    Seconds(8.0);
    EXPECT_TRUE(Generator()->middleSegStringList.empty());
    EXPECT_EQ(CountLog(LogLevel::Error, "middleSegStringList is empty"), 1);
    EXPECT_FALSE(Generator()->_previousSegment);

    // The chain goes on from a left exit into a tag without a pool.
    Generator()->_previousSegment = Pooler()->SpawnFromPool("Left", Player()->position() + vec3(0, 0, 10), quat(1, 0, 0, 0));
    Seconds(8.0);
    EXPECT_EQ(CountLog(LogLevel::Warning, "Pool with tag, Ghost, doesn't exist."), 1);
    // One failed tag gives two messages, the pooler's warning and an error that quotes the tag.
    // Each may appear once only, though the eight seconds leave time for repeated tries.
    EXPECT_EQ(CountLog(LogLevel::Error, "\"Ghost\""), 1);
    EXPECT_FALSE(game::Game::isGameOver);
    EXPECT_FALSE(Active("Barrier").empty()) << "the barriers go on";
}

}  // namespace
}  // namespace leveltest
