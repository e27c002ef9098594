/*
 * Carries the run's state to the screen and the steering slider's value to the rider. Start sets
 * up the panels, hooks the slider and the comfort options and picks the portrait; Update then
 * reads Game each frame for the counters, goal bar and panels. Steering goes the other way, from
 * the slider's listener through OnTrickValueChanged to the rider's input. The two listener tokens
 * taken in Start are given back in OnDestroy.
 */
#include "presentation/UserInterfaceManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "character/CharacterInput.h"
#include "character/CharacterMaster.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "presentation/ComfortOptions.h"
#include "run/Game.h"
#include "run/ISlopeGenerator.h"
#include "run/LevelGoal.h"
#include "run/ProgressKeys.h"
#include "run/SceneQuery.h"

namespace game {

using namespace engine;

void UserInterfaceManager::Describe(Schema<UserInterfaceManager>& s) {
    s.Field("distanceTravelledText", &UserInterfaceManager::distanceTravelledText);
    s.Field("coinsCollectedText", &UserInterfaceManager::coinsCollectedText);
    s.Field("_movementSlider", &UserInterfaceManager::_movementSlider);
    s.Field("_goalSlider", &UserInterfaceManager::_goalSlider);
    s.Field("_mainMenu", &UserInterfaceManager::_mainMenu);
    s.Field("_winScreen", &UserInterfaceManager::_winScreen);
    s.Field("_gameOverScreen", &UserInterfaceManager::_gameOverScreen);
    s.Field("_pauseScreen", &UserInterfaceManager::_pauseScreen);
    s.Field("speedLines", &UserInterfaceManager::speedLines);
    s.Field("_characterPortraitImage", &UserInterfaceManager::_characterPortraitImage);
    s.Field("_characterPortraitSprites", &UserInterfaceManager::_characterPortraitSprites);
    s.Field("_buttonPrompt", &UserInterfaceManager::_buttonPrompt);
    s.Method("HideTrickArrow", &UserInterfaceManager::HideTrickArrow);
    s.Method("OnTrickValueChanged", &UserInterfaceManager::OnTrickValueChanged);
}
REGISTER_BEHAVIOUR(UserInterfaceManager);

std::string_view UserInterfaceManager::ScoreText(float score, ScoreBuffer& out) {
    const long rounded = math::RoundHalfEven(score);
    // The sign is printed apart from the number so the padding counts digits alone: -5 becomes
    // -0005, where %04ld by itself would give -005.
    const int n = std::snprintf(out.data(), out.size(), "Score : <color=yellow>%s%04ld</color>", rounded < 0 ? "-" : "", std::labs(rounded));
    // snprintf returns the length it wanted, or a negative number on failure, so the view is
    // clamped to 0 to 63 characters and stays inside the buffer.
    return std::string_view(out.data(), static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(out.size()) - 1)));
}

std::string UserInterfaceManager::ScoreText(float score) {
    ScoreBuffer out;
    return std::string(ScoreText(score, out));
}

void UserInterfaceManager::Start() {
    _mainCamera = Camera::main();
    const Game* game = Game::instance.Get();
    if (game && !game->HasIntroDialogue && _mainMenu) _mainMenu->SetActive(true);
    if (_goalSlider) _goalSlider->SetMaxValue(1.0f);
    // Once switched off here the bar is also skipped in Update, which tests activeSelf.
    if (_goalSlider && game && game->isEndlessMode && SceneQuery::FindActive<ISlopeGenerator>())
        _goalSlider->gameObject()->SetActive(false);
    if (_movementSlider) {
        Ref<UserInterfaceManager> self(this);
        _sliderToken = _movementSlider->onValueChanged.Add([self](float) {
            if (self) self->OnTrickValueChanged();
        });
    }
    // Applied once by hand, because the listener added next hears later changes alone.
    ApplyComfortOptions();
    Ref<UserInterfaceManager> me(this);
    _comfortToken = ComfortOptions::changed.Add([me] {
        if (me) me->ApplyComfortOptions();
    });
    if (_characterPortraitImage) {
        const int id = SettingsStore::GetInt(ProgressKeys::PlayerID);
        // The stored id may not fit the list: with three sprites, 0 to 2 are taken and 3 is
        // logged. An empty list is passed over without a message.
        if (id >= 0 && id < static_cast<int>(_characterPortraitSprites.size()))
            _characterPortraitImage->sprite = _characterPortraitSprites[static_cast<std::size_t>(id)];
        else if (!_characterPortraitSprites.empty())
            Log::Error("HUD: no portrait for PlayerID " + std::to_string(id) + "; the portrait stays as it is.");
    }
}

