/*
 * Runs timed loops that top up the slope ahead of the player: barriers and scenery in either mode,
 * track segments only in endless mode. Start gathers the references and tag lists, then books
 * StartLevelGen after the mover's delay; EndLevelGen stops the loops through the handles kept
 * there. The loops measure from PlayerZ and place their pieces through Spawn, which asks the pool
 * and remembers tags that failed. The segment chain and the barrier chain each keep their last
 * piece and derive the next position from it.
 */
#include "level/LevelGenerator.h"

#include <algorithm>

#include "character/CharacterMaster.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "level/LevelSegment.h"
#include "run/Game.h"
#include "run/LevelMover.h"

namespace game {

using namespace engine;

namespace {
const quat kLevelGenTurnedAround = math::AngleAxisDegrees(180.0f, vec3(0, 1, 0));
const quat kLevelGenUpright{1, 0, 0, 0};
}  // namespace

void LevelGenerator::Describe(Schema<LevelGenerator>& s) {
    s.Field("leftSegStringList", &LevelGenerator::leftSegStringList);
    s.Field("middleSegStringList", &LevelGenerator::middleSegStringList);
    s.Field("rightSegStringList", &LevelGenerator::rightSegStringList);
    s.Field("leftRightSegStringList", &LevelGenerator::leftRightSegStringList);
    s.Field("rampSegStringList", &LevelGenerator::rampSegStringList);
    s.Field("emptySegStringList", &LevelGenerator::emptySegStringList);
    s.Field("barrierStringList", &LevelGenerator::barrierStringList);
    s.Field("sceneryStringList", &LevelGenerator::sceneryStringList);
    s.Field("_obstacleSpawnDistance", &LevelGenerator::_obstacleSpawnDistance);
    s.Field("_segmentGap", &LevelGenerator::_segmentGap);
    s.Field("_rampFrequency", &LevelGenerator::_rampFrequency);
    s.Field("sceneryDensity", &LevelGenerator::sceneryDensity);
    s.Method("StartLevelGen", &LevelGenerator::StartLevelGen);
    s.Method("EndLevelGen", &LevelGenerator::EndLevelGen);
}
REGISTER_BEHAVIOUR(LevelGenerator);

void LevelGenerator::Awake() {
    // A generator already marked for destruction does not hold the place, so the one of a newly
    // loaded scene can take over from it.
    if (!Instance || Instance->IsDestroyRequested()) Instance = this;
}

void LevelGenerator::Start() {
    _game = Game::instance;
    if (_game) _player = _game->_player;
    _objectPooler = ObjectPooler::Instance;
    _levelMover = LevelMover::Instance;
    _endless = _game && _game->isEndlessMode;
    if (!_objectPooler) Log::Error("LevelGenerator on \"" + gameObject()->name + "\": the scene has no ObjectPooler; nothing is placed.");
    if (_endless) {
        _ground = GameObject::Find("Ground");
        if (!_ground) Log::Error("LevelGenerator on \"" + gameObject()->name + "\": the endless scene has no object named \"Ground\".");
    }
    // A named empty list lets both branches of the conditionals below yield a reference to an
    // existing vector, so no pool list is copied.
    static const std::vector<ObjectPooler::Pool> kNoPools;
    const ObjectPooler* pooler = _objectPooler.Get();
    if (_endless) {
        InitStringList(leftSegStringList, pooler ? pooler->leftSegmentPools : kNoPools);
        InitStringList(middleSegStringList, pooler ? pooler->middleSegmentPools : kNoPools);
        InitStringList(rightSegStringList, pooler ? pooler->rightSegmentPools : kNoPools);
        InitStringList(leftRightSegStringList, pooler ? pooler->leftRightSegmentPools : kNoPools);
        InitStringList(rampSegStringList, pooler ? pooler->rampSegmentPools : kNoPools);
        InitStringList(emptySegStringList, pooler ? pooler->emptySegmentPools : kNoPools);
    }
    InitStringList(barrierStringList, pooler ? pooler->barrierPools : kNoPools);
    InitStringList(sceneryStringList, pooler ? pooler->sceneryPools : kNoPools);
    if (!_levelMover) {
        Log::Error("LevelGenerator on \"" + gameObject()->name + "\": the scene has no LevelMover; the level is not generated.");
        return;
    }
    // The lists are filled above, before the loops can start: the barrier and scenery loops end
    // for good if they find theirs empty.
    Invoke("StartLevelGen", _levelMover->levelStartDelay);
    // The value is a wait in seconds, not a frequency: a move step of 10 gives 0.96 s, a step of
    // 12 gives 0.8 s.
    _objectSpawnRate = 9.6f / _levelMover->baseLevelMoveStep;
}

// Tags set in the scene data win: pool tags are added only when the list is still empty, in pool
// order.
void LevelGenerator::InitStringList(std::vector<std::string>& stringList, const std::vector<ObjectPooler::Pool>& poolList) {
    if (!stringList.empty()) return;
    for (const auto& pool : poolList) stringList.push_back(pool.tag);
}

void LevelGenerator::FixedUpdate() {
    // Refreshed on each physics step because the segment and barrier loops read the rate anew at
    // every wait, and so keep pace when the mover's step changes.
    if (_levelMover) _objectSpawnRate = 9.6f / _levelMover->baseLevelMoveStep;
    // The ground is looked up only in endless mode, so other modes skip this. With the player at z
    // 100 the ground is set to z 134.4.
    if (_ground && _player) {
        const vec3 local = _ground->transform()->localPosition();
        _ground->transform()->SetPosition(vec3(local.x, local.y, _player->transform()->localPosition().z + kGroundAhead));
    }
}

// Keeps one handle per loop for EndLevelGen. A second start without a stop between would overwrite
// the handles of loops still running.
void LevelGenerator::StartLevelGen() {
    _barrierRoutine = StartRoutine(SpawnLevelBarriers());
    _sceneryRoutine = StartRoutine(SpawnLevelScenery());
    if (_endless) _obstacleRoutine = StartRoutine(SpawnLevelObstacles());
}

void LevelGenerator::EndLevelGen() {
    StopRoutine(_barrierRoutine);
    StopRoutine(_sceneryRoutine);
    if (_endless) StopRoutine(_obstacleRoutine);
}

// Without a player, distances count from z 0.
float LevelGenerator::PlayerZ() const { return _player ? _player->transform()->position().z : 0.0f; }

GameObject* LevelGenerator::Spawn(const std::string& tag, vec3 position, quat rotation) {
    // A tag that failed once is not asked for again by this generator, which also keeps the error
    // below to one per tag.
    if (!_objectPooler || _missingTags.contains(tag)) return nullptr;
    GameObject* go = _objectPooler->SpawnFromPool(tag, position, rotation);
    if (!go && _missingTags.insert(tag).second)
        Log::Error("LevelGenerator on \"" + gameObject()->name + "\": nothing can be placed for the tag \"" + tag +
                   "\"; the level goes on without it.");
    return go;
}

const std::string* LevelGenerator::Draw(const std::vector<std::string>& list, const char* listName) {
    if (list.empty()) {
        // Lists are told apart by address, so two empty lists each get their own report.
        if (_reportedEmptyLists.insert(&list).second)
            Log::Error("LevelGenerator on \"" + gameObject()->name + "\": " + listName +
                       " is empty; no piece of that kind is placed.");
        return nullptr;
    }
    // The upper bound has to be exclusive, since the result is an index: a list of three draws 0,
    // 1 or 2. The returned pointer refers into the list and holds only while the list is
    // unchanged.
    return &list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))];
}

