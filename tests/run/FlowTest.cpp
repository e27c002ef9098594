// Start-up, scene loading and the player's progress: the ways in and back, on a scene list of
// start-up, menu, three levels and the endless level.
#include "run/GameScenario.h"

#include <set>

#include "engine/audio/AudioService.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Tween.h"
#include "presentation/LoadingScreenHelp.h"
#include "presentation/OptionsMenu.h"
#include "run/LoadingHandler.h"
#include "run/PlayerData.h"
#include "run/ProgressKeys.h"
#include "character/CharacterMaster.h"
#include "character/Socket.h"
#include "character/SocketTarget.h"
#include "engine/services/Localization.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "presentation/ComfortOptions.h"
#include "presentation/Menu.h"
#include "presentation/UserInterfaceManager.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using game::LoadingHandler;
using game::PlayerData;
using game::ProgressKeys;

namespace {

// The list gives the build indices used throughout: Startup 0, Menu 1, LevelA 2, LevelB 3, LevelC
// 4, Endless 5. It is set after the base SetUp, once the engine runs. Tests that need another
// shape replace it before their first Load.
class Flow : public gametest::GameScenario {
protected:
    void SetUp() override {
        GameScenario::SetUp();
        SceneManager::Get().SetSceneList({"Startup", "Menu", "LevelA", "LevelB", "LevelC", "Endless"});
    }
    static std::string Active() { return SceneManager::Get().activeSceneName(); }
    // Looks the handler up in whichever scene is active now, so call it again after each load
    // instead of keeping the pointer.
    static LoadingHandler* Handler() { return LoadingHandler::InScene(SceneManager::Get().GetActiveScene()); }
    // Frames until the active scene changes (at most n).
    static void UntilLoaded(int n = 30) {
        // Only a change of name ends the wait, so a reload of the same scene uses up all n frames.
        // Running out of frames is not reported here; callers check Active() afterwards.
        const std::string from = Active();
        for (int i = 0; i < n && Active() == from; ++i) Frames(1);
    }
};

TEST_F(Flow, FirstLaunchOpensTheMainMenuAndPreparesTheProgressKeys) {
    ASSERT_FALSE(SettingsStore::HasKey(ProgressKeys::CurrentLevel));
    Load("Startup");
    // One frame is enough for the start-up to write the default level, while the scene change
    // itself takes longer and is awaited below.
    Frames(1);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::CurrentLevel), 1);
    UntilLoaded();
    EXPECT_EQ(Active(), "Menu");
    Frames(2);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::LevelsCompleted), 0);
    // The key is checked as well as the value, because a missing integer key would also read as 0.
    EXPECT_TRUE(SettingsStore::HasKey(ProgressKeys::LevelsCompleted));
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::CurrentLevel), 1) << "rewritten with the menu's own index";
}

TEST_F(Flow, AStoredIndexPastTheListOpensARandomLevelNeverTheActiveScene) {
    // The list has six scenes, so 42 lies beyond the last index, 5, and the start-up has to fall
    // back to a random draw.
    SettingsStore::SetInt(ProgressKeys::CurrentLevel, 42);
    Load("Startup");
    Frames(1);
    UntilLoaded();
    // minLevel 2 up to count − 3: LevelA or LevelB, never the start-up, the last level or the endless one.
    EXPECT_TRUE(Active() == "LevelA" || Active() == "LevelB") << Active();
}

TEST_F(Flow, RandomDrawsAvoidTheActiveSceneTheLastLevelAndTheEndlessLevel) {
    std::set<std::string> seen;
    // With six scenes the draw covers indices 2 to 3, and LevelA, index 2, is active, which leaves
    // only LevelB. Each round starts from LevelA again, so twelve draws must give a set of exactly
    // one name.
    for (int round = 0; round < 12; ++round) {
        Load("LevelA");
        Frames(1);
        Handler()->LoadRandomLevel();
        UntilLoaded();
        seen.insert(Active());
    }
    EXPECT_EQ(seen, std::set<std::string>{"LevelB"});
}

