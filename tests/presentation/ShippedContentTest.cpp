// The shipped templates carry what the game's code asks for by name.
#include <gtest/gtest.h>

#include <set>

#include "character/CharacterHealth.h"
#include "character/CharacterMaster.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/core/Assets.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "presentation/AudioManager.h"
#include "presentation/UserInterfaceManager.h"

using namespace engine;

namespace {

class ShippedContent : public ::testing::Test {
protected:
    // The order matters: leftovers of an earlier test go first, then the content root is set,
    // because the layers and each template a test loads are read from under it. The template
    // loader has to be registered before the first Root call.
    void SetUp() override {
        World::Get().Clear();
        Assets::Clear();
        Assets::SetContentRoot(PD_CONTENT);
        SceneBuild::RegisterTemplateLoader();
        LayerMask::LoadFromContent();
    }
    void TearDown() override {
        World::Get().Clear();
        Assets::Clear();
        AudioService::Shutdown();
    }
    // Hands back the template's own root without placing a copy in the world, so the tests only
    // read its components and references.
    static GameObject* Root(const std::string& path) { return Assets::Load<Template>(path)->root(); }
};

// Searches depth first through all descendants. The starting transform itself is not compared, and
// a transform without children gives false.
bool Below(const Transform* t, const std::string& name) {
    for (const Transform* child : t->children())
        if (child->gameObject()->name == name || Below(child, name)) return true;
    return false;
}

// Does two jobs: it checks that each entry holds a track, and it gathers the names for lookup. The
// check does not stop the loop, so one run reports each empty entry by name. Duplicate names
// collapse into one.
std::set<std::string> Names(const std::vector<game::AudioManager::AudioClipContainer>& list) {
    std::set<std::string> names;
    for (const auto& entry : list) {
        EXPECT_TRUE(entry.track) << entry.trackName;
        names.insert(entry.trackName);
    }
    return names;
}

// Music and effects are looked up by name, so their exact spelling is checked.
TEST_F(ShippedContent, TheAudioManagerHasEveryNamedClipAndEverySource) {
    AudioService::Install(PD_CONTENT, true, "");
    auto* audio = Root("templates/AudioManager.json")->GetComponent<game::AudioManager>();
    ASSERT_NE(audio, nullptr);
    const std::set<std::string> music = Names(audio->_music);
    for (const char* name : {"Menu_Theme", "Level_Theme"}) EXPECT_TRUE(music.count(name)) << name;
    const std::set<std::string> effects = Names(audio->_soundEffects);
    for (const char* name : {"Startup", "Record Scratch", "Fail", "Celebration", "Locked"}) EXPECT_TRUE(effects.count(name)) << name;
    // For these lists no particular name is expected. They must hold at least one clip, and Names
    // is called only for its track check, with its result dropped.
    for (const auto* list : {&audio->_coins, &audio->_treeImpact, &audio->_rockImpact, &audio->_land, &audio->_tricks}) {
        EXPECT_FALSE(list->empty());
        Names(*list);
    }
    for (const auto* source : {&audio->_musicSource, &audio->_SFXSource, &audio->_coinSource, &audio->_treeSource,
                               &audio->_rockSource, &audio->_landSource, &audio->_trickSource})
        EXPECT_TRUE(*source);
    EXPECT_TRUE(audio->_lowPassFilter && audio->_highPassFilter && audio->_noFilter);
}

// Components and model are asserted, since later lines dereference them; the remaining references
// are only expected, so one missing link does not hide the others.
TEST_F(ShippedContent, TheRiderAndTheHudAreWiredUp) {
    AudioService::Install(PD_CONTENT, true, "");
    GameObject* rider = Root("templates/Rider.json");
    auto* master = rider->GetComponent<game::CharacterMaster>();
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->characterHead);
    EXPECT_TRUE(master->_snowParticles && master->_fireParticles && master->_trailRenderer);
    auto* health = rider->GetComponent<game::CharacterHealth>();
    ASSERT_NE(health, nullptr);
    ASSERT_TRUE(health->_model);
    EXPECT_TRUE(health->_normalMat && health->_transparentMat);
    // Costume sockets anywhere below the model.
    for (const char* socket : {"HAT", "ARM_R", "ARM_L", "BACK", "LEG_R", "LEG_L"})
        EXPECT_TRUE(Below(health->_model->transform(), socket)) << socket;

    auto* hud = Root("templates/HUD.json")->GetComponent<game::UserInterfaceManager>();
    ASSERT_NE(hud, nullptr);
    // The && joins references of different types into one check; a failure therefore tells which
    // line broke, not which reference.
    EXPECT_TRUE(hud->distanceTravelledText && hud->coinsCollectedText && hud->_movementSlider && hud->_goalSlider);
    EXPECT_TRUE(hud->_mainMenu && hud->_pauseScreen && hud->_gameOverScreen && hud->_winScreen && hud->_buttonPrompt);
}

}  // namespace
