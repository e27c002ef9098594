// The pool: strict rotation, placement before the spawn call, and faulty pools that report once and
// hand out nothing instead of dead objects.
#include <functional>

#include "LevelScenario.h"
#include "engine/core/GameObject.h"

namespace leveltest {
namespace {

using namespace engine;
using game::ObjectPooler;

class PoolTest : public LevelScenario {
protected:
    // The frame lets the scene's own pooler take ObjectPooler::Instance before a test makes a
    // second one.
    void SetUp() override {
        LevelScenario::SetUp();
        Load("Endless");
        Frames(1);
    }
    // A second pooler of the scene, filled before its creation runs.
    static ObjectPooler* MakePooler(const std::function<void(ObjectPooler&)>& fill) {
        GameObject* go = GameObject::Create("TestPooler");
        go->SetActive(false);
        auto* pooler = go->AddComponent<ObjectPooler>();
        fill(*pooler);
        // Activation builds the pools at once: callers read poolDictionary and spawn straight
        // after this returns, with no frame between.
        go->SetActive(true);
        return pooler;
    }
    // An empty template path gives a pool with a null templateObject, which is how the tests make
    // a pool that cannot create pieces.
    static ObjectPooler::Pool PoolOf(const std::string& tag, const std::string& templ, int size) {
        ObjectPooler::Pool p;
        p.tag = tag;
        p.templateObject = templ.empty() ? nullptr : Prototype(templ);
        p.size = size;
        return p;
    }
};

TEST_F(PoolTest, FourSpawnsFromAPoolOfThreeReuseTheFirstAtTheFourthPlace) {
    ObjectPooler* pooler = MakePooler([](ObjectPooler& p) { p.middleSegmentPools = {PoolOf("Three", "templates/level/SegMiddle", 3)}; });
    EXPECT_NE(ObjectPooler::Instance.Get(), pooler) << "the scene's first pooler keeps the instance";
    ASSERT_EQ(pooler->poolDictionary.at("Three").size(), 3u);
    // Pieces are made in advance and stay inactive until a spawn hands them out.
    for (const auto& made : pooler->poolDictionary.at("Three")) EXPECT_FALSE(made->activeSelf());

    // A piece that was moved elsewhere still comes back under the pool parent.
    pooler->poolDictionary.at("Three").front()->transform()->SetParent(nullptr);
    GameObject* spawned[4];
    // The places are z = 10, 20, 30 and 40. The fourth spawn, i = 3, gets the first piece again
    // and must move it from 10 to 10 * (3 + 1) = 40.
    for (int i = 0; i < 4; ++i) spawned[i] = pooler->SpawnFromPool("Three", vec3(1, 2, 10.0f * (i + 1)), quat(1, 0, 0, 0));
    EXPECT_NE(spawned[0], spawned[1]);
    EXPECT_NE(spawned[1], spawned[2]);
    EXPECT_EQ(spawned[3], spawned[0]);
    EXPECT_TRUE(spawned[3]->activeSelf());
    EXPECT_FLOAT_EQ(spawned[3]->transform()->position().z, 40.0f);
    // Includes the piece that was detached above, so a spawn has to set the parent again and not
    // rely on the one given at creation.
    for (GameObject* go : spawned) EXPECT_EQ(go->transform()->parent(), pooler->_pooledObjectsParent->transform());
    EXPECT_EQ(pooler->_pooledObjectsParent->name, "Pool Objects Parent");
    // A spawned piece stays in its queue and only moves to the back, so the size never drops while
    // pieces are in play.
    EXPECT_EQ(pooler->poolDictionary.at("Three").size(), 3u);
}

TEST_F(PoolTest, AnUnknownTagWarnsWithTheFixedLineAndChangesNothing) {
    ObjectPooler* pooler = Pooler();
    // The front of the queue is the next piece to go out. If it is unchanged afterwards, the
    // failed spawn did not turn the rotation.
    const auto before = pooler->poolDictionary.at("Middle").front().Get();
    EXPECT_EQ(pooler->SpawnFromPool("Ghost", vec3(0), quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(CountLog(LogLevel::Warning, "Pool with tag, Ghost, doesn't exist."), 1);
    // CountLog finds parts of a line, so the full text needs its own comparison.
    bool exact = false;
    for (const auto& e : Log::Captured()) exact |= e.text == "Pool with tag, Ghost, doesn't exist.";
    EXPECT_TRUE(exact);
    EXPECT_EQ(pooler->poolDictionary.at("Middle").front().Get(), before);
}

TEST_F(PoolTest, EmptyPoolsAndDestroyedPiecesHandOutNothingDead) {
    ObjectPooler* pooler = MakePooler([](ObjectPooler& p) {
        // A size of zero and a missing template both end as a known tag with nothing behind it,
        // which is a different case from an unknown tag.
        p.barrierPools = {PoolOf("Zero", "templates/level/Barrier", 0), PoolOf("NoTemplate", "", 2),
                          PoolOf("Two", "templates/level/Barrier", 2)};
    });
    // Drops what the creation logged, so the counts below cover the spawns only: three failed
    // calls per tag, one report each.
    Log::ClearCapture();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pooler->SpawnFromPool("Zero", vec3(0), quat(1, 0, 0, 0)), nullptr);
        EXPECT_EQ(pooler->SpawnFromPool("NoTemplate", vec3(0), quat(1, 0, 0, 0)), nullptr);
    }
    EXPECT_EQ(CountLog(LogLevel::Error, "\"Zero\" holds no objects"), 1) << "reported once, not every spawn";
    EXPECT_EQ(CountLog(LogLevel::Error, "\"NoTemplate\" holds no objects"), 1);

    GameObject* first = pooler->SpawnFromPool("Two", vec3(0), quat(1, 0, 0, 0));
    GameObject* second = pooler->SpawnFromPool("Two", vec3(0), quat(1, 0, 0, 0));
    // The rotation is back at the first piece, so the next spawn would return it. It must be
    // skipped and the second piece handed out, twice running.
    Destroy(first);
    // Destroyed but still there until the end of the frame: already never handed out.
    EXPECT_EQ(pooler->SpawnFromPool("Two", vec3(0), quat(1, 0, 0, 0)), second);
    Frames(1);
    EXPECT_EQ(pooler->SpawnFromPool("Two", vec3(0), quat(1, 0, 0, 0)), second);
    // With both pieces gone the search must end with null and not keep turning through dead
    // entries.
    Destroy(second);
    Frames(1);
    EXPECT_EQ(pooler->SpawnFromPool("Two", vec3(0), quat(1, 0, 0, 0)), nullptr);
}

TEST_F(PoolTest, ARepeatedTagStopsTheCreationThere) {
    ObjectPooler* pooler = MakePooler([](ObjectPooler& p) {
        // The tags are shared by all the lists. The left list is read before the middle one, so
        // "A" is taken first, "C" is still made, and the second "A" stops the work before "D" and
        // the later list with "E".
        p.leftSegmentPools = {PoolOf("A", "templates/level/SegLeft", 1), PoolOf("B", "templates/level/SegLeft", 1)};
        p.middleSegmentPools = {PoolOf("C", "templates/level/SegMiddle", 1), PoolOf("A", "templates/level/SegMiddle", 1),
                                PoolOf("D", "templates/level/SegMiddle", 1)};
        p.emptySegmentPools = {PoolOf("E", "templates/level/SegEmpty", 1)};
    });
    EXPECT_EQ(CountLog(LogLevel::Error, "\"A\" is used twice"), 1);
    EXPECT_TRUE(pooler->poolDictionary.contains("C"));
    EXPECT_FALSE(pooler->poolDictionary.contains("D"));
    EXPECT_FALSE(pooler->poolDictionary.contains("E"));
}

}  // namespace
}  // namespace leveltest