// LevelA at index 2 simply leads to index 3. LevelC at index 4 is the last one before the endless
// level, so from there the next level comes from the random range, 2 to 3.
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
    // With four scenes the upper bound is 4 − 3 = 1, below the first level index 2, so the random
    // range is empty. LevelA is the last regular level here, which is why asking for the next one
    // reaches that draw.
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
    // Time is stopped before the request to show that a load makes progress without game time and
    // that the hand-over sets the scale back to 1.
    Time::timeScale = 0.0f;
    handler->LoadLevel(3);
    EXPECT_EQ(handler->loadingLevel(), 3) << "the second request stopped the first";
    EXPECT_TRUE(handler->loadingScreenVisuals->activeSelf());
    // Starts at a value the bar is not expected to show, so the final check cannot pass without a
    // reading.
    float seen = -1.0f;
    for (int i = 0; i < 30 && Active() == "Startup"; ++i) {
        // The bar belongs to the start-up scene, so it is read before each frame and not again
        // once the scene has changed. The last reading kept is the one from just before the
        // hand-over.
        seen = bar->value();
        Frames(1);
    }
    EXPECT_EQ(Active(), "LevelB");
    EXPECT_EQ(seen, 100.0f) << "shown full in the frame of the hand-over";
    EXPECT_EQ(Time::timeScale, 1.0f);
}

// The first load leaves from Startup and must leave the memory empty. The second leaves from Menu,
// so that name and its index 1 are recorded. The audio manager is fetched once and read after the
// second load, so it has to outlive the menu scene.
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

// Tips are string-table keys; a fixture without tables shows the keys themselves.
TEST_F(Flow, LoadingTipsDrawEveryTipChangeOnlyAsTimeRunsAndOneTipStays) {
    struct Case {
        std::vector<std::string> tips;
        std::set<std::string> seen;
    };
    const Case cases[] = {{{"tip.a", "tip.b", "tip.c"}, {"tip.a", "tip.b", "tip.c"}}, {{"tip.only"}, {"tip.only"}}};
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create("Tips");
        // The object stays inactive while its fields are filled, so the component starts with its
        // text, tips and interval already in place.
        go->SetActive(false);
        auto* text = go->AddComponent<Text>();
        auto* help = go->AddComponent<game::LoadingScreenHelp>();
        help->_toolTipText = text;
        help->_tips = c.tips;
        help->_timeTillTipChanges = 0.1f;
        go->SetActive(true);
        std::set<std::string> seen;
        std::string before = text->text;
        int changes = 0;
        // 600 frames of 1/60 s are 10 s, or about 100 intervals of 0.1 s. A draw that repeats the
        // shown tip does not count as a change, so the test asks for more than 50 changes, not for
        // 100.
        for (int i = 0; i < 600; ++i) {
            Frames(1);
            seen.insert(text->text);
            changes += text->text != before;
            before = text->text;
        }
        EXPECT_EQ(seen, c.seen) << "the last tip is drawn too";
        // A single tip can only replace itself, so no number of changes is expected for that case.
        if (c.tips.size() > 1) {
            EXPECT_GT(changes, 50);
        }
        Time::timeScale = 0.0f;
        const std::string shown = text->text;
        Frames(60);
        EXPECT_EQ(text->text, shown) << "a paused loading screen keeps its tip";
        // The time scale is global, so it is restored before the next case, which needs running
        // time again.
        Time::timeScale = 1.0f;
        Destroy(go);
        Frames(1);
    }
}

// Loads the menu and picks up its PlayerData. The pointer belongs to that scene, so each OpenMenu
// call replaces it.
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

