/*
 * Turns a click on a menu button into a scene load, with the lock rule in one place. Awake finds
 * the handler and hooks the click; Start tints the image by IsLocked, and LoadLevel asks IsLocked
 * again when the click comes. All loads end in the scene's LoadingHandler, and without one a click
 * loads nothing.
 */
#include "run/LoadSceneButton.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "run/ILevelCast.h"
#include "run/IRunSound.h"
#include "run/LoadingHandler.h"

namespace game {

using namespace engine;

void LoadSceneButton::Describe(Schema<LoadSceneButton>& s) {
    s.Field("_unlockedColour", &LoadSceneButton::_unlockedColour);
    s.Field("_lockedColour", &LoadSceneButton::_lockedColour);
    s.Field("levelToLoad", &LoadSceneButton::levelToLoad);
    s.Field("_isEndlessModeButton", &LoadSceneButton::_isEndlessModeButton);
    s.Field("_isQuit", &LoadSceneButton::_isQuit);
    s.Method("LoadLevel", static_cast<void (LoadSceneButton::*)()>(&LoadSceneButton::LoadLevel));
    s.Method("LoadScene", &LoadSceneButton::LoadScene);
    s.Method("QuitGame", &LoadSceneButton::QuitGame);
}
REGISTER_BEHAVIOUR(LoadSceneButton);

void LoadSceneButton::Awake() {
    _loadingHandler = LoadingHandler::InScene(gameObject()->scene());
    if (!_loadingHandler) Log::Warning("LoadSceneButton " + gameObject()->name + ": the scene has no LoadingHandler.");
    _buttonImage = GetComponent<Image>();
    _button = GetComponent<Button>();
    if (!_button) return;
    // The listener holds a Ref and tests it, so a click that arrives after this component is
    // destroyed does nothing.
    Ref<LoadSceneButton> self(this);
    if (_isEndlessModeButton) {
        _button->onClick.Add([self] {
            if (self && self->_loadingHandler) self->_loadingHandler->LoadEndlessMode();
        });
    } else if (!_isQuit) {
        _button->onClick.Add([self] {
            if (self) self->LoadLevel();
        });
    }
}

// Scene indices start at 0, so the count itself is the first locked index: with 10 scenes, 9 is
// open and 10 is locked.
bool LoadSceneButton::IsLocked() const {
    // A handler not yet created counts scenes as its constructor does.
    const int maxLevel = _loadingHandler ? _loadingHandler->MaxLevel : LoadingHandler::kMaxLevelBeforeCreation;
    return levelToLoad >= maxLevel;
}

void LoadSceneButton::Start() {
    if (_isEndlessModeButton || !_buttonImage) return;
    _buttonImage->color = IsLocked() ? _lockedColour : _unlockedColour;
}

// The lock is tested here because the handler would not refuse: its LoadLevel answers an index
// past the last scene with a random level.
void LoadSceneButton::LoadLevel() {
    IRunSound* audio = ILevelCast::current ? ILevelCast::current->Sound() : nullptr;
    if (IsLocked()) {
        if (audio) audio->PlaySFX("Locked");
        return;
    }
    if (audio) audio->TrickSFX();
    if (_loadingHandler) _loadingHandler->LoadLevel(levelToLoad);
}

void LoadSceneButton::LoadScene(int level) {
    if (_loadingHandler) _loadingHandler->LoadLevel(level);
}

void LoadSceneButton::QuitGame() {
    Log::Info("Quitting the game.");
    Application::Quit();
}

}  // namespace game
