// Pieces leaving play behind the rider, coins re-armed when a segment comes back, spawn triggers and
// the culler that switches unseen behaviours off.
#include "LevelScenario.h"
#include "character/Interactable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "level/ConstantRotate.h"
#include "level/LevelSegment.h"
#include "level/ObjectCuller.h"
#include "level/SpawnTrigger.h"
#include "level/ZKiller.h"

namespace leveltest {

// Stands in for the pickups' collectable through the contract a segment uses: a collectable
// interactable with a reflected Reset.
class LevelTestCoin : public game::Interactable {
public:
    // Registered under the string "Reset", so a caller that holds only an Interactable can reach
    // it without knowing this type.
    static void Describe(engine::Schema<LevelTestCoin>& s) { s.Method("Reset", &LevelTestCoin::Reset); }
    bool isCollectable() const override { return true; }
    // Leaves the active flag alone and counts its calls, so a test can tell a re-armed coin from
    // one the segment passed over. Scale alone would not show that for a coin that already has the
    // reset size.
    void Reset() {
        ++resets;
        transform()->SetLocalScale(engine::vec3(0.5f));
    }
    int resets = 0;
};

}  // namespace leveltest

using leveltest::LevelTestCoin;
REGISTER_BEHAVIOUR(LevelTestCoin);

