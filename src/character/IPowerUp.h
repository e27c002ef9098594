#pragma once
// What the character knows of the timed power-up it carries: that it can be ended early (a hazard
// hit, another power-up, trick mode) and whether the steering keeps the level's starting speed while
// it runs. The pickups implement it; the character never sees their classes.
namespace game {

class IPowerUp {
public:
    virtual ~IPowerUp() = default;
    virtual void OnPowerUpEnd() = 0;
    // True for a power-up that changes the level speed itself (the speed boost): the steering must
    // not follow it.
    virtual bool keepsStartingSteeringSpeed() const { return false; }
};

}  // namespace game
