#pragma once
// Moves the character's physics body. Each physics step writes the body's velocity whole:
// sideways from the steering value, vertically whatever gravity and jumps made of it, forward only
// in a level that stands still (isLevelStatic). Finds the ground with a short downward ray on the
// "Ground" layer, jumps from upward swipes, and sets the world's gravity for trick mode.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/WithRoom.h"
#include "engine/physics/Physics.h"

namespace engine {
template <typename T> struct Schema;
class Rigidbody;
}

namespace game {

class CharacterMaster;
class CharacterInput;

class CharacterMotor : public engine::Behaviour {
public:
    static void Describe(engine::Schema<CharacterMotor>& s);

    engine::Ref<CharacterMaster> _master;
    engine::Rigidbody* Body() const;
    bool IsGrounded() const { return _isGrounded; }
    // Steering speed at full steering, in level units per second; the run sets it every frame.
    float CurrentSpeed = 0.0f;
    float _groundDistLeeway = 0.0f;
    float _horizontal = 0.0f;
    engine::Ref<CharacterInput> _characterInput;
    float _baseGravity = 0.0f;
    engine::vec2 _jumpVelocity{0.0f};
    float _jumpHeight = 10.0f;

    static int _groundLayer();

    void Jump(engine::vec2 velocity);
    void JumpPad(engine::vec2 velocity);
    void SetGravity(float gravityValue);
    void ResetGravity();
    void ToggleGravity(bool value);
    bool CheckIfGrounded() const;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::Rigidbody> _body;
    bool _isGrounded = false;
    // Kept between steps with room for every ground a ray meets: the ray allocates nothing.
    mutable std::vector<engine::RaycastHit> _groundHits = engine::WithRoom<engine::RaycastHit>(16);
    void SetBodyVelocity(engine::vec2 velocity);
    void FireTrigger(const char* name);
};

}  // namespace game
