#pragma once
// The upgrade levels of the power-up on the same object, from the upgrades bought in the shop
// (stored per power-up id); without any, both are 0 and the power-up uses its tables' first entries.
#include "engine/core/Behaviour.h"

namespace engine { template <typename T> struct Schema; }

namespace game {

class PowerUpInfo : public engine::Behaviour {
public:
    static void Describe(engine::Schema<PowerUpInfo>& s);

    int powerUpID = 0;
    int powerUpAbilityLevel = 0;
    int powerUpTimeLevel = 0;

    // The table entry (0 … 2) that a row's purchase count (0 … 4) stands for.
    static int TableEntryForPurchases(int purchases);

    void Awake() override;
};

}  // namespace game
