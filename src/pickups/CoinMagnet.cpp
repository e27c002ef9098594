#include "pickups/CoinMagnet.h"

#include "character/CharacterMaster.h"
#include "engine/core/Reflection.h"

namespace game {

using namespace engine;

void CoinMagnet::Describe(Schema<CoinMagnet>& s) {
    s.Base<Powerup>();
    s.Field("originalRadius", &CoinMagnet::originalRadius);
}
REGISTER_BEHAVIOUR(CoinMagnet);

void CoinMagnet::StartPowerUp() {
    if (_powerUpVisuals) _powerUpVisuals->transform()->SetLocalScale(vec3(_powerUpAbility));
    // The carried power-up ends first: a magnet ending now puts its own original radius back, which
    // would otherwise overwrite this magnet's radius and leave this one's "original" raised for good.
    EndCarriedPowerUp();
    if (CharacterMaster* player = master.Get()) {
        originalRadius = player->collectableRadius;
        player->collectableRadius = _powerUpAbility;
    }
    Powerup::StartPowerUp();
}

void CoinMagnet::ResetPowerUp() {
    if (_isPowerUpStarted && !_isPowerUpReset)
        if (CharacterMaster* player = master.Get()) player->collectableRadius = originalRadius;
    Powerup::ResetPowerUp();
}

}  // namespace game
