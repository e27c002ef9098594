#pragma once
// While it runs, the level moves at the boost's strength, the camera widens, the ground particles
// turn to fire and the HUD shows speed lines. The steering keeps the level's original speed
// meanwhile (keepsStartingSteeringSpeed).
#include "pickups/Powerup.h"

namespace game {

class SpeedPowerup : public Powerup {
public:
    static void Describe(engine::Schema<SpeedPowerup>& s);

    void StartPowerUp() override;
    void ResetPowerUp() override;
    bool keepsStartingSteeringSpeed() const override { return true; }

private:
    void ShowSpeedLines(bool shown) const;
};

}  // namespace game
