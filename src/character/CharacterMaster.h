#pragma once
// The player character's hub. The rest of the game reaches the motor, input, animator bridge, trick
// controller and health through it. It holds the character's state and the power-up it carries,
// switches the ground particles and trail, and is the only place where the character meets the
// world: two sphere tests per frame on the "Interactable" layer (no physics notifications).
#include "character/CharacterState.h"
#include "character/IPowerUp.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/WithRoom.h"

#include <vector>

namespace engine {
template <typename T> struct Schema;
class TrailRenderer;
class Collider;
}

namespace game {

class CharacterMotor;
class CharacterInput;
class EntityAnimator;
class CharacterHealth;

class CharacterMaster : public engine::Behaviour {
public:
    static void Describe(engine::Schema<CharacterMaster>& s);

    CharacterMotor* Motor() const;
    game::CharacterInput* CharacterInput() const;
    EntityAnimator* EntityAnim() const;
    // The trick controller on the same object: a controller hands itself in when it wakes
    // (SetTrick), so the character needs no name of its class.
    engine::Component* Trick() const { return _trick.Get(); }
    void SetTrick(engine::Component* trick) { _trick = trick; }
    CharacterHealth* Health() const;

    CharacterState _currentCharacterState = CharacterState::Normal;
    float collectableRadius = 0.0f;
    engine::vec3 _collectOffset{0.0f};
    engine::vec3 coinCollectOffsetPos{0.0f};
    float _interactRadius = 1.0f;
    engine::vec3 _interactOffset{0.0f};
    engine::Ref<engine::Transform> characterHead;
    engine::Ref<engine::GameObject> _snowParticles;
    engine::Ref<engine::GameObject> _fireParticles;
    engine::Ref<engine::GameObject> _currentParticles;
    bool isJumping = false;
    engine::Ref<engine::TrailRenderer> _trailRenderer;

    // The power-up the character carries, or null. It is always a behaviour, so the reference goes
    // empty when the power-up is destroyed.
    IPowerUp* CurrentPowerUp() const { return dynamic_cast<IPowerUp*>(_currentPowerUp.Get()); }
    void SetPowerUp(IPowerUp* powerUp) { _currentPowerUp = dynamic_cast<engine::Component*>(powerUp); }

    static int _interactableMask();

    bool CheckState(CharacterState characterState) const { return _currentCharacterState == characterState; }
    void UpdateState(CharacterState characterState) { _currentCharacterState = characterState; }
    void SwitchParticles(int chosenParticle);
    void DetectInteractables();

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    engine::Ref<CharacterMotor> _motor;
    engine::Ref<game::CharacterInput> _input;
    engine::Ref<EntityAnimator> _entityAnim;
    engine::Ref<engine::Component> _trick;
    engine::Ref<CharacterHealth> _health;
    engine::Ref<engine::Component> _currentPowerUp;
    // Kept between frames with room for a crowded spot, so the tests allocate nothing.
    std::vector<engine::Collider*> _overlaps = engine::WithRoom<engine::Collider*>(32);
};

}  // namespace game
