/*
 * Gathers the character's sibling components once, then in each frame samples the upward swipe and
 * lets nearby interactables react. Other classes reach the siblings through the getters, which
 * give null before Awake or when a component is missing. The Busy state suspends the frame work,
 * while the physics step goes on matching particles and trail to the motor's ground contact.
 */
#include "character/CharacterMaster.h"

#include "character/CharacterHealth.h"
#include "character/CharacterInput.h"
#include "character/CharacterMotor.h"
#include "character/EntityAnimator.h"
#include "character/Interactable.h"
#include "character/SwipeControls.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/TrailRenderer.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void CharacterMaster::Describe(Schema<CharacterMaster>& s) {
    s.Field("_currentCharacterState", &CharacterMaster::_currentCharacterState);
    s.Field("collectableRadius", &CharacterMaster::collectableRadius);
    s.Field("_collectOffset", &CharacterMaster::_collectOffset);
    s.Field("coinCollectOffsetPos", &CharacterMaster::coinCollectOffsetPos);
    s.Field("_interactRadius", &CharacterMaster::_interactRadius);
    s.Field("_interactOffset", &CharacterMaster::_interactOffset);
    s.Field("characterHead", &CharacterMaster::characterHead);
    s.Field("_snowParticles", &CharacterMaster::_snowParticles);
    s.Field("_fireParticles", &CharacterMaster::_fireParticles);
    s.Field("_trailRenderer", &CharacterMaster::_trailRenderer);
    s.Method("SwitchParticles", &CharacterMaster::SwitchParticles);
}
REGISTER_BEHAVIOUR(CharacterMaster);

CharacterMotor* CharacterMaster::Motor() const { return _motor.Get(); }
// Inside this class the plain name CharacterInput means this method, so the type has to be written
// with its namespace.
game::CharacterInput* CharacterMaster::CharacterInput() const { return _input.Get(); }
EntityAnimator* CharacterMaster::EntityAnim() const { return _entityAnim.Get(); }
CharacterHealth* CharacterMaster::Health() const { return _health.Get(); }

int CharacterMaster::_interactableMask() { return LayerMask::GetMask({"Interactable"}); }

void CharacterMaster::Awake() {
    _motor = GetComponent<CharacterMotor>();
    _input = GetComponent<game::CharacterInput>();
    _entityAnim = GetComponent<EntityAnimator>();
    _health = GetComponent<CharacterHealth>();
    _currentParticles = _snowParticles;
}

void CharacterMaster::Update() {
    // isJumping keeps its last value while Busy; the motor reads it only in the Normal state, so
    // no jump comes of it.
    if (CheckState(CharacterState::Busy)) return;
    isJumping = SwipeControls::swipeUp;
    DetectInteractables();
}

void CharacterMaster::DetectInteractables() {
    const vec3 position = transform()->position();
    const int mask = _interactableMask();
    // Reactions may destroy or move what was found, so each collider is checked again before use.
    Physics::OverlapSphere(position + _interactOffset, _interactRadius, _overlaps, mask);
    for (Collider* c : _overlaps) {
        Ref<Collider> hit(c);
        if (!hit) continue;
        // Only the object's first Interactable is asked here, collectable or not. An object inside
        // both spheres gets OnInteract twice in one frame; the _isInteracted flag keeps the base
        // class from reacting twice.
        if (auto* interactable = hit->gameObject()->GetComponent<Interactable>()) interactable->OnInteract(this);
    }
    // Both tests share _overlaps, so the first walk has to be finished before this call.
    Physics::OverlapSphere(position + _collectOffset, collectableRadius, _overlaps, mask);
    for (Collider* c : _overlaps) {
        Ref<Collider> hit(c);
        if (!hit) continue;
        // The first collectable one reacts; the walk ends there, before its reaction can change the list.
        const auto& components = hit->gameObject()->components();
        for (std::size_t i = 0; i < components.size(); ++i)
            if (auto* interactable = dynamic_cast<Interactable*>(components[i].get()); interactable && interactable->isCollectable()) {
                interactable->OnInteract(this);
                break;
            }
    }
}

void CharacterMaster::FixedUpdate() {
    const Game* game = Game::instance.Get();
    // Until the level starts, particles and trail stay as the scene set them.
    if (!game || !game->isLevelStarted) return;
    // A missing motor counts as being in the air, which turns both effects off.
    const bool grounded = _motor && _motor->IsGrounded();
    if (_currentParticles) _currentParticles->SetActive(grounded);
    if (_trailRenderer) _trailRenderer->emitting = grounded;
}

void CharacterMaster::SwitchParticles(int chosenParticle) {
    // The old set is switched off here because FixedUpdate reaches only the current one from now
    // on. The new set appears at the next physics step on the ground.
    if (_currentParticles) _currentParticles->SetActive(false);
    // Zero picks the snow, any other number the fire.
    _currentParticles = chosenParticle == 0 ? _snowParticles : _fireParticles;
}

}  // namespace game
