#pragma once
// While it runs, the character's collect sphere has the magnet's strength as its radius, so every
// coin within it flies to the character.
#include "pickups/Powerup.h"

namespace game {

class CoinMagnet : public Powerup {
public:
    static void Describe(engine::Schema<CoinMagnet>& s);

    void StartPowerUp() override;
    void ResetPowerUp() override;

    float originalRadius = 0.0f;
};

}  // namespace game
