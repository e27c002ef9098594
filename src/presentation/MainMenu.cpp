/*
 * Slides menu panels in and out and keeps the menu's labels current. A button method sends the
 * panel being left to a parking position and brings the next one in, usually to {0, 0}. Start
 * clears old tweens and then brings in the main menu, while Update refreshes the store items and
 * coins each frame. OnDestroy ends the tweens and removes the text-scale listener that Start
 * registered.
 */
#include "presentation/MainMenu.h"

#include "engine/core/Application.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/services/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "presentation/ComfortOptions.h"
#include "run/PlayerData.h"
#include "run/ProgressKeys.h"

namespace game {

using namespace engine;

namespace {
// The selected locale's text, or the fallback before the tables are in.
std::string Localised(const char* key, const char* fallback) {
    // A key missing from loaded tables gives the fallback too.
    const Localization& l10n = Localization::Get();
    return l10n.initialized() && l10n.HasString(key) ? l10n.GetString(key) : fallback;
}
// Update comes through here every frame, so an unchanged label costs only a comparison.
void SetIfChanged(const Ref<Text>& label, const std::string& value) {
    if (label && label->text != value) label->SetText(value);
}
}  // namespace

void MainMenu::Describe(Schema<MainMenu>& s) {
    s.Field("_mainMenuPanel", &MainMenu::_mainMenuPanel);
    s.Field("_levelSelectPanel", &MainMenu::_levelSelectPanel);
    s.Field("_storePanel", &MainMenu::_storePanel);
    s.Field("_loadLevelPanel", &MainMenu::_loadLevelPanel);
    s.Field("_settingsPanel", &MainMenu::_settingsPanel);
    s.Field("_creditsPanel", &MainMenu::_creditsPanel);
    s.Field("_versionText", &MainMenu::_versionText);
    s.Field("_storeItem1EquipText", &MainMenu::_storeItem1EquipText);
    s.Field("_storeItem2EquipText", &MainMenu::_storeItem2EquipText);
    s.Field("_coinsCollectedText", &MainMenu::_coinsCollectedText);
    s.Field("_storeItem1EquipButton", &MainMenu::_storeItem1EquipButton);
    s.Field("_storeItem2EquipButton", &MainMenu::_storeItem2EquipButton);
    s.Field("_unlockedColour", &MainMenu::_unlockedColour);
    s.Field("_lockedColour", &MainMenu::_lockedColour);
    s.Field("_mainMenuStartPos", &MainMenu::_mainMenuStartPos);
    s.Field("_levelSelectStartPos", &MainMenu::_levelSelectStartPos);
    s.Field("_storeStartPos", &MainMenu::_storeStartPos);
    s.Field("_settingsStartPos", &MainMenu::_settingsStartPos);
    s.Field("_playerData", &MainMenu::_playerData);
    s.Field("_storePreview", &MainMenu::_storePreview);
    s.Method("selectLevelButton", &MainMenu::selectLevelButton);
    s.Method("selectLevelBackButton", &MainMenu::selectLevelBackButton);
    s.Method("creditsButton", &MainMenu::creditsButton);
    s.Method("creditsBackButton", &MainMenu::creditsBackButton);
    s.Method("storeLevelButton", &MainMenu::storeLevelButton);
    s.Method("storeLevelBackButton", &MainMenu::storeLevelBackButton);
    s.Method("loadGameScene", &MainMenu::loadGameScene);
    s.Method("settingsButton", &MainMenu::settingsButton);
    s.Method("settingsBackButton", &MainMenu::settingsBackButton);
}
REGISTER_BEHAVIOUR(MainMenu);

// A panel not set in the scene is skipped, and the button's other moves still take place.
void MainMenu::Move(const Ref<RectTransform>& panel, vec2 to) {
    if (panel) DOAnchorPos(panel.Get(), to, kMoveSeconds);
}

void MainMenu::Start() {
    // Larger text applies to the whole menu scene's canvas, now and whenever the option changes.
    if (_mainMenuPanel) _canvasRoot = _mainMenuPanel->gameObject()->transform()->root()->gameObject();
    ComfortOptions::ScaleTexts(_canvasRoot.Get(), _appliedTextScale);
    // The listener holds a Ref it can test, and the token kept from Add is what OnDestroy needs to
    // remove it.
    Ref<MainMenu> me(this);
    _comfortToken = ComfortOptions::changed.Add([me] {
        if (me) ComfortOptions::ScaleTexts(me->_canvasRoot.Get(), me->_appliedTextScale);
    });
    // The fallback carries its own trailing space because the version is appended directly:
    // "Version " and "1.2" give "Version 1.2".
    SetIfChanged(_versionText, Localised("menu.version", "Version ") + Application::version());
    // Has to come before Move, or it would also end the slide started there.
    Tweens::KillAll();
    Move(_mainMenuPanel, {0.0f, 0.0f});
}

void MainMenu::OnDestroy() {
    // Ends slides that would otherwise go on moving panels while the menu goes away. The call
    // names no panel, so tweens started elsewhere are ended as well.
    Tweens::KillAll();
    ComfortOptions::changed.Remove(_comfortToken);
}

// An owned item shows the equip text in _unlockedColour, one not owned its cost in _lockedColour.
// Without _playerData nothing counts as owned and the cost is taken as 0.
void MainMenu::ShowStoreItem(int id, const Ref<Text>& label, const Ref<Image>& button) const {
    const bool owned = _playerData && _playerData->IsOwned(id);
    const float cost = _playerData ? _playerData->Cost(id) : 0.0f;
    SetIfChanged(label, owned ? Localised("store.equip", "Equip") : NumberFormat::General(cost));
    if (button) button->color = owned ? _unlockedColour : _lockedColour;
}

void MainMenu::Update() {
    ShowStoreItem(0, _storeItem1EquipText, _storeItem1EquipButton);
    ShowStoreItem(1, _storeItem2EquipText, _storeItem2EquipButton);
    // Until a coin count has been stored, the label keeps the text it already has.
    if (SettingsStore::HasKey(ProgressKeys::Coins))
        SetIfChanged(_coinsCollectedText, "x " + NumberFormat::General(SettingsStore::GetFloat(ProgressKeys::Coins)));
}

void MainMenu::selectLevelButton() {
    Move(_mainMenuPanel, _mainMenuStartPos);
    Move(_levelSelectPanel, {0.0f, 0.0f});
}
void MainMenu::selectLevelBackButton() {
    Move(_levelSelectPanel, _levelSelectStartPos);
    Move(_mainMenuPanel, {0.0f, 0.0f});
}
void MainMenu::creditsButton() {
    Move(_mainMenuPanel, _mainMenuStartPos);
    Move(_creditsPanel, {0.0f, 0.0f});
}
// Credits have no start position of their own: they leave by the main menu's.
void MainMenu::creditsBackButton() {
    Move(_creditsPanel, _mainMenuStartPos);
    Move(_mainMenuPanel, {0.0f, 0.0f});
}
void MainMenu::storeLevelButton() {
    Move(_mainMenuPanel, {0.0f, -1920.0f});
    Move(_storePanel, {0.0f, 0.0f});
    // The preview comes on as the slide starts, so the rider is there while the panel moves in.
    if (_storePreview) _storePreview->SetActive(true);
}
void MainMenu::storeLevelBackButton() {
    // The preview goes off at once, not at the end of the 1.5 s slide.
    if (_storePreview) _storePreview->SetActive(false);
    Move(_storePanel, _storeStartPos);
    Move(_mainMenuPanel, {0.0f, 0.0f});
}
// Only exchanges panels: level select leaves and the loading panel comes in, resting at y -240
// rather than 0. No scene is loaded here.
void MainMenu::loadGameScene() {
    Move(_levelSelectPanel, {1929.0f, -640.0f});
    Move(_loadLevelPanel, {0.0f, -240.0f});
}
void MainMenu::settingsButton() {
    Move(_mainMenuPanel, {0.0f, 1920.0f});
    // Level select and store are moved as well as the main menu, and settingsBackButton moves both
    // again, so the two methods have to be changed together.
    Move(_levelSelectPanel, {1920.0f, 1920.0f});
    Move(_storePanel, {0.0f, 2500.0f});
    Move(_settingsPanel, {0.0f, 0.0f});
}
void MainMenu::settingsBackButton() {
    Move(_settingsPanel, _settingsStartPos);
    Move(_mainMenuPanel, {0.0f, 0.0f});
    // These two panels return to fixed positions, not to _levelSelectStartPos and _storeStartPos,
    // so a change to those fields in the scene does not reach this method.
    Move(_levelSelectPanel, {1920.0f, 0.0f});
    Move(_storePanel, {0.0f, 1920.0f});
}

}  // namespace game