// Each row is one call of PurchaseCostume, which buys a costume not yet owned and equips one that
// is. The rows show the prices: costume 0 takes 100 coins and costume 2 takes 60 − 10 = 50, while
// 149 coins do not buy costume 1.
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
        // Clears what the previous row bought. The coins and the ownership key must then be stored
        // before the menu opens, since PlayerData takes its ownership from the store.
        SettingsStore::DeleteAll();
        SettingsStore::SetFloat(ProgressKeys::Coins, c.coins);
        if (c.ownedBefore && c.id == 1) SettingsStore::SetInt(ProgressKeys::Costume2, 1);
        OpenMenu();
        EXPECT_EQ(data->IsOwned(c.id), c.ownedBefore) << "costume " << c.id;
        data->PurchaseCostume(c.id);
        EXPECT_EQ(SettingsStore::GetFloat(ProgressKeys::Coins), c.coinsAfter) << "costume " << c.id;
        EXPECT_EQ(data->IsOwned(c.id), c.ownedAfter) << "costume " << c.id;
        // The row with id 2 tells buying from equipping: had the purchase equipped it, the stored
        // player would be 2 and not 0.
        EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::PlayerID), c.playerId) << "buying does not equip";
        if (c.key) {
            EXPECT_EQ(SettingsStore::GetInt(c.key), 1);
        }
    }
    // The store was wiped at the start of the last row, so the key written by the first row is
    // gone and only a write by costume 2 could bring it back.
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
    // Starts from 1, which is neither of the levels the tests expect, −80 or 0, so without a mixer
    // the comparison fails instead of passing by chance.
    static float Db(const char* parameter) {
        float db = 1.0f;
        if (AudioMixer* mixer = AudioService::mixer()) mixer->GetFloat(parameter, db);
        return db;
    }
};

// Each switch is turned off and on again, checking the mixer and the store after each step: off
// gives −80 dB and a stored 0, on gives 0 dB and a stored 1.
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
    // Everything is stored before the menu opens, because the first half checks what the menu
    // reads at its start. The values differ from the defaults, so the reset has something to
    // change.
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
    // The reset does two things: it rewrites seven keys (sound, music, legacy system, sensitivity,
    // coins, player and second costume) and removes the progress keys. The checks below follow
    // that split.
    menu->ResetData();
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::SFXOn), 1);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::MusicOn), 1);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::LegacySystem), 0);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat(ProgressKeys::MoveSensitivity), 0.7f);
    EXPECT_EQ(SettingsStore::GetFloat(ProgressKeys::Coins), 0.0f);
    // A written zero and a missing key read alike, so HasKey is what proves that the reset stored
    // the coins. The second costume is checked the same way.
    EXPECT_TRUE(SettingsStore::HasKey(ProgressKeys::Coins));
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::PlayerID), 0);
    EXPECT_TRUE(SettingsStore::HasKey(ProgressKeys::Costume2));
    for (const std::string key : {ProgressKeys::CurrentLevel, ProgressKeys::Costume1, ProgressKeys::LevelsCompleted})
        EXPECT_FALSE(SettingsStore::HasKey(key)) << key;
    EXPECT_FALSE(SettingsStore::HasKey(ProgressKeys::PowerUpTimeLevel(1)));
    // The open menu has to follow the reset too: switches, sensitivity text and mixer level all
    // show the defaults without reloading the scene.
    EXPECT_TRUE(menu->_soundsToggle->isOn());
    EXPECT_TRUE(menu->_musicToggle->isOn());
    EXPECT_FALSE(menu->_legacyToggle->isOn());
    EXPECT_EQ(menu->sensitivityText->text, "0.7");
    EXPECT_EQ(Db("Music_Vol"), 0.0f);
}

// The real game's content: the main menu's store and the Tutorial level.
class Costumes : public gametest::GameScenario {
protected:
    static std::string Active() { return SceneManager::Get().activeSceneName(); }
    std::string ContentRoot() const override { return PD_CONTENT; }
    // The program ends and starts again on the same data folder.
    void Relaunch() {
        app::StopEngine();
        SettingsStore::Get().Close();
        app::EngineSetup setup;
        setup.contentRoot = ContentRoot();
        setup.dataDir = dataDir.string();
        app::StartEngine(setup);
    }
};

