#pragma once
// A collectable that gives the character a timed advantage instead of a coin. The character carries
// one power-up at a time: starting one ends the one it carries; the end comes when the time is up,
// when another starts, on a hazard hit, or (speed) when trick mode begins. An ended power-up removes
// itself and its visuals, so a reused segment does not bring it back.
#include <vector>

#include "character/IPowerUp.h"
#include "engine/core/GameObject.h"
#include "pickups/Collectable.h"

namespace game {

class PowerUpInfo;

class Powerup : public Collectable, public IPowerUp {
public:
    static void Describe(engine::Schema<Powerup>& s);

    void OnCollect() override;
    // A power-up that has started is part of the running effect, not a pickup to re-arm.
    void Reset() override;
    virtual void StartPowerUp();
    void OnPowerUpEnd() override;
    virtual void ResetPowerUp();

    void Start() override;

    bool _isPowerUpStarted = false;
    bool _isPowerUpReset = false;
    engine::Ref<engine::GameObject> _powerUpVisualsTemplate;
    engine::Ref<engine::GameObject> _powerUpVisuals;
    float _visualsOffset = 2.0f;
    engine::Ref<PowerUpInfo> _powerUpInfo;
    int _powerUpTimeLevel = 0;
    int _powerUpAbilityLevel = 0;
    // One entry per upgrade level.
    std::vector<float> powerUpTimes{0.0f, 0.0f, 0.0f};
    std::vector<float> powerUpAbilities{0.0f, 0.0f, 0.0f};
    float _powerUpTime = 0.0f;
    float _powerUpAbility = 0.0f;

protected:
    // Ends the power-up the character carries, unless it is this one.
    void EndCarriedPowerUp();
};

}  // namespace game
