#include "pickups/SpeedPowerup.h"

#include "character/CharacterMaster.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Image.h"
#include "presentation/CameraManager.h"
#include "presentation/ComfortOptions.h"
#include "presentation/UserInterfaceManager.h"
#include "run/Game.h"

namespace game {

using namespace engine;

namespace {
CameraManager* SpeedCameraOf(Game* game) { return game ? game->CamManager() : nullptr; }
}  // namespace

void SpeedPowerup::Describe(Schema<SpeedPowerup>& s) { s.Base<Powerup>(); }
REGISTER_BEHAVIOUR(SpeedPowerup);

void SpeedPowerup::ShowSpeedLines(bool shown) const {
    Game* game = Game::instance.Get();
    if (!game || !game->_userInterfaceManager) return;
    Image* lines = game->_userInterfaceManager->speedLines.Get();
    if (!lines) return;
    lines->SetEnabled(true);
    // Reduced flashes keep the flickering lines off.
    lines->gameObject()->SetActive(shown && !ComfortOptions::ReducedShake());
}

void SpeedPowerup::StartPowerUp() {
    Powerup::StartPowerUp();
    Game* game = Game::instance.Get();
    if (CameraManager* cam = SpeedCameraOf(game)) cam->ChangeFOV(70.0f);
    if (CharacterMaster* player = master.Get()) player->SwitchParticles(1);
    if (game) game->ChangeLevelSpeed(static_cast<int>(_powerUpAbility));
    ShowSpeedLines(true);
}

void SpeedPowerup::ResetPowerUp() {
    // Only the call that ends the boost restores the speed: a repeated end after a hazard hit would
    // otherwise set a stopped level moving again.
    const bool ending = _isPowerUpStarted && !_isPowerUpReset;
    Powerup::ResetPowerUp();
    if (!ending) return;
    Game* game = Game::instance.Get();
    if (CameraManager* cam = SpeedCameraOf(game)) cam->ChangeFOV(60.0f);
    if (CharacterMaster* player = master.Get()) player->SwitchParticles(0);
    if (game) game->ResetLevelSpeed();
    ShowSpeedLines(false);
}

}  // namespace game