void UserInterfaceManager::ApplyComfortOptions() {
    ComfortOptions::ScaleTexts(gameObject(), _appliedTextScale);
    if (_movementSlider) ComfortOptions::PlaceSlider(dynamic_cast<RectTransform*>(_movementSlider->gameObject()->transform()), _sliderHome);
    // Speed lines flicker across the whole screen: reduced flashes keep them off.
    if (speedLines && ComfortOptions::ReducedShake()) speedLines->gameObject()->SetActive(false);
}

void UserInterfaceManager::OnDestroy() {
    ComfortOptions::changed.Remove(_comfortToken);
    if (_movementSlider) _movementSlider->onValueChanged.Remove(_sliderToken);
}

void UserInterfaceManager::Update() {
    const Game* game = Game::instance.Get();
    // Compares the rounded score, the number the text shows: going from 12.1 to 12.4 rewrites
    // nothing, while 12.6 shows 0013.
    const long score = math::RoundHalfEven(Game::Score);
    if (!_countersShown || score != _shownScore || Game::CoinsCollected != _shownCoins) {
        ScoreBuffer buffer;
        if (distanceTravelledText) distanceTravelledText->SetText(ScoreText(Game::Score, buffer));
        if (coinsCollectedText) {
            const int n = std::snprintf(buffer.data(), buffer.size(), "%d", Game::CoinsCollected);
            coinsCollectedText->SetText(std::string_view(buffer.data(), static_cast<std::size_t>(std::max(n, 0))));
        }
        _shownScore = score;
        _shownCoins = Game::CoinsCollected;
        _countersShown = true;
    }
    if (_goalSlider && _goalSlider->gameObject()->activeSelf() && game && game->goal)
        if (const auto* goal = dynamic_cast<const LevelGoal*>(game->goal.Get())) _goalSlider->SetValue(goal->DistanceToPlayer());
    // isGameOver and isWin are static, so these two panels follow them even without a Game, while
    // the pause panel needs one.
    if (_gameOverScreen) _gameOverScreen->SetActive(Game::isGameOver);
    if (_winScreen) _winScreen->SetActive(Game::isWin);
    if (_pauseScreen) _pauseScreen->SetActive(game && game->isPaused());
}

// Takes no value and reads the slider itself, so the listener and the method registered in
// Describe work alike. Without a Game, a rider or a slider it does nothing.
void UserInterfaceManager::OnTrickValueChanged() {
    const Game* game = Game::instance.Get();
    if (!game || !game->_player || !_movementSlider) return;
    if (CharacterInput* input = game->_player->CharacterInput()) input->UpdateHorizontal(_movementSlider->value());
}

void UserInterfaceManager::MoveTrickArrow(vec3 currentTrickRamp) {
    if (!_buttonPrompt) return;
    // The prompt is shown before the camera is looked up, so without a camera it appears where it
    // last stood.
    if (!_buttonPrompt->activeSelf()) _buttonPrompt->SetActive(true);
    if (!_mainCamera) _mainCamera = Camera::main();
    if (!_mainCamera) return;
    const vec3 screen = _mainCamera->WorldToScreenPoint(currentTrickRamp);
    // A ramp at a screen height of 400 puts the prompt at 575; x and depth stay the ramp's own.
    _buttonPrompt->transform()->SetPosition(vec3(screen.x, screen.y + 175.0f, screen.z));
}

void UserInterfaceManager::HideTrickArrow() {
    if (_buttonPrompt) _buttonPrompt->SetActive(false);
}

}  // namespace game