GameObject* LevelGenerator::SpawnLevelSegment(const std::vector<std::string>& segmentList) {
    // The name for the error message is found by comparing addresses, so callers must pass the
    // member list itself; a copy would be reported as "a segment list".
    const char* name = &segmentList == &leftSegStringList        ? "leftSegStringList"
                       : &segmentList == &middleSegStringList    ? "middleSegStringList"
                       : &segmentList == &rightSegStringList     ? "rightSegStringList"
                       : &segmentList == &leftRightSegStringList ? "leftRightSegStringList"
                       : &segmentList == &rampSegStringList      ? "rampSegStringList"
                       : &segmentList == &emptySegStringList     ? "emptySegStringList"
                                                                 : "a segment list";
    const std::string* tag = Draw(segmentList, name);
    if (!tag || !_previousSegment) return nullptr;
    // Measured from the last piece rather than the player, so pieces follow at even steps: after
    // one at z 100 the next stands at z 116.5.
    const float z = _previousSegment->transform()->position().z + kSegmentLength;
    GameObject* go = Spawn(*tag, vec3(0.5f, 0.0f, z), kLevelGenUpright);
    if (!go) return nullptr;
    // The chain moves on only after a successful placement; after a failure the next wake-up tries
    // again from the same end.
    _previousSegment = go;
    _nextSegment = go;
    return go;
}

