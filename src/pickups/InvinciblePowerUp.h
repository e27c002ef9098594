#pragma once
// While it runs, the character is invincible and smashes rocks and trees.
#include "pickups/Powerup.h"

namespace game {

class InvinciblePowerUp : public Powerup {
public:
    static void Describe(engine::Schema<InvinciblePowerUp>& s);

    void StartPowerUp() override;
    void ResetPowerUp() override;
};

}  // namespace game
