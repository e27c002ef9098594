/*
 * Turns the configured speed into one rotation step per physics tick, with its sign settled once
 * in Start.
 */
#include "level/ConstantRotate.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

using namespace engine;

void ConstantRotate::Describe(Schema<ConstantRotate>& s) {
    s.Field("_rotationsPerMinute", &ConstantRotate::_rotationsPerMinute);
    s.Field("_isInverted", &ConstantRotate::_isInverted);
}
REGISTER_BEHAVIOUR(ConstantRotate);

void ConstantRotate::Start() {
    // Flips the field itself, so a second run would undo the inversion; FixedUpdate then needs no
    // test of the flag.
    if (_isInverted) _rotationsPerMinute = -_rotationsPerMinute;
}

void ConstantRotate::FixedUpdate() {
    // One turn per minute is six degrees per second.
    constantRotation = _rotationsPerMinute * 6.0f * Time::fixedDeltaTime;
    transform()->Rotate(constantRotation, false);
}

}  // namespace game