TEST_F(Costumes, BoughtAndEquippedThenRelaunchedTheCostumeIsOwnedWornAndPortrayed) {
    SettingsStore::SetFloat(ProgressKeys::Coins, 200.0f);
    Load("MainMenu");
    Frames(2);
    auto* data = FindObjectOfType<PlayerData>();
    ASSERT_NE(data, nullptr);
    // The first call buys costume 1 and the second, now that it is owned, equips it. Only the
    // purchase costs coins: 200 − 150 leaves the 50 checked after the relaunch.
    data->PurchaseCostume(1);
    data->PurchaseCostume(1);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::PlayerID), 1);
    // Changed settings are written at the end of a frame, so one frame runs before the relaunch.
    Frames(1);

    Relaunch();
    Load("MainMenu");
    Frames(2);
    data = FindObjectOfType<PlayerData>();
    EXPECT_TRUE(data->IsOwned(1)) << "ownership comes back from the store";
    EXPECT_EQ(SettingsStore::GetFloat(ProgressKeys::Coins), 50.0f);

    Load("Tutorial");
    Frames(2);
    ASSERT_TRUE(game::Game::instance && game::Game::instance->_player);
    auto* target = game::Game::instance->_player->gameObject()->GetComponentInChildren<game::SocketTarget>();
    ASSERT_NE(target, nullptr);
    // Both arms share one item, and so do both legs, so six sockets need only four different
    // names. Each socket must hold exactly one object, which also rules out the costume being
    // attached twice.
    const std::pair<const char*, const char*> worn[] = {{"HAT", "NinjaHood"}, {"ARM_R", "NinjaBracer"}, {"ARM_L", "NinjaBracer"},
                                                        {"BACK", "NinjaSwords"}, {"LEG_R", "NinjaWrap"}, {"LEG_L", "NinjaWrap"}};
    for (const auto& [socket, item] : worn) {
        game::Socket* s = target->FindSocketByName(socket);
        ASSERT_NE(s, nullptr) << socket;
        ASSERT_EQ(s->GetAttachedObjects().size(), 1u) << socket;
        EXPECT_EQ(s->GetAttachedObjects()[0]->name, item) << socket;
    }
    const auto* hud = game::Game::instance->_userInterfaceManager.Get();
    ASSERT_NE(hud, nullptr);
    // Asserted because entries 0 and 1 are read below. The portrait is chosen by the stored
    // player, here 1.
    ASSERT_GE(hud->_characterPortraitSprites.size(), 2u);
    EXPECT_EQ(hud->_characterPortraitImage->sprite, hud->_characterPortraitSprites[1]) << "the ninja's own portrait";
    EXPECT_NE(hud->_characterPortraitSprites[0], hud->_characterPortraitSprites[1]);
}

TEST_F(Costumes, AFreshPlayerWearsTheStartingCostumeAndAnUnknownItemIsLeftOff) {
    Load("MainMenu");
    Frames(2);
    EXPECT_EQ(SettingsStore::GetInt("HAT"), 1) << "the starting costume's beanie";
    // Set after the main menu has written the starting items and before the level dresses the
    // rider. No item answers to 9, so the socket must stay empty while the hat is still attached.
    SettingsStore::SetInt("ARM_R", 9);
    Load("Tutorial");
    Frames(2);
    auto* target = game::Game::instance->_player->gameObject()->GetComponentInChildren<game::SocketTarget>();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->FindSocketByName("HAT")->GetAttachedObjects().size(), 1u);
    EXPECT_TRUE(target->FindSocketByName("ARM_R")->GetAttachedObjects().empty());
    EXPECT_TRUE(target->FindSocketByName("LEG_L")->GetAttachedObjects().empty()) << "a missing key reads as no item";
}

