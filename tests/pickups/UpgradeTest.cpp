/*
 * Follows an upgrade from the button press to the level a power-up uses. Upgrade counts the
 * presses, shows them on its slider and caption, and stores them in SettingsStore under keys that
 * contain its powerUpID. A later row and a PowerUpInfo with the same ID read them back. The ID has
 * to be set before the row's first frame or the info's Awake, because the stored level is read
 * there.
 */
#include <gtest/gtest.h>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "pickups/PickupScenario.h"
#include "pickups/PowerUpInfo.h"
#include "pickups/Upgrade.h"
#include "engine/prefs/SettingsStore.h"

using namespace engine;

namespace {

class UpgradeRow : public pickuptest::PickupScenario {};

TEST_F(UpgradeRow, FivePressesCountToFourAndShowMax) {
    GameObject* row = GameObject::Create("Row");
    GameObject* sliderObject = GameObject::Create("Slider", row->transform());
    auto* slider = sliderObject->AddComponent<Slider>();
    slider->SetMaxValue(4.0f);
    auto* caption = GameObject::Create("Caption", row->transform())->AddComponent<Text>();
    caption->SetText("Buy");
    auto* upgrade = row->AddComponent<game::Upgrade>();
    // Only the caption is assigned by hand; the slider is left unset so that the row has to find
    // it among its children.
    upgrade->_purchaseText = caption;
    Frames(1);
    EXPECT_EQ(upgrade->_upgradeSlider.Get(), slider) << "found below the row";

    // The fourth press reaches the maximum and changes the caption. The fifth repeats that row of
    // the table: at 4 a press no longer counts.
    const struct { int level; const char* text; } after[] = {{1, "Buy"}, {2, "Buy"}, {3, "Buy"}, {4, "MAX"}, {4, "MAX"}};
    for (const auto& expected : after) {
        upgrade->PurchaseUpgrade();
        EXPECT_EQ(upgrade->_currentLevel, expected.level);
        EXPECT_FLOAT_EQ(slider->value(), static_cast<float>(expected.level));
        EXPECT_EQ(caption->text, expected.text);
    }
}

TEST_F(UpgradeRow, PurchasesLastAcrossScenesAndRaiseThePowerUpsTables) {
    // This row has neither slider nor caption, so purchases must count and be stored without them.
    auto* upgrade = GameObject::Create("Row")->AddComponent<game::Upgrade>();
    upgrade->powerUpID = 2;
    Frames(1);
    for (int i = 0; i < 3; ++i) upgrade->PurchaseUpgrade();
    // One press raises both keys, so three presses leave 3 in the ability level and 3 in the time
    // level.
    EXPECT_EQ(SettingsStore::GetInt("PowerUp2AbilityLevel"), 3);
    EXPECT_EQ(SettingsStore::GetInt("PowerUp2TimeLevel"), 3);

    auto* later = GameObject::Create("LaterRow")->AddComponent<game::Upgrade>();
    later->powerUpID = 2;
    Frames(1);
    EXPECT_EQ(later->_currentLevel, 3) << "a row of a later scene shows what was bought";

    auto* info = GameObject::Create("Speed")->AddComponent<game::PowerUpInfo>();
    info->powerUpID = 2;
    EXPECT_EQ(info->powerUpAbilityLevel, 0) << "read when it wakes";
    // Called directly once the ID is set, so that it reads the keys of ID 2. The three stored
    // purchases become entry 1.
    info->Awake();
    EXPECT_EQ(info->powerUpAbilityLevel, 1);
    EXPECT_EQ(info->powerUpTimeLevel, 1);
    // Every second purchase moves one entry up: 3 gives 1, 4 gives 2. The result stays within 0 to
    // 2, so 9 still gives 2 and -1 gives 0.
    const int entries[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {9, 2}, {-1, 0}};
    for (const auto& [purchases, entry] : entries) EXPECT_EQ(game::PowerUpInfo::TableEntryForPurchases(purchases), entry) << purchases;
}

}  // namespace
