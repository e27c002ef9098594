#pragma once
// An obstacle that hides itself when created and, once something (a spawn trigger) activates it,
// moves: forward towards the player, side to side between bounds, dropping under gravity, or spinning.
// It moves only while the level runs; once the level stops its body keeps its last velocity.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
class Rigidbody;
}

namespace game {

class ConstantRotate;

enum class DynamicObstacleType { FORWARD = 0, SIDETOSIDE = 1, DROP = 2, ROTATE = 3 };

class MovingObstacle : public engine::Behaviour {
public:
    static void Describe(engine::Schema<MovingObstacle>& s);

    bool _isInactive = true;
    DynamicObstacleType obstacleType = DynamicObstacleType::FORWARD;
    engine::Ref<engine::Rigidbody> _body;
    float _obstacleMoveSpeed = 0.0f;
    bool _hasBounds = true;
    float _leftBound = 0.0f;
    float _rightBound = 0.0f;
    engine::Ref<ConstantRotate> constantRotate;
    engine::vec3 _rotationsPerMinute{0.0f};
    bool _isRotationInverted = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};

}  // namespace game
