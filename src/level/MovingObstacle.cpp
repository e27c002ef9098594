/*
 * Drives an obstacle in one of four ways chosen by its type. The forward and side-to-side types
 * get a velocity on each physics step, a dropping one is handed to gravity in Start, and a
 * rotating one gets a ConstantRotate that does the turning. For side-to-side motion Update only
 * flips the sign of the speed at the bounds, and FixedUpdate turns it into movement.
 */
#include "level/MovingObstacle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "level/ConstantRotate.h"
#include "run/LevelMover.h"

DESCRIBE_ENUM(game::DynamicObstacleType, {"FORWARD", 0}, {"SIDETOSIDE", 1}, {"DROP", 2}, {"ROTATE", 3});

namespace game {

using namespace engine;

void MovingObstacle::Describe(Schema<MovingObstacle>& s) {
    s.Field("_isInactive", &MovingObstacle::_isInactive);
    s.Field("obstacleType", &MovingObstacle::obstacleType);
    s.Field("_obstacleMoveSpeed", &MovingObstacle::_obstacleMoveSpeed);
    s.Field("_hasBounds", &MovingObstacle::_hasBounds);
    s.Field("_leftBound", &MovingObstacle::_leftBound);
    s.Field("_rightBound", &MovingObstacle::_rightBound);
    s.Field("_rotationsPerMinute", &MovingObstacle::_rotationsPerMinute);
    s.Field("_isRotationInverted", &MovingObstacle::_isRotationInverted);
}
REGISTER_BEHAVIOUR(MovingObstacle);

void MovingObstacle::Awake() {
    // Such an obstacle stays off until other code activates it.
    if (_isInactive) gameObject()->SetActive(false);
}

void MovingObstacle::Start() {
    _body = GetComponent<Rigidbody>();
    // A rotating obstacle is left out of the check because its spinner turns the transform and
    // needs no body.
    if (!_body && (obstacleType == DynamicObstacleType::FORWARD || obstacleType == DynamicObstacleType::SIDETOSIDE ||
                   obstacleType == DynamicObstacleType::DROP))
        Log::Error("MovingObstacle on \"" + gameObject()->name + "\": no Rigidbody on the same object; it cannot move.");
    if (obstacleType == DynamicObstacleType::DROP && _body) _body->useGravity = true;
    // A spinner already assigned is kept with its own settings.
    if (obstacleType == DynamicObstacleType::ROTATE && !constantRotate) {
        constantRotate = gameObject()->AddComponent<ConstantRotate>();
        // Copied before the spinner's own first frame, which applies the inversion.
        constantRotate->_isInverted = _isRotationInverted;
        constantRotate->_rotationsPerMinute = _rotationsPerMinute;
    }
}

void MovingObstacle::Update() {
    if (obstacleType != DynamicObstacleType::SIDETOSIDE || !_hasBounds) return;
    const float x = transform()->position().x;
    if (x < _leftBound || x > _rightBound) _obstacleMoveSpeed = -_obstacleMoveSpeed;
}

void MovingObstacle::FixedUpdate() {
    const LevelMover* mover = LevelMover::Instance.Get();
    // Velocities wait for the level to start and for a positive move step; dropping and rotating
    // obstacles do not depend on this test.
    if (!_body || !mover || !mover->_levelStarted || mover->baseLevelMoveStep <= 0.0f) return;
    if (obstacleType == DynamicObstacleType::SIDETOSIDE) _body->SetVelocity(vec3(_obstacleMoveSpeed, 0.0f, 0.0f));
    else if (obstacleType == DynamicObstacleType::FORWARD) _body->SetVelocity(vec3(0.0f, 1.6f, -_obstacleMoveSpeed));
}

}  // namespace game
