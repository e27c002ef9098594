// Start-up, scene loading and the player's progress: the ways in and back, on a scene list of
// start-up, menu, three levels and the endless level.
#include "run/GameScenario.h"

#include <set>

#include "engine/audio/AudioService.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "presentation/OptionsMenu.h"
#include "run/LoadingHandler.h"
#include "run/PlayerData.h"
#include "run/ProgressKeys.h"

using namespace engine;
using game::LoadingHandler;
using game::PlayerData;
using game::ProgressKeys;

namespace {

class Flow : public gametest::GameScenario {
protected:
    void SetUp() override {
        GameScenario::SetUp();
        SceneManager::Get().SetSceneList({"Startup", "Menu", "LevelA", "LevelB", "LevelC", "Endless"});
    }
    static std::string Active() { return SceneManager::Get().activeSceneName(); }
    static LoadingHandler* Handler() { return LoadingHandler::InScene(SceneManager::Get().GetActiveScene()); }
    // Frames until the active scene changes (at most n).
    static void UntilLoaded(int n = 30) {
        const std::string from = Active();
        for (int i = 0; i < n && Active() == from; ++i) Frames(1);
    }
};

TEST_F(Flow, FirstLaunchOpensTheMainMenuAndPreparesTheProgressKeys) {
    ASSERT_FALSE(SettingsStore::HasKey(ProgressKeys::CurrentLevel));
    Load("Startup");
    Frames(1);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::CurrentLevel), 1);
    UntilLoaded();
    EXPECT_EQ(Active(), "Menu");
    Frames(2);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::LevelsCompleted), 0);
    EXPECT_TRUE(SettingsStore::HasKey(ProgressKeys::LevelsCompleted));
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::CurrentLevel), 1) << "rewritten with the menu's own index";
}

TEST_F(Flow, AStoredIndexPastTheListOpensARandomLevelNeverTheActiveScene) {
    SettingsStore::SetInt(ProgressKeys::CurrentLevel, 42);
    Load("Startup");
    Frames(1);
    UntilLoaded();
    // minLevel 2 up to count − 3: LevelA or LevelB, never the start-up, the last level or the endless one.
    EXPECT_TRUE(Active() == "LevelA" || Active() == "LevelB") << Active();
}

TEST_F(Flow, RandomDrawsAvoidTheActiveSceneTheLastLevelAndTheEndlessLevel) {
    std::set<std::string> seen;
    for (int round = 0; round < 12; ++round) {
        Load("LevelA");
        Frames(1);
        Handler()->LoadRandomLevel();
        UntilLoaded();
        seen.insert(Active());
    }
    EXPECT_EQ(seen, std::set<std::string>{"LevelB"});
}

TEST_F(Flow, NextLevelFromTheLastRegularLevelIsRandomAndOtherwiseTheNextOne) {
    Load("LevelA");
    Frames(1);
    Handler()->LoadNextLevel();
    UntilLoaded();
    EXPECT_EQ(Active(), "LevelB");
    Load("LevelC");
    Frames(1);
    Handler()->LoadNextLevel();
    UntilLoaded();
    EXPECT_TRUE(Active() == "LevelA" || Active() == "LevelB") << Active();
}

TEST_F(Flow, NoCandidateForARandomLevelLoadsTheMainMenuOnce) {
    SceneManager::Get().SetSceneList({"Startup", "Menu", "LevelA", "Endless"});
    Load("LevelA");
    Frames(1);
    Handler()->LoadNextLevel();
    UntilLoaded();
    EXPECT_EQ(Active(), "Menu");
    bool warned = false;
    for (const LogEntry& e : Log::Captured()) warned = warned || e.text.find("no level other than the active scene") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(Flow, TheBarReachesOneHundredAtTheHandOverAndAPausedLoadResumesTime) {
    Load("Startup");
    Frames(1);  // the start-up's own load runs; a second request replaces it
    LoadingHandler* handler = Handler();
    Slider* bar = handler->progressBarSlider.Get();
    ASSERT_NE(bar, nullptr);
    Time::timeScale = 0.0f;
    handler->LoadLevel(3);
    EXPECT_EQ(handler->loadingLevel(), 3) << "the second request stopped the first";
    EXPECT_TRUE(handler->loadingScreenVisuals->activeSelf());
    float seen = -1.0f;
    for (int i = 0; i < 30 && Active() == "Startup"; ++i) {
        seen = bar->value();
        Frames(1);
    }
    EXPECT_EQ(Active(), "LevelB");
    EXPECT_EQ(seen, 100.0f) << "shown full in the frame of the hand-over";
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST_F(Flow, LoadsFromTheStartUpLeaveTheMusicMemoryAndOthersRecordTheirScene) {
    Load("Startup");
    Frames(1);
    UntilLoaded();
    auto* audio = game::AudioManager::instance.Get();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->previousScene, "");
    Frames(1);
    Handler()->LoadLevel(2);
    UntilLoaded();
    EXPECT_EQ(audio->previousScene, "Menu");
    EXPECT_EQ(audio->previousSceneBuildIndex, 1);
}

class Store : public Flow {
protected:
    PlayerData* data = nullptr;
    void OpenMenu() {
        Load("Menu");
        Frames(2);
        data = FindObjectOfType<PlayerData>();
        ASSERT_NE(data, nullptr);
    }
};

TEST_F(Store, BuyingEquippingAndTheRestoredOwnership) {
    struct Case {
        float coins;
        int id;
        bool ownedBefore;
        float coinsAfter;
        bool ownedAfter;
        int playerId;
        const char* key;  // written on purchase, or null
    };
    const Case cases[] = {
        {100.0f, 0, false, 0.0f, true, 0, ProgressKeys::Costume1},   // exactly enough
        {149.0f, 1, false, 149.0f, false, 0, nullptr},               // too few
        {0.0f, 1, true, 0.0f, true, 1, nullptr},                     // owned, no coins: equips
        {60.0f, 2, false, 10.0f, true, 0, nullptr},                  // id 2: bought, no key
    };
    for (const Case& c : cases) {
        SettingsStore::DeleteAll();
        SettingsStore::SetFloat(ProgressKeys::Coins, c.coins);
        if (c.ownedBefore && c.id == 1) SettingsStore::SetInt(ProgressKeys::Costume2, 1);
        OpenMenu();
        EXPECT_EQ(data->IsOwned(c.id), c.ownedBefore) << "costume " << c.id;
        data->PurchaseCostume(c.id);
        EXPECT_EQ(SettingsStore::GetFloat(ProgressKeys::Coins), c.coinsAfter) << "costume " << c.id;
        EXPECT_EQ(data->IsOwned(c.id), c.ownedAfter) << "costume " << c.id;
        EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::PlayerID), c.playerId) << "buying does not equip";
        if (c.key) {
            EXPECT_EQ(SettingsStore::GetInt(c.key), 1);
        }
    }
    EXPECT_FALSE(SettingsStore::HasKey(ProgressKeys::Costume1)) << "the last case wrote no key";
}

