#include "pickups/PowerUpInfo.h"

#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void PowerUpInfo::Describe(Schema<PowerUpInfo>& s) { s.Field("powerUpID", &PowerUpInfo::powerUpID); }
REGISTER_BEHAVIOUR(PowerUpInfo);

void PowerUpInfo::Awake() {
    powerUpAbilityLevel = 0;
    powerUpTimeLevel = 0;
}

}  // namespace game
