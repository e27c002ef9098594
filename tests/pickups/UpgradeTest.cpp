#include <gtest/gtest.h>

#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "pickups/PickupScenario.h"
#include "pickups/Upgrade.h"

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
    upgrade->_purchaseText = caption;
    Frames(1);
    EXPECT_EQ(upgrade->_upgradeSlider.Get(), slider) << "found below the row";

    const struct { int level; const char* text; } after[] = {{1, "Buy"}, {2, "Buy"}, {3, "Buy"}, {4, "MAX"}, {4, "MAX"}};
    for (const auto& expected : after) {
        upgrade->PurchaseUpgrade();
        EXPECT_EQ(upgrade->_currentLevel, expected.level);
        EXPECT_FLOAT_EQ(slider->value(), static_cast<float>(expected.level));
        EXPECT_EQ(caption->text, expected.text);
    }
}

}  // namespace