class Options : public Flow {
protected:
    game::OptionsMenu* menu = nullptr;
    void Open() {
        Load("Menu");
        Frames(2);
        menu = FindObjectOfType<game::OptionsMenu>();
        ASSERT_NE(menu, nullptr);
    }
    static float Db(const char* parameter) {
        float db = 1.0f;
        if (AudioMixer* mixer = AudioService::mixer()) mixer->GetFloat(parameter, db);
        return db;
    }
};

TEST_F(Options, MusicAndSoundSwitchesSilenceAndRestoreTheirChannels) {
    Open();
    for (auto [toggle, parameter, key] : {std::tuple{menu->_musicToggle.Get(), "Music_Vol", ProgressKeys::MusicOn},
                                          std::tuple{menu->_soundsToggle.Get(), "SFX_Vol", ProgressKeys::SFXOn}}) {
        toggle->SetIsOn(false);
        EXPECT_EQ(Db(parameter), -80.0f) << parameter;
        EXPECT_EQ(SettingsStore::GetInt(key), 0);
        toggle->SetIsOn(true);
        EXPECT_EQ(Db(parameter), 0.0f) << parameter;
        EXPECT_EQ(SettingsStore::GetInt(key), 1);
    }
}

TEST_F(Options, StoredStatesShowAtStartAndTheResetWritesTheSevenDefaults) {
    SettingsStore::SetInt(ProgressKeys::MusicOn, 0);
    SettingsStore::SetInt(ProgressKeys::LegacySystem, 1);
    SettingsStore::SetFloat(ProgressKeys::MoveSensitivity, 1.1f);
    SettingsStore::SetInt(ProgressKeys::CurrentLevel, 3);
    SettingsStore::SetInt(ProgressKeys::Costume1, 1);
    SettingsStore::SetInt(ProgressKeys::PowerUpTimeLevel(1), 2);
    Open();
    EXPECT_FALSE(menu->_musicToggle->isOn());
    EXPECT_EQ(Db("Music_Vol"), -80.0f);
    EXPECT_TRUE(menu->_legacyToggle->isOn()) << "the legacy switch shows the stored choice";
    EXPECT_EQ(menu->sensitivityText->text, "1.1");

    menu->_legacyToggle->SetIsOn(true);
    menu->ResetData();
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::SFXOn), 1);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::MusicOn), 1);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::LegacySystem), 0);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat(ProgressKeys::MoveSensitivity), 0.7f);
    EXPECT_EQ(SettingsStore::GetFloat(ProgressKeys::Coins), 0.0f);
    EXPECT_TRUE(SettingsStore::HasKey(ProgressKeys::Coins));
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::PlayerID), 0);
    EXPECT_TRUE(SettingsStore::HasKey(ProgressKeys::Costume2));
    for (const std::string key : {ProgressKeys::CurrentLevel, ProgressKeys::Costume1, ProgressKeys::LevelsCompleted})
        EXPECT_FALSE(SettingsStore::HasKey(key)) << key;
    EXPECT_FALSE(SettingsStore::HasKey(ProgressKeys::PowerUpTimeLevel(1)));
    EXPECT_TRUE(menu->_soundsToggle->isOn());
    EXPECT_TRUE(menu->_musicToggle->isOn());
    EXPECT_FALSE(menu->_legacyToggle->isOn());
    EXPECT_EQ(menu->sensitivityText->text, "0.7");
    EXPECT_EQ(Db("Music_Vol"), 0.0f);
}

}  // namespace