namespace leveltest {
namespace {

using namespace engine;

class LifetimeTest : public LevelScenario {
protected:
    // The base set-up has to come first. The two frames let the scene start before the tests read
    // Player() and Pooler(), which give null while there is no instance.
    void SetUp() override {
        LevelScenario::SetUp();
        Load("Endless");
        Frames(2);
    }
};

TEST_F(LifetimeTest, ASegmentLeavesPlayInTheFirstFrameMoreThanTwentyUnitsBehind) {
    // The two pieces sit 0.1 either side of the limit of 20, at 19.9 and 20.1 behind the rider, so
    // one frame must remove exactly one of them.
    const float z = Player()->position().z;
    GameObject* near = Pooler()->SpawnFromPool("Middle", vec3(0.5f, 0, z - 19.9f), quat(1, 0, 0, 0));
    GameObject* far = Pooler()->SpawnFromPool("Middle", vec3(0.5f, 0, z - 20.1f), quat(1, 0, 0, 0));
    Frames(1);
    EXPECT_TRUE(near->activeSelf());
    EXPECT_FALSE(far->activeSelf());
    // It comes back when the pool hands it out again.
    for (int i = 0; i < 12; ++i) Pooler()->SpawnFromPool("Middle", vec3(0.5f, 0, z + 50), quat(1, 0, 0, 0));
    // The pool hands out its pieces in rotation, so the twelve spawns reach this one only if
    // "Middle" holds at most twelve. It also needs at least two, or near and far would be the same
    // object.
    EXPECT_TRUE(far->activeSelf());
}

TEST_F(LifetimeTest, AReusedSegmentReArmsItsCollectedCoinsOnly) {
    GameObject* seg = Pooler()->SpawnFromPool("Coins", vec3(0.5f, 0, 40), quat(1, 0, 0, 0));
    auto* segment = seg->GetComponent<game::LevelSegment>();
    ASSERT_EQ(segment->collectables.size(), 3u) << "only the children of \"Collectables\"";
    auto* collected = static_cast<LevelTestCoin*>(segment->collectables[0].Get());
    auto* shown = static_cast<LevelTestCoin*>(segment->collectables[1].Get());
    // The three coins get three states: shrunk to 0.2 and switched off like a paid one, active at
    // 0.95, and destroyed. Only the first may be reset.
    collected->transform()->SetLocalScale(vec3(0.2f));
    collected->gameObject()->SetActive(false);
    shown->transform()->SetLocalScale(vec3(0.95f));
    Destroy(segment->collectables[2]->gameObject());
    // A destroyed object stays until the end of the frame, so this frame must pass before the
    // segment's reference to it reads as empty.
    Frames(1);

    GameObject* again = Pooler()->SpawnFromPool("Coins", vec3(0.5f, 0, 60), quat(1, 0, 0, 0));
    // Holds only while "Coins" has a single piece. With two, the rotation would return the other
    // segment and the counts below would describe coins that nobody handed out.
    ASSERT_EQ(again, seg);
    EXPECT_EQ(collected->resets, 1);
    EXPECT_EQ(shown->resets, 0);
    EXPECT_FALSE(segment->collectables[2]) << "a destroyed pickup stays gone";
    EXPECT_EQ(seg->transform()->Find("Collectables")->childCount(), 2);
}

TEST_F(LifetimeTest, AZKillerWithDistanceZeroGoesAsSoonAsItIsBehind) {
    const float z = Player()->position().z;
    GameObject* go = GameObject::Create("Killer");
    // No distance is set, so the component's own default is tested. The object stands 0.05 ahead
    // of the rider, then 0.05 behind, which brackets zero.
    go->transform()->SetPosition(vec3(0, 0, z + 0.05f));
    go->AddComponent<game::ZKiller>();
    Frames(2);
    EXPECT_TRUE(go->activeSelf());
    go->transform()->SetPosition(vec3(0, 0, z - 0.05f));
    Frames(1);
    EXPECT_FALSE(go->activeSelf());
    // The spawn call switches the object back on by itself. It is still behind the rider, so the
    // check has to come before another frame runs.
    go->GetComponent<game::ZKiller>()->OnObjectSpawn();
    EXPECT_TRUE(go->activeSelf());
}

TEST_F(LifetimeTest, ASpawnTriggerRevealsItsObjectOnceAndLogsEveryTouch) {
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    GameObject* trigger = GameObject::Create("Trigger");
    trigger->layer = LayerMask::NameToLayer("Interactable");
    auto* collider = trigger->AddComponent<SphereCollider>();
    collider->isTrigger = true;
    collider->radius = 0.5f;
    auto* spawn = trigger->AddComponent<game::SpawnTrigger>();
    spawn->_objectToEnable = hidden;
    trigger->transform()->SetPosition(Player()->position() + vec3(0, 0.7f, 0));
    Frames(3);  // the character's own sphere test finds it every frame
    EXPECT_TRUE(hidden->activeSelf());
    EXPECT_TRUE(spawn->isInteracted());
    // Three frames of contact give at least two log lines, so touches are logged even after the
    // trigger has fired.
    EXPECT_GE(CountLog(LogLevel::Info, "On Interact"), 2);

    // The trigger still touches the rider here. If every touch revealed the object, it would be
    // back on after this frame.
    hidden->SetActive(false);
    Frames(1);
    EXPECT_FALSE(hidden->activeSelf()) << "it fires once";
}

TEST_F(LifetimeTest, ASpawnTriggerAfterTheRunIsOverOnlyLogs) {
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    auto* spawn = GameObject::Create("Trigger")->AddComponent<game::SpawnTrigger>();
    spawn->_objectToEnable = hidden;
    auto* empty = GameObject::Create("EmptyTrigger")->AddComponent<game::SpawnTrigger>();
    game::CharacterMaster* master = game::Game::instance->_player.Get();

    // This trigger has no object to enable. The touch must still mark it as interacted instead of
    // failing on the empty reference.
    empty->OnInteract(master);
    EXPECT_TRUE(empty->isInteracted());
    game::Game::isGameOver = true;
    // Drops what the first trigger logged, so the count of one below belongs to the second trigger
    // alone.
    Log::ClearCapture();
    spawn->OnInteract(master);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_FALSE(spawn->isInteracted());
    EXPECT_EQ(CountLog(LogLevel::Info, "On Interact"), 1);
    // The flag is static and not part of the scene, so it is put back by hand. The checks above
    // are EXPECTs, which do not leave the test early.
    game::Game::isGameOver = false;
}

TEST_F(LifetimeTest, AnUnseenPieceSwitchesItsBehavioursOffButNotTheMover) {
    GameObject* cameraObject = GameObject::Create("TestCamera");
    cameraObject->transform()->SetPosition(vec3(0, 1000, 0));
    cameraObject->AddComponent<Camera>();

    GameObject* root = GameObject::Create("MovingRoot");
    // Kept off while it is put together, so the behaviours start only when root, piece and
    // renderer are all in place.
    root->SetActive(false);
    auto* mover = root->AddComponent<game::LevelMover>();
    auto* rootSpin = root->AddComponent<game::ConstantRotate>();
    GameObject* piece = GameObject::Create("Piece", root->transform());
    auto* renderer = piece->AddComponent<MeshRenderer>();
    renderer->mesh = Assets::Load<Mesh>("assets/meshes/Coin");
    // The culler sits on the child with the renderer, yet the checks below expect it to switch
    // behaviours on the root as well.
    auto* culler = piece->AddComponent<game::ObjectCuller>();
    auto* ownSpin = piece->AddComponent<game::ConstantRotate>();
    root->transform()->SetPosition(vec3(0, 1000, 20));
    root->SetActive(true);
    Frames(2);
    ASSERT_TRUE(renderer->isVisible());

    // Takes the piece from 20 units along z from the camera to 6000 units below it, out of its
    // view.
    root->transform()->SetPosition(vec3(0, -5000, 0));
    Frames(2);
    EXPECT_FALSE(renderer->isVisible());
    EXPECT_TRUE(mover->enabled()) << "the level's mover keeps running";
    EXPECT_FALSE(rootSpin->enabled());
    EXPECT_FALSE(ownSpin->enabled());
    // The culler is switched off with the rest, so turning everything on again must work while the
    // culler itself is disabled.
    EXPECT_FALSE(culler->enabled());

    root->transform()->SetPosition(vec3(0, 1000, 20));
    Frames(2);
    EXPECT_TRUE(rootSpin->enabled());
    EXPECT_TRUE(ownSpin->enabled());
    EXPECT_TRUE(culler->enabled());
}

}  // namespace
}  // namespace leveltest
