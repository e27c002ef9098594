#pragma once
// The upgrade levels of the power-up on the same object. Upgrades are not bought in this game, so
// both levels start at 0 and every power-up uses the first entry of its tables.
#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class PowerUpInfo : public engine::Behaviour {
public:
    static void Describe(engine::Schema<PowerUpInfo>& s);

    int powerUpID = 0;
    int powerUpAbilityLevel = 0;
    int powerUpTimeLevel = 0;

    void Awake() override;
};

}  // namespace game
