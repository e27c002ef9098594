#pragma once
// A level-select button: opens its scene through the scene's LoadingHandler, or plays "Locked" when
// that scene does not exist. Its image shows the unlocked or the locked colour. The endless-mode
// button opens the last scene; the quit button's click reaches QuitGame through the scene data.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
template <typename T> struct Schema;
class Button;
class Image;
}  // namespace engine

namespace game {

class LoadingHandler;

class LoadSceneButton : public engine::Behaviour {
public:
    static void Describe(engine::Schema<LoadSceneButton>& s);

    engine::Ref<LoadingHandler> _loadingHandler;
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Image> _buttonImage;
    engine::Color _unlockedColour{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color _lockedColour{0.0f, 0.0f, 0.0f, 0.0f};
    int levelToLoad = 0;
    bool _isEndlessModeButton = false;
    bool _isQuit = false;

    bool IsLocked() const;
    void LoadLevel();
    void LoadScene(int level);
    void QuitGame();

    void Awake() override;
    void Start() override;
};

}  // namespace game
