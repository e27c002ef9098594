#include "pickups/InvinciblePowerUp.h"

#include "character/CharacterHealth.h"
#include "character/CharacterMaster.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

namespace {
CharacterHealth* InvincibleHealthOf(const Ref<CharacterMaster>& master) { return master ? master->Health() : nullptr; }
}  // namespace

void InvinciblePowerUp::Describe(Schema<InvinciblePowerUp>& s) { s.Base<Powerup>(); }
REGISTER_BEHAVIOUR(InvinciblePowerUp);

void InvinciblePowerUp::StartPowerUp() {
    Powerup::StartPowerUp();
    if (CharacterHealth* health = InvincibleHealthOf(master)) health->SetInvincible(_powerUpTime);
}

void InvinciblePowerUp::ResetPowerUp() {
    // Only the call that ends it takes the invincibility away: a repeated end must not cut short a
    // period that began since (a trick landing's).
    const bool ending = _isPowerUpStarted && !_isPowerUpReset;
    Powerup::ResetPowerUp();
    if (!ending) return;
    if (CharacterHealth* health = InvincibleHealthOf(master)) health->RemoveInvincibility();
}

}  // namespace game
