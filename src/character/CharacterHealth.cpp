/*
 * Counts the character's hits and plays out what each one costs. A hit that can be survived takes
 * one off and starts a coroutine that holds the transparent material until a timer reaches its
 * limit; otherwise the death sequence runs and switches this object off. Awake must come before
 * the first hit, because it fills both the hit count and the list of renderers. The invincibility
 * periods share one timer and one limit.
 */
#include "character/CharacterHealth.h"

#include "character/CharacterMaster.h"
#include "character/EntityAnimator.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "run/Game.h"
#include "run/ILevelCast.h"
#include "run/ISlopeGenerator.h"
#include "run/SceneQuery.h"

namespace game {

using namespace engine;

void CharacterHealth::Describe(Schema<CharacterHealth>& s) {
    s.Field("invincibilityTime", &CharacterHealth::invincibilityTime);
    s.Field("_model", &CharacterHealth::_model);
    s.Field("_normalMat", &CharacterHealth::_normalMat);
    s.Field("_transparentMat", &CharacterHealth::_transparentMat);
    s.Field("_maxHits", &CharacterHealth::_maxHits);
    s.Method("Hurt", &CharacterHealth::Hurt);
    s.Method("SetInvincible", &CharacterHealth::SetInvincible);
    s.Method("RemoveInvincibility", &CharacterHealth::RemoveInvincibility);
}
REGISTER_BEHAVIOUR(CharacterHealth);

void CharacterHealth::Awake() {
    _master = GetComponent<CharacterMaster>();
    _renderers.clear();
    if (_model)
        for (auto* r : _model->GetComponentsInChildren<SkinnedMeshRenderer>()) _renderers.emplace_back(r);
    _currentHitsRemaining = _maxHits;
}

void CharacterHealth::Start() {
    // The interface is cast across to Component because a Ref holds components; Death casts it
    // back. With no generator the reference stays empty and Death skips that step.
    _levelGenerator = dynamic_cast<Component*>(SceneQuery::FindActive<ISlopeGenerator>());
}

void CharacterHealth::ShakeCamera(float strength) {
    if (Game::instance)
        if (ILevelCast* cast = ILevelCast::current) cast->ShakeCamera(*Game::instance, strength);
}

void CharacterHealth::Hurt(bool isTripped) {
    // With _maxHits 3 the count goes 3, 2, 1 and the third hit is the fatal one; with 1 the first
    // hit is. IsInvincible is not consulted here, so a caller that respects it asks beforehand.
    if (_currentHitsRemaining < 2) {
        Death(isTripped);
        return;
    }
    ShakeCamera(2.0f);
    invincibilityTime = 1.0f;
    _currentHitsRemaining -= 1;
    StartRoutine(Invincible());
}

void CharacterHealth::SetInvincible(float timeToBeInvincible) {
    invincibilityTime = timeToBeInvincible;
    StartRoutine(Invincible());
}

// A limit of zero or less skips the loop and restores the normal material at once.
// RemoveInvincibility moves the timer up to the limit, so the period ends at its next check, not
// inside that call.
Routine CharacterHealth::Invincible() {
    _currentInvincibilityTime = 0.0f;
    _isInvincible = true;
    // Both limits are read again at every step: a second period or RemoveInvincibility shortens this one.
    while (_currentInvincibilityTime < invincibilityTime) {
        SetRenderersMaterial(_transparentMat);
        co_await Wait::NextFrame();
        _currentInvincibilityTime += Time::deltaTime;
    }
    SetRenderersMaterial(_normalMat);
    _isInvincible = false;
    co_await Wait::NextFrame();
}

void CharacterHealth::SetRenderersMaterial(const std::shared_ptr<Material>& newMaterial) {
    // A missing material leaves the meshes as they are; the invincibility itself still runs.
    if (!newMaterial) return;
    for (auto& r : _renderers)
        if (r) r->SetSharedMaterial(newMaterial);
}

void CharacterHealth::Death(bool isTripped) {
    if (auto* generator = dynamic_cast<ISlopeGenerator*>(_levelGenerator.Get())) generator->EndLevelGen();
    if (_master)
        if (EntityAnimator* anim = _master->EntityAnim()) anim->SetAnimationValue(isTripped ? "Hurt" : "Death");

    Rigidbody* body = nullptr;
    if (_model) {
        // The model leaves the hierarchy first, since switching this object off at the end would
        // hide it as a child.
        _model->transform()->SetParent(nullptr, true);
        _model->AddComponent<BoxCollider>();
        body = _model->GetComponent<Rigidbody>();
        if (!body) body = _model->AddComponent<Rigidbody>();
    } else {
        Log::Error("CharacterHealth on \"" + gameObject()->name + "\": no _model to throw; the run ends without it.");
    }
    if (Game::instance) Game::instance->ChangeLevelSpeed(0);
    if (body) {
        body->mass = 10.0f;
        body->drag = 0.5f;
        body->freezeRotation = true;
        // An impulse is divided by the mass, so the mass is set before it: a trip gives 150 / 10 =
        // 15 units per second forwards and 2 up, a knock-back 9 backwards and 3 up.
        body->AddForce(isTripped ? _trippedForce : _knockbackForce, ForceMode::Impulse);
    }
    ShakeCamera(5.0f);
    if (Game::instance && _model)
        if (ILevelCast* cast = ILevelCast::current) cast->SetCameraTarget(*Game::instance, _model->transform());
    // The motor stops writing velocities and interactables stop reacting once this is set.
    Game::isGameOver = true;
    gameObject()->SetActive(false);
}

}  // namespace game
