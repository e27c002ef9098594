#pragma once
// Builds the slope ahead of the player while a run is in progress. In endless mode it chains track
// segments by the exit of the last one (four empty segments after every ramp) and keeps the ground
// under the player; in every mode it lines the track with barriers and scatters scenery. Every piece
// comes from the ObjectPooler by tag, is placed in world space ahead of the player and never moved.
//
// Faulty content (an empty tag list, a tag without a pool, a pool without objects) is reported once
// per list or tag; the level runs on without the pieces that could not be placed.
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "level/ObjectPooler.h"
#include "run/ISlopeGenerator.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class Game;
class CharacterMaster;
class LevelMover;

class LevelGenerator : public engine::Behaviour, public ISlopeGenerator {
public:
    static void Describe(engine::Schema<LevelGenerator>& s);

    static constexpr float kSegmentLength = 16.5f;
    static constexpr float kGroundAhead = 34.4f;

    // The first generator wins; a later one lives on without taking over.
    static inline engine::Ref<LevelGenerator> Instance;

    engine::Ref<Game> _game;
    engine::Ref<CharacterMaster> _player;
    engine::Ref<ObjectPooler> _objectPooler;
    engine::Ref<LevelMover> _levelMover;
    engine::Ref<engine::GameObject> _ground;

    std::vector<std::string> leftSegStringList;
    std::vector<std::string> middleSegStringList;
    std::vector<std::string> rightSegStringList;
    std::vector<std::string> leftRightSegStringList;
    std::vector<std::string> rampSegStringList;
    std::vector<std::string> emptySegStringList;
    std::vector<std::string> barrierStringList;
    std::vector<std::string> sceneryStringList;

    engine::Ref<engine::GameObject> _previousSegment;
    engine::Ref<engine::GameObject> _nextSegment;
    engine::Ref<engine::GameObject> _previousBarrier;
    engine::Ref<engine::GameObject> _nextBarrier;

    float _obstacleSpawnDistance = 85.0f;
    float _objectSpawnRate = 0.96f;
    float _segmentGap = 0.0f;
    int _rampFrequency = 5;
    float sceneryDensity = 0.0f;

    void StartLevelGen();
    void EndLevelGen() override;
    // Places the next segment of the chain from the list; null when nothing could be placed.
    engine::GameObject* SpawnLevelSegment(const std::vector<std::string>& segmentList);
    static void InitStringList(std::vector<std::string>& stringList, const std::vector<ObjectPooler::Pool>& poolList);

    engine::Routine SpawnLevelBarriers();
    engine::Routine SpawnLevelScenery();
    engine::Routine SpawnLevelObstacles();

    // Places the segments that follow the last one, as its exit asks (one wake-up of the chain).
    void ContinueChain();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    engine::RoutineHandle _barrierRoutine, _sceneryRoutine, _obstacleRoutine;
    bool _endless = false;
    std::unordered_set<const void*> _reportedEmptyLists;
    std::unordered_set<std::string> _missingTags;

    float PlayerZ() const;
    engine::GameObject* Spawn(const std::string& tag, engine::vec3 position, engine::quat rotation);
    // A tag drawn from the list, or null (reported once) when the list is empty.
    const std::string* Draw(const std::vector<std::string>& list, const char* listName);
    void PlaceBarrierPair();
};

}  // namespace game
