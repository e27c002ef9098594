/*
 * Interacted starts the particle effect and a flight coroutine, which moves and shrinks the pickup
 * frame by frame and ends in OnCollect. OnCollect pays out and deactivates the object, and Reset
 * makes it ready for another round. Reset depends on the start position and flight time that
 * RecordStart saved beforehand.
 */
#include "pickups/Collectable.h"

#include <algorithm>

#include "character/CharacterMaster.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "presentation/AudioManager.h"
#include "run/Game.h"

namespace game {

using namespace engine;

void Collectable::Describe(Schema<Collectable>& s) {
    s.Base<Interactable>();
    s.Field("_timeToCollect", &Collectable::_timeToCollect);
    s.Field("_collectableParticleEffect", &Collectable::_collectableParticleEffect);
    s.Method("Reset", &Collectable::Reset);
    s.Method("OnCollect", &Collectable::OnCollect);
}
REGISTER_BEHAVIOUR(Collectable);

void Collectable::Awake() { RecordStart(); }

void Collectable::RecordStart() {
    // Both Awake and Reset come here, and only the first call counts. Otherwise an Awake that runs
    // after a Reset could record values changed in the meantime as the start.
    if (_startRecorded) return;
    _startRecorded = true;
    _maxTimeToCollect = _timeToCollect;
    _startPosition = transform()->localPosition();
}

void Collectable::Interacted() {
    Interactable::Interacted();
    if (_collectableParticleEffect) {
        GameObject* effect = Instantiate(_collectableParticleEffect.Get());
        effect->transform()->SetPosition(transform()->position());
        collectedParticles = effect;
    }
    StartRoutine(MoveTowardsPlayer());
}

Routine Collectable::MoveTowardsPlayer() {
    _isInteracted = true;
    const CharacterMaster* player = master.Get();
    // Without a character the target is the pickup's own position, so it shrinks on the spot and
    // still pays out.
    _playerPosition = player ? player->transform()->position() + player->coinCollectOffsetPos : transform()->position();
    _currentMoveTime = 0.0f;
    // A flight time of 0 skips the loop, which also avoids the division by zero, and pays at once.
    while (_currentMoveTime < _timeToCollect) {
        const float f = std::clamp(_currentMoveTime / _timeToCollect, 0.0f, 1.0f);
        const vec3 current = transform()->position();
        // The fraction applies to the distance still left, not to the whole path, so the pickup
        // speeds up towards the end. At 0.25 s of a 0.5 s flight f is 0.5: that frame covers half
        // of the remaining way and sets the scale to 0.5.
        transform()->SetPosition(current + (_playerPosition - current) * f);
        transform()->SetLocalScale(vec3(1.0f - f));
        co_await Wait::NextFrame();
        _currentMoveTime += Time::deltaTime;
    }
    OnCollect();
    co_await Wait::NextFrame();
}

void Collectable::OnCollect() {
    if (AudioManager* audio = AudioManager::instance.Get()) audio->CoinSFX();
    Game::UpdateCurrency(1);
    Game::UpdateScore(10.0f);
    Destroy(collectedParticles);
    collectedParticles.Reset();
    gameObject()->SetActive(false);
}

bool Collectable::isSpent() const { return transform()->localScale().x < 0.9f; }

void Collectable::Reset() {
    // A collectable never yet active (its segment was made inactive) learns its start here.
    RecordStart();
    // A flight still running would pay out a second time after the re-arm.
    StopAllRoutines();
    _isInteracted = false;
    gameObject()->SetActive(true);
    transform()->SetLocalScale(vec3(0.5f));
    transform()->SetLocalPosition(_startPosition);
    _timeToCollect = _maxTimeToCollect;
}

}  // namespace game