TEST_F(Costumes, ALanguageChosenInTheSettingsHoldsAfterARelaunch) {
    Load("MainMenu");
    Frames(3);
    auto* dropdown = FindObjectOfType<Dropdown>(true);
    ASSERT_NE(dropdown, nullptr);
    ASSERT_EQ(dropdown->options().size(), 5u) << "one entry per locale";
    // Entry 1 is German. The choice must reach both the stored index and the active locale at
    // once, without leaving the menu.
    dropdown->SetValue(1);
    EXPECT_EQ(SettingsStore::GetInt(ProgressKeys::Language), 1);
    EXPECT_EQ(Localization::Get().selectedLocale()->code, "de");

    Relaunch();
    // The engine's own memory of the locale is left out: the game's "Language" decides.
    SettingsStore::DeleteKey(Localization::kSelectedLocaleKey);
    Load("Startup");
    // The start-up opens the menu by itself, so the wait is for the scene's name, with a limit of
    // 30 frames. The two further frames let the menu settle before its label is read.
    for (int i = 0; i < 30 && SceneManager::Get().activeSceneName() != "MainMenu"; ++i) Frames(1);
    Frames(2);
    ASSERT_NE(Localization::Get().selectedLocale(), nullptr);
    EXPECT_EQ(Localization::Get().selectedLocale()->code, "de");
    const GameObject* play = GameObject::Find("Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->transform()->Find("Label")->gameObject()->GetComponent<Text>()->text, "Spielen");
}

TEST_F(Costumes, ComfortOptionsApplyAtOnceAndComeBackOff) {
    // Both options are stored before the level loads, so the HUD comes up already changed. The
    // sizes taken below are therefore the altered ones, and the later checks compare the normal
    // ones with them.
    SettingsStore::SetInt(ProgressKeys::SliderOnLeft, 1);
    SettingsStore::SetInt(ProgressKeys::LargerText, 1);
    Load("Tutorial");
    Frames(2);
    auto* hud = game::Game::instance->_userInterfaceManager.Get();
    ASSERT_NE(hud, nullptr);
    auto* slider = dynamic_cast<RectTransform*>(hud->_movementSlider->gameObject()->transform());
    const float leftEdge = slider->anchorMax().x;
    const float scoreSize = hud->distanceTravelledText->fontSize;
    EXPECT_LT(leftEdge, 0.7f) << "the slider keeps to the left hand's side";

    SettingsStore::SetInt(ProgressKeys::SliderOnLeft, 0);
    SettingsStore::SetInt(ProgressKeys::LargerText, 0);
    game::ComfortOptions::Apply();
    EXPECT_GT(slider->anchorMax().x, 0.9f);
    // Larger text is 1.25 times the normal size, so the normal size times 1.25 must equal the one
    // measured at first.
    EXPECT_FLOAT_EQ(hud->distanceTravelledText->fontSize * 1.25f, scoreSize);
    game::ComfortOptions::Apply();
    EXPECT_FLOAT_EQ(hud->distanceTravelledText->fontSize * 1.25f, scoreSize) << "applied once, not again and again";
}

// Every button of every main-menu panel, and of the pause menu, lies inside the safe area of a
// phone with a notch, at both sizes the game is made for.
TEST_F(Costumes, EveryButtonLiesInsideTheSafeAreaAtBothSizes) {
    const std::pair<int, int> sizes[] = {{540, 960}, {1080, 1920}};
    for (const auto& [w, h] : sizes) {
        Screen::SetSize(w, h);
        // At 540x960 the area runs from 38.4 to 902.4, leaving 57.6 px above it; at 1080x1920 it
        // runs from 76.8 to 1804.8, leaving 115.2 px.
        const Rect safe{0.0f, float(h) * 0.04f, float(w), float(h) * 0.9f};  // a notch above, a bar below
        Screen::SetSafeArea(safe);
        Load("MainMenu");
        Frames(2);
        std::vector<std::string> panels;
        for (const char* panel : {"MainMenuPanel", "LevelSelectPanel", "StorePanel", "SettingsPanel", "CreditsPanel"})
            panels.emplace_back(panel);
        Tweens::KillAll();  // the main panel's slide-in would move it on
        for (const std::string& panel : panels) {
            // Puts the panel under test in the centre and moves the other four 5000 units aside,
            // so each is measured where a player would see it. The frame after it lets the layout
            // follow.
            for (const char* other : {"MainMenuPanel", "LevelSelectPanel", "StorePanel", "SettingsPanel", "CreditsPanel"})
                dynamic_cast<RectTransform*>(GameObject::Find(other)->transform())->SetAnchoredPosition({other == panel ? 0.0f : 5000.0f, 0.0f});
            Frames(1);
            for (const Button* button : GameObject::Find(panel)->GetComponentsInChildren<Button>()) {
                const Rect r = dynamic_cast<const RectTransform*>(button->gameObject()->transform())->worldRect();
                // Half a pixel of tolerance on each edge absorbs rounding in the scaled layout.
                EXPECT_TRUE(r.x >= safe.x - 0.5f && r.y >= safe.y - 0.5f && r.x + r.width <= safe.x + safe.width + 0.5f &&
                            r.y + r.height <= safe.y + safe.height + 0.5f)
                    << w << "x" << h << " " << panel << "/" << button->gameObject()->name;
            }
        }
        Load("Tutorial");
        Frames(2);
        GameObject* pause = game::Game::instance->_userInterfaceManager->_pauseScreen.Get();
        ASSERT_NE(pause, nullptr);
        game::Game::instance->pauseManager->TogglePause();
        Frames(1);
        ASSERT_TRUE(pause->activeInHierarchy());
        const auto buttons = pause->GetComponentsInChildren<Button>();
        EXPECT_EQ(buttons.size(), 4u) << "resume, options, restart, main menu";
        for (const Button* button : buttons) {
            const Rect r = dynamic_cast<const RectTransform*>(button->gameObject()->transform())->worldRect();
            EXPECT_TRUE(r.y >= safe.y && r.y + r.height <= safe.y + safe.height) << w << "x" << h << " pause/" << button->gameObject()->name;
        }
        // Resumes the game, so the next screen size does not begin with time stopped.
        game::Game::instance->pauseManager->TogglePause();
    }
}

TEST_F(Costumes, ThePauseMenuRestartsAndReturnsToTheMainMenuWithTimeRunningAgain) {
    SceneManager::Get().SetSceneList({"Startup", "MainMenu", "Tutorial", "Endless"});
    // The operations are called by name, so a renamed method makes CallMethod fail here.
    for (const char* operation : {"RestartCurrentLevel", "ReturnToMainMenu"}) {
        Load("Tutorial");
        Frames(2);
        GameObject* pause = game::Game::instance->_userInterfaceManager->_pauseScreen.Get();
        game::Game::instance->pauseManager->TogglePause();
        Frames(1);
        ASSERT_EQ(Time::timeScale, 0.0f);
        auto* menu = pause->GetComponent<game::Menu>();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(CallMethod(menu, operation)) << operation;
        // A restart ends in a scene of the same name, so waiting for a new name would not notice
        // it. Time running again is the sign for that case, and either sign ends the wait.
        for (int i = 0; i < 60 && Active() != "MainMenu" && Time::timeScale == 0.0f; ++i) Frames(1);
        Frames(1);
        EXPECT_EQ(Active(), std::string(operation) == "ReturnToMainMenu" ? "MainMenu" : "Tutorial") << operation;
        EXPECT_EQ(Time::timeScale, 1.0f) << operation;
    }
}

}  // namespace
