// The shipped endless scene: every segment fits the list it is drawn from, and a long invincible run
// keeps every pool ahead of what is in play, the object count flat and the log clean.
#include <algorithm>
#include <cmath>

#include "LevelScenario.h"
#include "engine/core/GameObject.h"
#include "level/LevelSegment.h"
#include "run/SceneQuery.h"

namespace leveltest {
namespace {

using namespace engine;
using game::EntryType;
using game::ExitType;
using game::LevelSegment;
using game::Game;

class EndlessContentTest : public LevelScenario {
protected:
    std::string ContentRoot() const override { return PD_FIXTURES "/level/shipped"; }
};

// World x of the three lanes; segments stand at x 0.5.
constexpr float kLaneX[3] = {-3.5f, 0.0f, 3.5f};

// Lanes (0 left, 1 middle, 2 right) that must be free of standing hazards where a segment begins or ends.
std::vector<int> FreeLanes(int kind) {
    switch (kind) {
        case 0: return {0};
        case 1: return {1};
        case 2: return {2};
        case 3: return {0, 2};
        case 5: return {0, 1, 2};
        default: return {};
    }
}

TEST_F(EndlessContentTest, EverySegmentFitsItsListAndLeavesItsLanesOpen) {
    Load("Endless");
    auto* pooler = Pooler();
    ASSERT_NE(pooler, nullptr);
    struct List {
        const std::vector<game::ObjectPooler::Pool>* pools;
        EntryType entry;
        std::size_t atLeast;
    };
    const List lists[] = {{&pooler->leftSegmentPools, EntryType::LEFT, 3},       {&pooler->middleSegmentPools, EntryType::MIDDLE, 3},
                          {&pooler->rightSegmentPools, EntryType::RIGHT, 3},     {&pooler->leftRightSegmentPools, EntryType::LEFTRIGHT, 2},
                          {&pooler->rampSegmentPools, EntryType::MIDDLE, 2},     {&pooler->emptySegmentPools, EntryType::EMPTY, 2}};
    for (const List& list : lists) {
        EXPECT_GE(list.pools->size(), list.atLeast);
        for (const auto& pool : *list.pools) {
            SCOPED_TRACE(pool.tag);
            ASSERT_TRUE(pool.templateObject);
            const GameObject* root = pool.templateObject.Get();
            const auto* segment = root->GetComponent<LevelSegment>();
            ASSERT_NE(segment, nullptr);
            EXPECT_EQ(segment->entryType, list.entry);
            if (list.pools == &pooler->rampSegmentPools) {
                EXPECT_EQ(segment->exitType, ExitType::RAMP);
            }
            // Standing hazards, wherever they sit in the piece; moving ones are revealed by their trigger.
            std::vector<vec3> hazards;
            for (Transform* group : root->transform()->children())
                if (group->gameObject()->name == "Hazards")
                    for (Transform* h : group->children()) hazards.push_back(h->localPosition() + vec3(0.5f, 0, 0));
            auto blocked = [&](int lane, float z0, float z1) {
                for (const vec3& h : hazards)
                    if (std::abs(h.x - kLaneX[lane]) < 1.6f && h.z >= z0 && h.z <= z1) return true;
                return false;
            };
            for (int lane : FreeLanes(static_cast<int>(segment->entryType))) EXPECT_FALSE(blocked(lane, -8.25f, -6.0f)) << "entry lane " << lane;
            for (int lane : FreeLanes(static_cast<int>(segment->exitType))) EXPECT_FALSE(blocked(lane, 6.0f, 8.25f)) << "exit lane " << lane;
        }
    }
}

TEST_F(EndlessContentTest, ALongRunNeverTakesAPieceInPlayAndKeepsTheObjectCountFlat) {
    Load("Endless");
    Frames(1);
    Tap();
    // Hazards break apart under a rider in trick mode, so the run goes on through every piece. The
    // trick controller would take a rider in trick mode on the snow for a failed landing: it goes.
    if (auto* trick = Game::instance->_player->Trick()) Destroy(trick);
    Frames(1);
    Game::instance->_player->UpdateState(game::CharacterState::Trick);
    int startCount = 0, highest = 0;
    float highestRider = 0.0f;
    for (int frame = 0; frame < 120 * 60; ++frame) {
        Frames(1);
        for (const auto& [tag, queue] : Pooler()->poolDictionary) {
            int active = 0;
            for (const auto& ref : queue) active += ref && ref->activeSelf() ? 1 : 0;
            ASSERT_LT(active, static_cast<int>(queue.size())) << tag << " at frame " << frame << ": the next spawn would take a piece in play";
        }
        highestRider = std::max(highestRider, Player()->position().y);
        const int count = static_cast<int>(AllLiveObjects().size());
        if (frame == 20 * 60) startCount = count;
        if (frame > 20 * 60) highest = std::max(highest, count);
    }
    EXPECT_FALSE(game::Game::isGameOver);
    EXPECT_GT(Player()->position().z, 1200.0f);
    EXPECT_GT(highestRider, 1.8f) << "a ramp's solid wedge launches the rider above its own top";
    EXPECT_LE(highest, startCount + 40) << "pooling keeps the object count flat";
    EXPECT_EQ(CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(CountLevel(LogLevel::Warning), 0);
    EXPECT_EQ(CountLevel(LogLevel::Exception), 0);
}

TEST_F(EndlessContentTest, APaidCoinComesBackWhenThePoolHandsItsSegmentOutAgain) {
    Load("Endless");
    Frames(2);
    // A coin line in the middle lane that starts right under the standing rider.
    const float z = Player()->position().z + 6.0f;
    GameObject* piece = Pooler()->SpawnFromPool("EmptyCoins", vec3(0.5f, 0, z), quat(1, 0, 0, 0));
    auto* segment = piece->GetComponent<LevelSegment>();
    ASSERT_EQ(segment->collectables.size(), 5u);
    GameObject* first = segment->collectables[0]->gameObject();
    const vec3 start = first->transform()->localPosition();
    Seconds(1.0);
    ASSERT_FALSE(first->activeSelf()) << "the rider collected and was paid the first coin";
    EXPECT_GE(Game::CoinsCollected, 1);

    const std::size_t size = Pooler()->poolDictionary.at("EmptyCoins").size();
    GameObject* again = nullptr;
    for (std::size_t i = 0; i < size; ++i) again = Pooler()->SpawnFromPool("EmptyCoins", vec3(0.5f, 0, z + 200), quat(1, 0, 0, 0));
    ASSERT_EQ(again, piece);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(segment->collectables[0]->isInteracted());
    EXPECT_NEAR(first->transform()->localScale().x, 0.5f, 1e-5f);
    EXPECT_NEAR(math::Distance(first->transform()->localPosition(), start), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace leveltest
