#include "pickups/Powerup.h"

#include <string>

#include "character/CharacterMaster.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "pickups/PowerUpInfo.h"

namespace game {

using namespace engine;

namespace {

// A level with no entry in its table is a content error; the power-up then runs with 0.
float PowerUpTableEntry(const Powerup& p, const std::vector<float>& table, int level, const char* tableName) {
    if (level >= 0 && static_cast<std::size_t>(level) < table.size()) return table[static_cast<std::size_t>(level)];
    Log::Error(std::string(p.typeInfo() ? p.typeInfo()->name : "Powerup") + " on \"" + p.gameObject()->name + "\": " +
               tableName + " has no entry for level " + std::to_string(level) + "; 0 is used.");
    return 0.0f;
}

}  // namespace

void Powerup::Describe(Schema<Powerup>& s) {
    s.Base<Collectable>();
    s.Field("_powerUpVisualsTemplate", &Powerup::_powerUpVisualsTemplate);
    s.Field("_powerUpVisuals", &Powerup::_powerUpVisuals);
    s.Field("_visualsOffset", &Powerup::_visualsOffset);
    s.Field("powerUpTimes", &Powerup::powerUpTimes);
    s.Field("powerUpAbilities", &Powerup::powerUpAbilities);
    s.Method("StartPowerUp", &Powerup::StartPowerUp);
    s.Method("OnPowerUpEnd", &Powerup::OnPowerUpEnd);
    s.Method("ResetPowerUp", &Powerup::ResetPowerUp);
}
REGISTER_BEHAVIOUR(Powerup);

void Powerup::Start() {
    _powerUpInfo = GetComponent<PowerUpInfo>();
    if (_powerUpInfo) {
        _powerUpAbilityLevel = _powerUpInfo->powerUpAbilityLevel;
        _powerUpTimeLevel = _powerUpInfo->powerUpTimeLevel;
    }
    _powerUpTime = PowerUpTableEntry(*this, powerUpTimes, _powerUpTimeLevel, "powerUpTimes");
    _powerUpAbility = PowerUpTableEntry(*this, powerUpAbilities, _powerUpAbilityLevel, "powerUpAbilities");
}

void Powerup::OnCollect() {
    if (!_isPowerUpStarted) StartPowerUp();
}

void Powerup::Reset() {
    if (_isPowerUpStarted) return;
    Collectable::Reset();
}

void Powerup::EndCarriedPowerUp() {
    CharacterMaster* player = master.Get();
    if (!player) return;
    IPowerUp* carried = player->CurrentPowerUp();
    if (carried && carried != this) carried->OnPowerUpEnd();
}

void Powerup::StartPowerUp() {
    _isPowerUpStarted = true;
    EndCarriedPowerUp();
    CharacterMaster* player = master.Get();
    if (player) player->SetPowerUp(this);
    if (player && !_powerUpVisuals && _powerUpVisualsTemplate) {
        GameObject* visuals = Instantiate(_powerUpVisualsTemplate.Get(), player->transform());
        _powerUpVisuals = visuals;
        const vec3 at = player->transform()->position();
        _playerPosition.x = at.x;
        _playerPosition.y = at.y + _visualsOffset;
        // The flight's z is where the rider was half a second ago; in a level that stands still the
        // rider has moved on since, and the effect would hang behind it, in front of the camera.
        _playerPosition.z = at.z;
        visuals->transform()->SetPosition(_playerPosition);
    }
    Invoke("OnPowerUpEnd", _powerUpTime);
}

void Powerup::OnPowerUpEnd() { ResetPowerUp(); }

void Powerup::ResetPowerUp() {
    if (_isPowerUpReset) return;
    _isPowerUpReset = true;
    StopAllRoutines();
    // Ended early, the timer must not end it again before the object is gone.
    CancelInvoke("OnPowerUpEnd");
    if (CharacterMaster* player = master.Get())
        if (player->CurrentPowerUp() == this) player->SetPowerUp(nullptr);
    Destroy(_powerUpVisuals);
    Destroy(gameObject());
}

}  // namespace game
