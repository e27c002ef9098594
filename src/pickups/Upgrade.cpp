/*
 * Keeps one power-up's purchase count in step between the settings store, the slider and the
 * label. Start loads the stored count, and PurchaseUpgrade raises and stores it until the top is
 * reached.
 */
#include "pickups/Upgrade.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

namespace {
// The highest count that can still buy: a purchase at 3 leads to 4, and a count above 3 shows
// "MAX" and buys no more.
constexpr int kUpgradeTopLevel = 3;
}  // namespace

void Upgrade::Describe(Schema<Upgrade>& s) {
    s.Field("powerUpID", &Upgrade::powerUpID);
    s.Field("_currentLevel", &Upgrade::_currentLevel);
    s.Field("_purchaseText", &Upgrade::_purchaseText);
    s.Method("PurchaseUpgrade", &Upgrade::PurchaseUpgrade);
    s.Method("UpdateSlider", &Upgrade::UpdateSlider);
}
REGISTER_BEHAVIOUR(Upgrade);

void Upgrade::Start() {
    _upgradeSlider = GetComponentInChildren<Slider>(true);
    // Purchases last: the row shows what was bought in earlier sessions.
    if (SettingsStore::HasKey(ProgressKeys::PowerUpTimeLevel(powerUpID)))
        _currentLevel = SettingsStore::GetInt(ProgressKeys::PowerUpTimeLevel(powerUpID));
    if (_currentLevel > kUpgradeTopLevel) ShowMax();
    UpdateSlider();
}

void Upgrade::ShowMax() {
    if (_purchaseText) _purchaseText->SetText("MAX");
}

void Upgrade::UpdateSlider() {
    if (_upgradeSlider) _upgradeSlider->SetValue(static_cast<float>(_currentLevel));
}

void Upgrade::PurchaseUpgrade() {
    if (_currentLevel <= kUpgradeTopLevel) {
        ++_currentLevel;
        // Both keys get the same count, which is why Start can read just one. PowerUpInfo halves
        // it into a table entry: 1 gives 0, 2 and 3 give 1, and 4 gives 2.
        SettingsStore::SetInt(ProgressKeys::PowerUpAbilityLevel(powerUpID), _currentLevel);
        SettingsStore::SetInt(ProgressKeys::PowerUpTimeLevel(powerUpID), _currentLevel);
        if (_currentLevel > kUpgradeTopLevel) ShowMax();
    }
    UpdateSlider();
}

}  // namespace game
