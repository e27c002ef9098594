/*
 * Turns steering and jump input into body velocity and animation parameters. Update takes the
 * input from the master and stores the steering; FixedUpdate applies it and refreshes the ground
 * contact, which later Updates pass to the animator and use to allow jumps. Start must run first,
 * as it sets the references, the ray length, the jump velocity and the gravity to return to.
 */
#include "character/CharacterMotor.h"

#include "character/CharacterInput.h"
#include "character/CharacterMaster.h"
#include "character/EntityAnimator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void CharacterMotor::Describe(Schema<CharacterMotor>& s) {
    s.Field("_jumpHeight", &CharacterMotor::_jumpHeight);
    s.Method("SetGravity", &CharacterMotor::SetGravity);
    s.Method("ResetGravity", &CharacterMotor::ResetGravity);
    s.Method("ToggleGravity", &CharacterMotor::ToggleGravity);
}
REGISTER_BEHAVIOUR(CharacterMotor);

Rigidbody* CharacterMotor::Body() const { return _body.Get(); }

int CharacterMotor::_groundLayer() { return LayerMask::GetMask({"Ground"}); }

void CharacterMotor::Start() {
    _master = GetComponent<CharacterMaster>();
    if (_master) _characterInput = _master->CharacterInput();
    _body = GetComponent<Rigidbody>();
    if (!_body) Log::Error("CharacterMotor on \"" + gameObject()->name + "\": no Rigidbody on the same object; the character cannot move.");
    // A quarter of the collider's height reaches just below the feet.
    if (auto* collider = GetComponent<Collider>()) _groundDistLeeway = 0.5f * collider->bounds().extents.y;
    // Read before trick mode can change the world's gravity; ResetGravity returns to this value.
    _baseGravity = Physics::gravity().y;
    // Worked out once, so a later change of _jumpHeight has no effect. The number is used as
    // upward speed: 10 gives a velocity of (0, 10).
    _jumpVelocity = vec2(0.0f, 1.0f) * _jumpHeight;
}

void CharacterMotor::Update() {
    if (_master)
        if (EntityAnimator* anim = _master->EntityAnim()) {
            anim->SetAnimationValue("IsGrounded", _isGrounded);
            anim->SetAnimationValue("Horizontal", _horizontal);
        }
    if (_master && _master->CheckState(CharacterState::Normal)) {
        _horizontal = _characterInput ? _characterInput->Horizontal : 0.0f;
        if (_master->isJumping) Jump(_jumpVelocity);
    } else {
        _horizontal = 0.0f;
    }
}

void CharacterMotor::FixedUpdate() {
    if (Game::isGameOver || !_body) return;
    const Game* game = Game::instance.Get();
    const float forward = game && game->isLevelStatic ? game->GetLevelSpeed() : 0.0f;
    // Keeping the body's own y lets falls and jumps carry on. Steering of -0.5 at a CurrentSpeed
    // of 8 gives -4 sideways.
    _body->SetVelocity(vec3(_horizontal * CurrentSpeed, _body->velocity().y, forward));
    _isGrounded = CheckIfGrounded();
}

bool CharacterMotor::CheckIfGrounded() const {
    // All hits are gathered so that a trigger lying above the ground cannot hide it. A collider 2
    // units high gives a ray of 0.5.
    Physics::RaycastAll(transform()->position(), vec3(0, -1, 0), _groundHits, _groundDistLeeway, _groundLayer());
    for (const RaycastHit& hit : _groundHits) {
        if (!hit.collider) continue;
        // The first collider on the object decides, which need not be the one the ray met.
        const Collider* first = hit.collider->gameObject()->GetComponent<Collider>();
        if (first && !first->isTrigger) return true;
    }
    return false;
}

void CharacterMotor::SetBodyVelocity(vec2 velocity) {
    // Only the vertical part lasts: the next FixedUpdate writes x and z anew.
    if (_body) _body->SetVelocity(vec3(velocity.x, velocity.y, 0.0f));
}

void CharacterMotor::FireTrigger(const char* name) {
    if (_master)
        if (EntityAnimator* anim = _master->EntityAnim()) anim->SetAnimationValue(name);
}

void CharacterMotor::Jump(vec2 velocity) {
    if (!_isGrounded) return;
    SetBodyVelocity(velocity);
    FireTrigger("Jump");
}

// Leaves out Jump's ground test, so a pad also launches a character in the air.
void CharacterMotor::JumpPad(vec2 velocity) {
    SetBodyVelocity(velocity);
    FireTrigger("Jump");
}

void CharacterMotor::SetGravity(float gravityValue) { Physics::SetGravity(vec3(0.0f, gravityValue, 0.0f)); }

void CharacterMotor::ResetGravity() { Physics::SetGravity(vec3(0.0f, _baseGravity, 0.0f)); }

void CharacterMotor::ToggleGravity(bool value) {
    if (!_body) return;
    // Cleared whichever way gravity is switched, so speed built up under the old setting does not
    // carry over.
    _body->SetVelocity(vec3(0.0f));
    _body->useGravity = value;
}

}  // namespace game
