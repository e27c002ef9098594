#pragma once
// A pickup on the slope: once touched it flies to the character, shrinking to nothing, and pays out.
// Coins pay a coin and 10 points; power-ups override OnCollect. A level segment handed out again by
// the pool re-arms its spent collectables with Reset.
#include "character/Interactable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace game {

class Collectable : public Interactable {
public:
    static void Describe(engine::Schema<Collectable>& s);

    bool isCollectable() const override { return true; }
    void Interacted() override;
    // The payout at the end of the flight.
    virtual void OnCollect();
    // Back to idle where the collectable was created: shown, not interacted, local scale 0.5, the
    // original flight time. Safe to call at any time, also before the collectable was ever active.
    void Reset() override;
    // A paid pickup has shrunk: its local x scale is below 0.9 (a flight that ended within one long
    // frame leaves full scale and counts as not spent).
    bool isSpent() const override;
    engine::Routine MoveTowardsPlayer();

    void Awake() override;

    engine::vec3 _startPosition{0.0f};
    // Fixed when the flight starts: the flight does not follow the character.
    engine::vec3 _playerPosition{0.0f};
    float _currentMoveTime = 0.0f;
    float _timeToCollect = 0.5f;
    float _maxTimeToCollect = 0.5f;
    engine::Ref<engine::GameObject> _collectableParticleEffect;
    engine::Ref<engine::GameObject> collectedParticles;

private:
    bool _startRecorded = false;
    void RecordStart();
};

}  // namespace game