void LevelGenerator::ContinueChain() {
    // With no piece to follow, the chain begins with a middle segment placed the full spawn
    // distance ahead of the player. If that fails, the next wake-up tries again.
    if (!_previousSegment) {
        if (const std::string* tag = Draw(middleSegStringList, "middleSegStringList"))
            if (GameObject* go = Spawn(*tag, vec3(0.5f, 0.0f, PlayerZ() + _obstacleSpawnDistance), kLevelGenUpright)) {
                _previousSegment = go;
                _nextSegment = go;
            }
        return;
    }
    // Holds back while the chain reaches far enough ahead. With the last piece at z 170, a spawn
    // distance of 85 and no gap, the limit is 170 - 85 + 9 = 94: the next piece comes once the
    // player is past z 94. A larger gap lowers the limit, so pieces come earlier.
    if (PlayerZ() <= _previousSegment->transform()->position().z - _obstacleSpawnDistance + (9.0f - _segmentGap)) return;
    const LevelSegment* segment = _previousSegment->GetComponent<LevelSegment>();
    // A piece without a LevelSegment has no exit: it is followed like an unknown exit.
    const int exit = segment ? static_cast<int>(segment->exitType) : -1;
    switch (exit) {
        case static_cast<int>(ExitType::LEFT): SpawnLevelSegment(leftSegStringList); break;
        case static_cast<int>(ExitType::MIDDLE): {
            // A higher frequency narrows the draw, and only 0 gives a ramp. A frequency of 2 draws
            // from 0 to 3, one value in four; the default 5 leaves only 0, so each middle exit
            // leads to a ramp. Zero turns ramps off through the test below.
            const int r = Random::Range(0, 6 - _rampFrequency);
            if (_rampFrequency != 0 && r <= 0) SpawnLevelSegment(rampSegStringList);
            else SpawnLevelSegment(middleSegStringList);
            break;
        }
        case static_cast<int>(ExitType::RIGHT): SpawnLevelSegment(rightSegStringList); break;
        case static_cast<int>(ExitType::LEFTRIGHT): SpawnLevelSegment(leftRightSegStringList); break;
        case static_cast<int>(ExitType::RAMP):
            // Each placed piece becomes the last one, so four successes extend the chain by 66
            // units in one wake-up. The first failure ends the loop, and the exit of the last
            // piece placed decides what follows.
            for (int i = 0; i < 4; ++i)
                if (!SpawnLevelSegment(emptySegStringList)) break;
            break;
        case static_cast<int>(ExitType::EMPTY): SpawnLevelSegment(middleSegStringList); break;
        default: SpawnLevelSegment(emptySegStringList); break;
    }
}

Routine LevelGenerator::SpawnLevelObstacles() {
    co_await Wait::Seconds(_objectSpawnRate);
    for (;;) {
        ContinueChain();
        co_await Wait::Seconds(_objectSpawnRate);
    }
}

void LevelGenerator::PlaceBarrierPair() {
    // One draw serves both sides, so a pair shares its tag.
    const std::string* tag = Draw(barrierStringList, "barrierStringList");
    if (!tag) return;
    if (!_previousBarrier) {
        // The first pair stands ahead of where the rider is now: at the fixed places while the rider
        // still waits at the start, and never behind a rider who set off early or is far down the
        // slope when a pair has to start afresh.
        const float z = std::max(0.0f, PlayerZ());
        // Only the left barrier is remembered; later pairs are measured from it. With the player
        // at z 0 the pair stands at z 45.33 and z 85.
        _previousBarrier = Spawn(*tag, vec3(-11.9f, 15.9f, z + 45.33f), kLevelGenTurnedAround);
        Spawn(*tag, vec3(11.55f, 15.9f, z + _obstacleSpawnDistance), kLevelGenUpright);
        return;
    }
    // A last left barrier at z 45.33 gives a limit of -39.67, so a player at z 0 gets another pair
    // at each wake-up until the last left barrier is at least 85 units ahead.
    if (PlayerZ() <= _previousBarrier->transform()->position().z - _obstacleSpawnDistance) return;
    _nextBarrier = Spawn(*tag, vec3(-11.9f, 15.9f, _previousBarrier->transform()->position().z + 10.56f), kLevelGenTurnedAround);
    // Read after the left spawn: with a pool of two the left spawn moved the previous barrier itself.
    if (_previousBarrier)
        Spawn(*tag, vec3(11.55f, 15.9f, _previousBarrier->transform()->position().z + 4.73f), kLevelGenUpright);
    // If the left spawn failed this becomes null, and the next call starts afresh with a first
    // pair.
    _previousBarrier = _nextBarrier;
}

Routine LevelGenerator::SpawnLevelBarriers() {
    co_await Wait::Seconds(_objectSpawnRate);
    if (barrierStringList.empty()) co_return;
    for (;;) {
        PlaceBarrierPair();
        co_await Wait::Seconds(_objectSpawnRate);
    }
}

Routine LevelGenerator::SpawnLevelScenery() {
    co_await Wait::Seconds(1.1f - sceneryDensity);
    // A density of zero ends the loop for good, so raising it later has no effect until
    // StartLevelGen runs again.
    if (sceneryDensity == 0.0f || sceneryStringList.empty()) co_return;
    for (;;) {
        const std::string& tag = sceneryStringList[static_cast<std::size_t>(Random::Range(0, static_cast<int>(sceneryStringList.size())))];
        const float z = PlayerZ() + _obstacleSpawnDistance;
        // Both sides share tag and z, but each draws its own distance from the track.
        Spawn(tag, vec3(Random::Range(-8.7f, -16.2f), 0.0f, z), kLevelGenUpright);
        Spawn(tag, vec3(Random::Range(8.4f, 13.2f), 0.0f, z), kLevelGenUpright);
        // A density of 0.6 waits about half a second between rounds; from 1.1 upwards the clamp
        // keeps the wait from going negative.
        co_await Wait::Seconds(std::max(0.0f, 1.1f - sceneryDensity));
    }
}

}  // namespace game
