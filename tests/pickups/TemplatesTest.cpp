/*
 * Checks the pickup templates as authored, then checks spawned rocks and trees as they appear in
 * play. The first test reads the root object straight from the loaded template and narrows it by
 * type: hazard or collectable, and within the collectables the power-ups. The second test goes
 * through the fixture's Spawn and counts which children of the model are switched on.
 */
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "pickups/CoinMagnet.h"
#include "pickups/Hazard.h"
#include "pickups/InvinciblePowerUp.h"
#include "pickups/PickupScenario.h"
#include "pickups/PowerUpInfo.h"
#include "pickups/SpeedPowerup.h"

using namespace engine;

namespace {

class ShippedPickups : public pickuptest::PickupScenario {};

struct TemplateCase {
    // Compared with the type name the component reports, so it differs from the template name
    // where the class does: "Coin" pairs with "Collectable".
    const char* name;
    const char* behaviour;
};

// The level places the pickups by these paths; each must be touchable and carry its look and effects.
TEST_F(ShippedPickups, EveryPickupTemplateIsTouchableAndCarriesItsLookAndEffects) {
    const TemplateCase cases[] = {{"Coin", "Collectable"}, {"Rock", "Hazard"}, {"Tree", "Hazard"},
                                  {"Magnet", "CoinMagnet"}, {"Invincibility", "InvinciblePowerUp"},
                                  {"Speed", "SpeedPowerup"}};
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GameObject* root = Assets::Load<Template>(std::string("templates/pickups/") + c.name)->root();
        EXPECT_EQ(root->layer, LayerMask::NameToLayer("Interactable"));
        // The null checks use ASSERT because the pointers are dereferenced right after. A failure
        // therefore leaves the whole test, and the templates later in the table are not looked at.
        const auto* collider = root->GetComponent<Collider>();
        ASSERT_NE(collider, nullptr) << "the collider sits on the behaviour's own object";
        EXPECT_TRUE(collider->isTrigger) << "the rider rides through what it touches";
        const auto* interactable = root->GetComponent<game::Interactable>();
        ASSERT_NE(interactable, nullptr);
        EXPECT_EQ(interactable->typeInfo()->name, c.behaviour);
        EXPECT_FALSE(root->GetComponentsInChildren<Renderer>(true).empty()) << "a model to see";

        if (const auto* hazard = dynamic_cast<const game::Hazard*>(interactable)) {
            EXPECT_TRUE(hazard->_brokenEffect);
            // Wrapped in std::string so that the text is compared; two const char pointers would
            // compare addresses.
            EXPECT_EQ(hazard->hazardType, std::string(c.name) == "Tree" ? game::HazardTypes::Tree : game::HazardTypes::Rock);
        } else {
            const auto* collectable = dynamic_cast<const game::Collectable*>(interactable);
            ASSERT_NE(collectable, nullptr);
            EXPECT_TRUE(collectable->_collectableParticleEffect);
            EXPECT_FLOAT_EQ(collectable->_timeToCollect, 0.5f);
        }
        // A power-up has already passed the Collectable checks above, since only hazards skip
        // them.
        if (const auto* powerUp = dynamic_cast<const game::Powerup*>(interactable)) {
            EXPECT_NE(root->GetComponent<game::PowerUpInfo>(), nullptr);
            EXPECT_TRUE(powerUp->_powerUpVisualsTemplate);
            // Three entries fit the results 0, 1 and 2 that PowerUpInfo::TableEntryForPurchases
            // gives in UpgradeTest.
            ASSERT_EQ(powerUp->powerUpTimes.size(), 3u);
            ASSERT_EQ(powerUp->powerUpAbilities.size(), 3u);
            for (float t : powerUp->powerUpTimes) EXPECT_GT(t, 0.0f);
        }
    }
}

}  // namespace

namespace {

TEST_F(ShippedPickups, EachRockAndTreeShowsOneOfItsThreeLooks) {
    for (const char* name : {"Rock", "Tree"}) {
        SCOPED_TRACE(name);
        // Four copies of each, so the rule is not judged on a single spawn. Which look appears is
        // left open.
        for (int copy = 0; copy < 4; ++copy) {
            const GameObject* hazard = Spawn(name, Away());
            const Transform* model = hazard->transform()->Find("Model");
            ASSERT_NE(model, nullptr);
            ASSERT_EQ(model->childCount(), 3);
            int shown = 0;
            // Sums the children's own active flags: 3 would mean that no look was switched off, 0
            // that all were.
            for (const Transform* look : model->children()) shown += look->gameObject()->activeSelf() ? 1 : 0;
            EXPECT_EQ(shown, 1);
        }
    }
}

}  // namespace
