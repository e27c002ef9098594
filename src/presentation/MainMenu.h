#pragma once
// The main menu: six panels that slide by tweening their anchored positions (1.5 s each, the moves
// of one button starting together), the version text, the coin display, and the two store items'
// labels and colours from the PlayerData's prices and ownership. The store also shows the rider in
// the equipped costume.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class PlayerData;

class MainMenu : public engine::Behaviour {
public:
    static void Describe(engine::Schema<MainMenu>& s);

    static constexpr float kMoveSeconds = 1.5f;

    engine::Ref<engine::RectTransform> _mainMenuPanel;
    engine::Ref<engine::RectTransform> _levelSelectPanel;
    engine::Ref<engine::RectTransform> _storePanel;
    engine::Ref<engine::RectTransform> _loadLevelPanel;
    engine::Ref<engine::RectTransform> _settingsPanel;
    engine::Ref<engine::RectTransform> _creditsPanel;
    engine::Ref<engine::Text> _versionText;
    engine::Ref<engine::Text> _storeItem1EquipText;
    engine::Ref<engine::Text> _storeItem2EquipText;
    engine::Ref<engine::Text> _coinsCollectedText;
    engine::Ref<engine::Image> _storeItem1EquipButton;
    engine::Ref<engine::Image> _storeItem2EquipButton;
    engine::Color _unlockedColour{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color _lockedColour{0.5f, 0.5f, 0.5f, 1.0f};
    engine::vec2 _mainMenuStartPos{0.0f, 0.0f};
    engine::vec2 _levelSelectStartPos{0.0f, 0.0f};
    engine::vec2 _storeStartPos{0.0f, 0.0f};
    engine::vec2 _settingsStartPos{0.0f, 0.0f};
    engine::Ref<PlayerData> _playerData;
    // The rider wearing the equipped costume, shown while the store is open.
    engine::Ref<engine::GameObject> _storePreview;

    void selectLevelButton();
    void selectLevelBackButton();
    void creditsButton();
    void creditsBackButton();
    void storeLevelButton();
    void storeLevelBackButton();
    void loadGameScene();
    void settingsButton();
    void settingsBackButton();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::GameObject> _canvasRoot;
    float _appliedTextScale = 1.0f;
    std::uint64_t _comfortToken = 0;
    static void Move(const engine::Ref<engine::RectTransform>& panel, engine::vec2 to);
    void ShowStoreItem(int id, const engine::Ref<engine::Text>& label, const engine::Ref<engine::Image>& button) const;
};

}  // namespace game
