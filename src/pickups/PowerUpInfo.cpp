#include "pickups/PowerUpInfo.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/prefs/SettingsStore.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

void PowerUpInfo::Describe(Schema<PowerUpInfo>& s) { s.Field("powerUpID", &PowerUpInfo::powerUpID); }
REGISTER_BEHAVIOUR(PowerUpInfo);

int PowerUpInfo::TableEntryForPurchases(int purchases) {
    // A row counts 0 … 4 purchases; every second one moves the power-up one entry up its tables.
    return std::clamp(purchases, 0, 4) / 2;
}

void PowerUpInfo::Awake() {
    powerUpAbilityLevel = TableEntryForPurchases(SettingsStore::GetInt(ProgressKeys::PowerUpAbilityLevel(powerUpID)));
    powerUpTimeLevel = TableEntryForPurchases(SettingsStore::GetInt(ProgressKeys::PowerUpTimeLevel(powerUpID)));
}

}  // namespace game
