#pragma once
// The level root's mover: waits for the first press, then moves the root towards the player along
// −z at the level speed, which rises by a fixed step per frame once the start delay has passed.
// Its baseLevelMoveStep is the level speed every other speed refers to.
#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class Game;

class LevelMover : public engine::Behaviour {
public:
    static void Describe(engine::Schema<LevelMover>& s);

    engine::Ref<Game> _game;
    float levelStartDelay = 3.0f;  // read by the level generator only
    bool _levelStarted = false;
    float baseLevelMoveStep = 10.0f;
    // Per frame, not per second: the ramp follows the frame rate.
    float _levelMoveSpeedIncrement = 0.001f;
    float maxLevelMoveSpeed = 20.0f;
    float actualTime = 0.0f;
    float speedIncreaseDelay = 15.0f;

    // The most recently created mover.
    static inline engine::Ref<LevelMover> Instance;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void StartLevel();
    void MoveLevel();
};

}  // namespace game
